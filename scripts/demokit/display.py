"""A private X server for one run, on a display number the server itself found free.

xvfb-run -a guesses a free number from the lock files and only then starts the server, so
two runs starting at once, or one starting while another's server is still going away, can
pick the same number and the program then cannot connect. Xvfb's -displayfd has the server
take the first number it can bind and report it once it accepts connections."""

import atexit
import os
import subprocess


def start(size: str = "1280x800x24") -> subprocess.Popen:
    """Starts Xvfb and points DISPLAY at it for this process and every child it starts. The
    server is stopped when this process exits."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    atexit.register(server.terminate)
    with os.fdopen(read_end, "rb") as report:
        number = report.readline().strip()
    if not number:
        server.wait()
        raise RuntimeError(f"Xvfb did not start (exit status {server.returncode})")
    os.environ["DISPLAY"] = ":" + number.decode()
    # The server keeps no cookie list, so an inherited one would only name another server.
    os.environ.pop("XAUTHORITY", None)
    return server
