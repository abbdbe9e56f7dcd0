#!/usr/bin/python3
"""One end-to-end run: makes the demo products and their signed catalog, prepares the sandbox,
serves the catalog with Debian's nginx over HTTPS (HTTP/2, archives through a redirect) on
127.0.0.1, starts the real program, presses its keys through
the accessibility tree and checks what lands on disk.

    run.py SCENARIO --source DIR --work DIR --port PORT

Run under `dbus-run-session --` with Debian's /usr/bin/python3; it starts its own X server.
Exit status 0 passed, 1 failed (the reason is printed), 77 skipped (a piece is missing from the
build)."""

import argparse
import plistlib
import signal
import socket
import subprocess
import sys
import time
import traceback
from pathlib import Path

SKIP = 77

parser = argparse.ArgumentParser()
parser.add_argument("scenario")
parser.add_argument("--source", type=Path, required=True)
parser.add_argument("--work", type=Path, required=True)
parser.add_argument("--port", type=int, required=True)
arguments = parser.parse_args()
sys.dont_write_bytecode = True  # nothing written into the source tree


def port_in_use(port: int) -> str | None:
    """Why the scenario's port cannot be served on, or None when it is free."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        # Connections of an earlier run that are only closing do not count.
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError as error:
            return error.strerror or str(error)
    return None


# A server left from another run would answer in this scenario's place and fail it for a
# reason of its own: the scenario fails at once instead, saying so.
taken = port_in_use(arguments.port)
if taken:
    print(f"FAIL: {arguments.scenario}: port {arguments.port} on 127.0.0.1 is already taken "
          f"({taken}); another server (perhaps of an aborted run) is listening there")
    sys.exit(1)
# Stopped from outside (a test timeout), the run still ends through its clean-up.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

sys.path.insert(0, str(arguments.source / "scripts"))
from demokit import build, keys, products  # noqa: E402
from demokit.children import die_with_parent  # noqa: E402
from demokit.sandbox import Sandbox  # noqa: E402

# The accessibility bus and the program both need the display, so it comes first.
from demokit import display  # noqa: E402
display.start()

try:
    from demokit import window
except ImportError:
    print("SKIP: python3-pyatspi is missing, so the window cannot be read")
    sys.exit(SKIP)

WORK = arguments.work.resolve()
BUILD = WORK / "build"
missing = build.has_tools(BUILD)
if missing:
    print("SKIP: the end-to-end build lacks " + ", ".join(missing))
    sys.exit(SKIP)

SAFETY = "The product list didn't pass its safety check, so Ostrel won't use it."
STOPPED = "Stopped. What was already installed stays."


class Run:
    """One scenario's sandbox, server and program."""

    def __init__(self, rate: int = 0):
        self.sandbox = Sandbox(WORK / "sandbox")
        self.sandbox.stop_processes()
        self.sandbox.wipe()
        self.keys = keys.make(WORK / "keys")
        self.maker = products.Maker(self.keys, BUILD, self.sandbox.work,
                                    self.sandbox.environment())
        self.program = build.program_bundle(BUILD)
        self.rate = rate
        self.server = None
        self.process = None
        self.view = None

    # Setting the stage.
    def release(self, own_offset: int = 0) -> dict:
        return products.make_release(self.maker, self.program, self.sandbox.releases, own_offset)

    def publish(self, description: dict) -> None:
        products.publish(self.maker, description, self.sandbox.releases,
                         build.base_url(arguments.port))

    def serve(self) -> None:
        self.server = subprocess.Popen(
            [sys.executable, str(arguments.source / "scripts" / "demo-server"), "--root",
             str(self.sandbox.served), "--port", str(arguments.port), "--cert",
             str(self.keys.tls_certificate), "--key", str(self.keys.tls_key), "--rate",
             str(self.rate), "--access-log", str(self.access_log)], stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, preexec_fn=die_with_parent)
        line = self.server.stdout.readline()
        check(line.startswith("serving") and self.server.poll() is None,
              f"the server did not start on port {arguments.port}: {line.strip() or 'no answer'}")

    @property
    def access_log(self) -> Path:
        """nginx's access log of this scenario: one line per request, with the protocol and
        the status."""
        return self.sandbox.root / "server-access.log"

    def stop_server(self) -> None:
        """Stops the server at once, cutting any transfer in flight; nginx goes with it."""
        if self.server and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def start(self) -> None:
        self.sandbox.install_program(self.maker, self.program)
        env = self.sandbox.environment()
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.process = subprocess.Popen([str(self.sandbox.executable())], env=env,
                                        cwd=self.sandbox.home, preexec_fn=die_with_parent)
        self.view = window.Window(self.process.pid)

    # Watching and pressing.
    def wait_ready(self) -> None:
        self.view.wait_for(lambda: self.view.key("START", enabled=True) is not None, 90,
                           "the START key")

    def press(self, key: str) -> None:
        if not self.view.press(key):
            raise AssertionError(f"no key {key}; the window shows: "
                                 + " | ".join(self.view.names()))

    def press_start(self) -> None:
        """Presses START and waits until the run has begun (STOP, a notice, or no enabled START
        any more). A press that lands while the tree is being rebuilt can be lost; then the
        window is unchanged and START is pressed again, which cannot start a second run:
        an enabled START is there only while no run goes."""
        def begun() -> bool:
            return (self.view.key("STOP") is not None or self.view.key("OK") is not None
                    or self.view.key("START", enabled=True) is None)
        for _ in range(3):
            self.press("START")
            try:
                self.view.wait_for(begun, 5, "the run to begin")
                return
            except TimeoutError:
                continue
        raise AssertionError("START did not begin a run; the window shows: "
                             + " | ".join(self.view.names()))

    def wait_notice(self, timeout: float = 240) -> None:
        self.view.wait_for(lambda: self.view.key("OK") is not None, timeout, "a notice")

    def wait_all_installed(self, timeout: float = 240) -> None:
        """A run that installs everything ticked without a note shows no notice: it ends
        with the refreshed rows leaving nothing to do."""
        self.view.wait_for(lambda: self.view.key("OK") is not None
                           or self.view.showing("NOTHING TO DO"), timeout, "the run's end")
        check(self.view.key("OK") is None, "the run ended with a notice: "
              + " | ".join(self.view.names()))

    def expect_showing(self, text: str) -> None:
        self.view.wait_for(lambda: self.view.showing(text), 30, f"the text “{text}”")

    def close(self) -> None:
        try:
            if self.process and self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.sandbox.stop_processes()
        finally:
            self.stop_server()

    # What is on disk.
    def bundle_version(self, bundle: str) -> tuple[str, str] | None:
        try:
            with open(self.sandbox.applications / bundle / "Contents" / "Info.plist", "rb") as f:
                info = plistlib.load(f)
        except OSError:
            return None
        return info.get("CFBundleShortVersionString"), info.get("CFBundleVersion")

    def temporary_leftovers(self) -> list[str]:
        """Downloads left in the temporary folder, and staging folders left anywhere."""
        downloads = [p for p in self.sandbox.temporary.rglob("*") if "ostrel" in p.name]
        staging = [p for folder in (self.sandbox.applications, self.sandbox.home)
                   for p in folder.rglob("*staging*")]
        return sorted(str(p.relative_to(self.sandbox.root)) for p in downloads + staging)

    def listed(self, plugin: str) -> bool:
        out = subprocess.run([str(build.helpers(BUILD) / "pluginkit"), "-m", "-i", plugin],
                             env=self.sandbox.environment(), capture_output=True, text=True)
        return plugin in out.stdout


