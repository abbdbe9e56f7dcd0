"""A private X server for one run, on a display number the server itself found free.

xvfb-run -a guesses a free number from the lock files before it starts the server, and a
server that is shutting down removes its socket file on the way out, possibly after a new
server has taken the same number: the program then cannot connect. Here Xvfb's -displayfd
has the server take the first number it can bind and report it once it accepts connections,
and the server is waited for when this process exits, so the next run never overlaps it."""

import atexit
import os
import subprocess


def _stop(server: subprocess.Popen) -> None:
    server.terminate()
    try:
        server.wait(10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def start(size: str = "1280x800x24") -> subprocess.Popen:
    """Starts Xvfb and points DISPLAY at it for this process and every child it starts. The
    server is stopped, and waited for, when this process exits."""
    read_end, write_end = os.pipe()
    # -noreset keeps the server as it is while clients come and go.
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    atexit.register(_stop, server)
    with os.fdopen(read_end, "rb") as report:
        number = report.readline().strip()
    if not number:
        server.wait()
        raise RuntimeError(f"Xvfb did not start (exit status {server.returncode})")
    os.environ["DISPLAY"] = ":" + number.decode()
    # The server keeps no cookie list, so an inherited one would only name another server.
    os.environ.pop("XAUTHORITY", None)
    return server
