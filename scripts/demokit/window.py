"""Reading and pressing the program's window through the accessibility tree (AT-SPI).

Runs only under Debian's own /usr/bin/python3 (which sees python3-pyatspi), inside a D-Bus
session with the accessibility bus started, and with the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1."""

import subprocess
import time
from collections import deque

import pyatspi  # noqa: F401  (Debian's python3-pyatspi)


def start_accessibility_bus() -> subprocess.Popen:
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return launcher


class Window:
    """The accessible tree of one running program, found by its process id."""

    def __init__(self, pid: int, timeout: float = 30.0):
        self.pid = pid
        self.application = None
        deadline = time.monotonic() + timeout
        while self.application is None and time.monotonic() < deadline:
            for application in pyatspi.Registry.getDesktop(0):
                try:
                    if application is not None and application.get_process_id() == pid:
                        self.application = application
                        break
                except Exception:  # an application that went away while listed
                    continue
            if self.application is None:
                time.sleep(0.25)
        if self.application is None:
            raise TimeoutError(f"no accessible window of process {pid}")

    def nodes(self):
        queue = deque([self.application])
        while queue:
            node = queue.popleft()
            if node is None:
                continue
            yield node
            try:
                queue.extend(node[index] for index in range(node.childCount))
            except Exception:
                continue

    def names(self) -> list[str]:
        """Every accessible name and description in the window, in tree order."""
        found = []
        for node in self.nodes():
            for text in (node.name, getattr(node, "description", "")):
                if text:
                    found.append(text)
        return found

    def showing(self, text: str) -> bool:
        return any(text in name for name in self.names())

    def key(self, name: str, enabled: bool = False):
        """The push button or tick key (a check box) with this name (only an enabled one when
        asked), or None."""
        for node in self.nodes():
            try:
                if node.name != name or node.getRole() not in (pyatspi.ROLE_PUSH_BUTTON,
                                                               pyatspi.ROLE_CHECK_BOX):
                    continue
                if enabled and not node.getState().contains(pyatspi.STATE_ENABLED):
                    continue
                return node
            except Exception:
                continue
        return None

    def tick_value(self, name: str) -> str | None:
        """What the tick key of the product with this name says the next run does
        ("Will install" or "Won't install"), or None when there is no such key. The key is a
        check box; Qt 6.4 does not hand its value text to AT-SPI, so it is read from the
        checked state, which says the same."""
        for node in self.nodes():
            try:
                if node.name == name and node.getRole() == pyatspi.ROLE_CHECK_BOX:
                    ticked = node.getState().contains(pyatspi.STATE_CHECKED)
                    return "Will install" if ticked else "Won't install"
            except Exception:
                continue
        return None

    def press(self, name: str, timeout: float = 10.0) -> bool:
        """Presses the enabled key with this name. The tree is rebuilt whenever the window
        changes, so a key found a moment ago may be gone; it is looked up again until the
        press is taken or the time is up."""
        deadline = time.monotonic() + timeout
        while True:
            if self._press_once(name):
                return True
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.2)

    def _press_once(self, name: str) -> bool:
        node = self.key(name, enabled=True)
        if node is None:
            return False
        try:
            action = node.queryAction()
            for index in range(action.nActions):
                if action.getName(index).lower() in ("press", "click", "activate"):
                    return bool(action.doAction(index))
            return bool(action.nActions and action.doAction(0))
        except Exception:  # the key went away while being pressed
            return False

    def wait_for(self, condition, timeout: float, what: str) -> None:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.2)
        raise TimeoutError(f"waited {timeout:.0f} s for {what}; the window shows: "
                           + " | ".join(self.names()))