def check(condition: bool, message: str) -> None:
    if not condition:
        raise AssertionError(message)


def first_install(run: Run) -> None:
    run.publish(run.release())
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    run.wait_notice()
    run.expect_showing("ALL IN")
    run.expect_showing(products.TESSEL.after_install)
    check(run.bundle_version("Tessel.app") == ("2.1", "21"), "Tessel 2.1 is not installed")
    check(run.bundle_version("Morrow.app") == ("1.0", "5"), "Morrow 1.0 is not installed")
    for plugin in products.TESSEL.plugins + products.MORROW.plugins:
        check(run.listed(plugin), f"the plugin {plugin} is not registered")
    records = run.sandbox.read_records()
    for pack in (products.DUST_LOOPS, products.GLASS_KEYS):
        check((run.sandbox.packs / pack.folder / "README.txt").is_file(), f"{pack.name} missing")
        check(records.get(pack.id) == {"version": pack.version, "build": pack.build},
              f"{pack.name} is not recorded: {records}")
    # A not-installed expansion is not ticked by default.
    check(not (run.sandbox.packs / products.TESSEL_TAPES.folder).exists(),
          "the unticked expansion was installed")
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")
    # Served by nginx over HTTP/2, every archive reached through a redirect.
    log = run.access_log.read_text()
    for archive in ("Tessel-2.1.zip", "Morrow-1.0.zip"):
        check(f'"GET /ostrel/{archive} HTTP/2.0" 302 ' in log, f"{archive} was not redirected:\n{log}")
        check(f'"GET /releases/{archive} HTTP/2.0" 200 ' in log,
              f"{archive} was not fetched where it was redirected to:\n{log}")
    check('"GET /ostrel/catalog.json HTTP/2.0" 200 ' in log, f"no catalog over HTTP/2:\n{log}")


