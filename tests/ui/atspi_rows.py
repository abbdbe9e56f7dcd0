#!/usr/bin/python3
"""Reads the running rows window over AT-SPI: finds every tick key with its product's name
and whether it will be installed, finds the START key, presses a tick key through AT-SPI and
checks that the window answered. Run by atspi_rows.sh inside a D-Bus session and a display."""

import subprocess
import sys
import time

import pyatspi


def walk(node, found):
    try:
        found.append(node)
        for child in node:
            walk(child, found)
    except Exception:
        pass
    return found


def window_of(name_part, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and name_part in (app.name or ""):
                return app
        time.sleep(0.3)
    return None


def main():
    program = sys.argv[1]
    child = subprocess.Popen([program])
    try:
        app = window_of("rows_window")
        if app is None:
            print("the window never appeared on the accessibility bus")
            return 1
        time.sleep(1.0)
        nodes = walk(app, [])
        # Qt presents the tick keys as push buttons that say what the next run does.
        spoken = ("Will install", "Won't install")
        ticks = {n.name: n for n in nodes
                 if n.getRoleName() in ("push button", "check box") and n.description in spoken}
        values = {name: node.description for name, node in ticks.items()}
        print("tick keys:", values)
        if not values:
            print(sorted({(n.getRoleName(), n.name) for n in nodes})[:60])
        expected = {"REED": "Will install", "HOLLOW": "Will install", "LOOM": "Won't install",
                    "LOOM-STRINGS": "Will install", "LOOM-WINDS": "Won't install",
                    "BELL": "Won't install", "DRUM": "Won't install"}
        if values != expected:
            print("unexpected tick keys; wanted", expected)
            return 1
        start = [n for n in nodes if n.getRoleName() == "push button" and n.name == "START"]
        if len(start) != 1:
            print("no START key")
            return 1
        more = sorted(n.name for n in nodes if n.name.startswith("More about"))
        if more != ["More about TIDE"]:
            print("the MORE keys a screen reader finds:", more)
            return 1

        winds = ticks["LOOM-WINDS"]
        action = winds.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        press = names.index("Press") if "Press" in names else 0
        action.doAction(press)
        deadline = time.time() + 5
        while time.time() < deadline and winds.description != "Will install":
            time.sleep(0.1)
        if winds.description != "Will install":
            print("pressing LOOM-WINDS through AT-SPI did not tick it:", winds.description)
            return 1
        print("pressed LOOM-WINDS: now", winds.description)
        return 0
    finally:
        child.terminate()
        child.wait(5)


if __name__ == "__main__":
    sys.exit(main())
