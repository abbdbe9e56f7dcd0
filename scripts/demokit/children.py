"""Children that never outlive the script that started them."""

import ctypes
import signal


def die_with_parent() -> None:
    """Run in a child before it starts (as subprocess's preexec_fn): the child is killed when
    the process that started it ends, however that ends, so no server or program outlives its
    run."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
