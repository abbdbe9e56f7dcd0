#!/usr/bin/python3
"""Reads the rows window showing 40 products over AT-SPI, without scrolling it: every row's
tick key must be on the bus, the last one included, although most rows are below the visible
part of the list. Run by atspi_rows.sh inside a D-Bus session and a display."""

import subprocess
import sys
import time

from atspi_rows import walk, window_of

ROWS = 40


def main():
    program = sys.argv[1]
    child = subprocess.Popen([program, str(ROWS)])
    try:
        app = window_of("rows_window")
        if app is None:
            print("the window never appeared on the accessibility bus")
            return 1
        wanted = {"ROW-%d" % i for i in range(1, ROWS + 1)}
        found = set()
        # The rows beyond the screen are made after the first frame; give them a moment.
        deadline = time.time() + 10
        while time.time() < deadline:
            nodes = walk(app, [])
            found = {n.name for n in nodes if n.getRoleName() == "check box"}
            if wanted <= found:
                break
            time.sleep(0.5)
        missing = sorted(wanted - found, key=lambda name: int(name.split("-")[1]))
        if missing:
            print("rows a screen reader cannot reach:", missing)
            return 1
        print("all %d rows reachable, the last: ROW-%d" % (ROWS, ROWS))
        return 0
    finally:
        child.terminate()
        child.wait(5)


if __name__ == "__main__":
    sys.exit(main())
