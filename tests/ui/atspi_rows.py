#!/usr/bin/python3
"""Reads the running rows window over AT-SPI: finds every tick key as a check box with its
product's name and whether it is ticked, finds the START key, presses a tick key through
AT-SPI and checks that the window answered. Run by atspi_rows.sh inside a D-Bus session and a
display.

The key's spoken value ("Will install") is checked in process (ui_tick_key_access): Qt 6.4's
AT-SPI bridge hands a value text only to a text role's Text interface and a number to the
Value interface, so a check box's value text does not reach the bus. Here the key's checked
state says the same, and its description must not carry the value instead."""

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


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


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
        # The tick keys are check boxes named after their products, checked when ticked.
        ticks = {n.name: n for n in nodes if n.getRoleName() == "check box"}
        values = {name: checked(node) for name, node in ticks.items()}
        print("tick keys:", values)
        if not values:
            print(sorted({(n.getRoleName(), n.name) for n in nodes})[:60])
        expected = {"REED": True, "HOLLOW": True, "LOOM": False, "LOOM-STRINGS": True,
                    "LOOM-WINDS": False, "BELL": False, "DRUM": False}
        if values != expected:
            print("unexpected tick keys; wanted", expected)
            return 1
        described = {name: node.description for name, node in ticks.items() if node.description}
        if described:
            print("tick keys with a description:", described)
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
        while time.time() < deadline and not checked(winds):
            time.sleep(0.1)
        if not checked(winds):
            print("pressing LOOM-WINDS through AT-SPI did not tick it")
            return 1
        print("pressed LOOM-WINDS: now ticked")
        return 0
    finally:
        child.terminate()
        child.wait(5)


if __name__ == "__main__":
    sys.exit(main())
