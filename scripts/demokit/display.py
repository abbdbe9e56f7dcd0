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


def close_window(pid: int) -> bool:
    """Asks the top-level window of process `pid` to close, as a window manager does when the
    user clicks its close box (a WM_DELETE_WINDOW message). False when no such window is
    found on this display."""
    import ctypes
    import re

    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True)
    window = None
    for match in re.finditer(r"^\s+(0x[0-9a-f]+) ", listing.stdout, re.MULTILINE):
        candidate = match.group(1)
        props = subprocess.run(["xprop", "-id", candidate, "_NET_WM_PID", "WM_PROTOCOLS"],
                               capture_output=True, text=True).stdout
        if f"_NET_WM_PID(CARDINAL) = {pid}\n" in props and "WM_DELETE_WINDOW" in props:
            window = int(candidate, 16)
            break
    if window is None:
        return False

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(None)
    if not connection:
        return False
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    sent = xlib.XSendEvent(connection, window, 0, 0, ctypes.byref(event)) != 0
    xlib.XFlush(connection)
    xlib.XCloseDisplay(connection)
    return sent