def tick_keys(run: Run) -> None:
    """The tick keys as a screen reader finds them, and one pressed through it."""
    run.publish(run.release())
    run.serve()
    run.start()
    run.wait_ready()
    expected = {products.TESSEL.name: "Will install", products.TESSEL_TAPES.name: "Won't install"}
    # The tree is rebuilt while the rows settle, so it is read until it agrees or time is up.
    run.view.wait_for(lambda: {name: run.view.tick_value(name) for name in expected} == expected,
                      15, f"the tick keys to say {expected}")
    run.expect_showing("INSTALL 4 ITEMS")
    run.press(products.TESSEL_TAPES.name)
    run.view.wait_for(lambda: run.view.tick_value(products.TESSEL_TAPES.name) == "Will install",
                      10, "the pressed tick key to say it will install")
    run.expect_showing("INSTALL 5 ITEMS")


def app_update(run: Run) -> None:
    run.publish(run.release())
    run.sandbox.install_app(run.maker, products.TESSEL, "2.0", 20)
    run.sandbox.install_app(run.maker, products.TESSEL_LEGACY, "1.9", 19)
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    run.wait_notice()
    check(run.bundle_version("Tessel.app") == ("2.1", "21"), "Tessel was not updated to 2.1")
    check(not (run.sandbox.applications / "Tessel Legacy.app").exists(),
          "the superseded Tessel Legacy is still there")
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")


def pack_update(run: Run) -> None:
    run.publish(run.release())
    run.sandbox.install_app(run.maker, products.TESSEL, "2.1", 21)
    folder = run.sandbox.install_pack(run.maker, products.TESSEL_TAPES, "1.0", 1)
    (folder / "added by hand.txt").write_text("gone after the update")
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    run.wait_all_installed()
    check((folder / "README.txt").read_text() == "Tessel Tapes 1.1\n", "the pack was not replaced")
    check(not (folder / "added by hand.txt").exists(), "the old folder's file survived")
    check(run.sandbox.read_records().get("tessel-tapes") == {"version": "1.1", "build": 2},
          f"the record was not replaced: {run.sandbox.read_records()}")


def self_update(run: Run) -> None:
    description = run.release(own_offset=1)
    # Only the program's own next build is offered.
    description["products"] = []
    run.publish(description)
    run.serve()
    run.start()
    before = run.bundle_version("Velkaro Ostrel.app")
    run.wait_ready()
    first = run.process.pid
    run.press_start()
    run.process.wait(120)
    deadline = time.monotonic() + 30
    while not [p for p in run.sandbox.processes() if p != first] and time.monotonic() < deadline:
        time.sleep(0.25)
    relaunched = [p for p in run.sandbox.processes() if p != first]
    check(bool(relaunched), "the program did not reopen itself")
    after = run.bundle_version("Velkaro Ostrel.app")
    check(int(after[1]) == int(before[1]) + 1, f"the bundle went from {before} to {after}")
    view = window.Window(relaunched[0])
    view.wait_for(lambda: view.key("START") is not None, 90, "the reopened window")


def broken_signature(run: Run) -> None:
    run.publish(run.release())
    catalog = run.sandbox.releases / "catalog.json"
    catalog.write_bytes(catalog.read_bytes().replace(b"Granular", b"Granulas"))
    run.serve()
    run.start()
    run.expect_showing(SAFETY)
    check(run.view.key("TRY AGAIN") is not None, "the offline state offers no TRY AGAIN")
    check(sorted(p.name for p in run.sandbox.applications.iterdir()) == ["Velkaro Ostrel.app"],
          "something was installed")
    check(not run.sandbox.packs.exists(), "a pack was installed")


def digest_mismatch(run: Run) -> None:
    description = run.release()
    run.publish(description)
    # The archive changes after publishing: the catalog's digest no longer matches.
    morrow = run.sandbox.releases / description["products"][1]["file"]
    products.zip_tree(run.maker.app_bundle(products.MORROW, run.sandbox.work / "again"), morrow)
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    run.wait_notice()
    run.expect_showing("NOT FINISHED")
    run.expect_showing("Velkaro Morrow arrived damaged, so it wasn't installed. Try again.")
    check(run.bundle_version("Tessel.app") == ("2.1", "21"), "the item before was not kept")
    check(run.bundle_version("Morrow.app") is None, "the damaged Morrow was installed")
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")


def server_stopped(run: Run) -> None:
    run.publish(run.release())
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    deadline = time.monotonic() + 120
    while run.bundle_version("Tessel.app") is None and time.monotonic() < deadline:
        time.sleep(0.1)
    check(run.bundle_version("Tessel.app") is not None, "the first item never arrived")
    time.sleep(0.5)
    run.stop_server()
    run.wait_notice()
    run.expect_showing("NOT FINISHED")
    run.expect_showing("Velkaro Morrow couldn't be downloaded. Check your internet and try again.")
    check(run.bundle_version("Tessel.app") == ("2.1", "21"), "the first item was not kept")
    check(run.bundle_version("Morrow.app") is None, "the cut download was installed")
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")


def stop_during_download(run: Run) -> None:
    run.publish(run.release())
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    run.view.wait_for(lambda: run.view.key("STOP") is not None, 30, "the STOP key")
    time.sleep(0.5)
    run.press("STOP")
    run.wait_notice()
    run.expect_showing("NOT FINISHED")
    run.expect_showing(STOPPED)
    check(run.bundle_version("Tessel.app") is None, "the stopped item was installed")
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")


def quit_during_install(run: Run) -> None:
    """Closing the window while an install step runs ends the program within a second; the
    next start leaves nothing of the interrupted run behind."""
    run.publish(run.release())
    # The plugin registry cannot take Tessel's plugins (a folder stands where its file goes),
    # so the install step waits for them for its whole limit, showing INSTALLING meanwhile.
    registry = run.sandbox.home / ".local" / "share" / "ostrel-standins" / "pluginkit.json"
    registry.mkdir(parents=True)
    run.serve()
    run.start()
    run.wait_ready()
    run.press_start()
    installing = "INSTALLING " + products.TESSEL.name.upper()
    run.view.wait_for(lambda: run.view.showing(installing), 120, f"“{installing}”")
    asked = time.monotonic()
    check(display.close_window(run.process.pid), "the window could not be found to close")
    try:
        run.process.wait(5)
    except subprocess.TimeoutExpired:
        raise AssertionError("the program still runs 5 s after its window was closed")
    took = time.monotonic() - asked
    check(took < 1.0, f"the program took {took:.2f} s to end after its window was closed")

    registry.rmdir()
    run.start()
    run.wait_ready()
    check(run.temporary_leftovers() == [], f"left behind: {run.temporary_leftovers()}")
    check(run.bundle_version("Tessel.app") in (None, ("2.1", "21")),
          f"Tessel is neither absent nor whole: {run.bundle_version('Tessel.app')}")


SCENARIOS = {
    "first_install": (first_install, 0),
    "tick_keys": (tick_keys, 0),
    "app_update": (app_update, 0),
    "pack_update": (pack_update, 0),
    "self_update": (self_update, 0),
    "broken_signature": (broken_signature, 0),
    "digest_mismatch": (digest_mismatch, 0),
    # Slow archives, so that the server can be cut and STOP pressed half way.
    "server_stopped": (server_stopped, 400_000),
    "stop_during_download": (stop_during_download, 200_000),
    "quit_during_install": (quit_during_install, 0),
}

scenario, rate = SCENARIOS[arguments.scenario]
bus = window.start_accessibility_bus()
run = None
try:
    run = Run(rate)
    scenario(run)
    print(f"PASS: {arguments.scenario}")
    status = 0
except Exception:
    traceback.print_exc()
    print(f"FAIL: {arguments.scenario}")
    status = 1
finally:
    if run:
        run.close()
    bus.terminate()
sys.exit(status)
