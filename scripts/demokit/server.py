"""Debian's nginx serving a folder over HTTPS on 127.0.0.1, for the demo and the end-to-end
runs: the kind of server makers publish with (HTTP/2, sendfile, keep-alive), started and
stopped by the run itself.

nginx runs as one process in the foreground (no master, no workers, so it never changes user
and a non-root run works the same as a root one), from a configuration written into a
temporary folder of its own with its own pid file, error log and temporary paths; nothing of
the system's nginx setup is read or written. The catalog and its signature are served
directly; every archive under /ostrel/ is reached through a redirect to /releases/, as on a
download host that moves files to a storage location. Archives can be sent at a limited rate
so that a download takes long enough to watch the meter move (and, in the end-to-end runs, to
stop or cut it half way)."""

import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

from .children import die_with_parent

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"

_CONFIG = """\
daemon off;
master_process off;
pid {state}/nginx.pid;
error_log {state}/error.log warn;

events {{
    worker_connections 256;
}}

http {{
    access_log {access_log};
    client_body_temp_path {state}/client_body;
    proxy_temp_path {state}/proxy;
    fastcgi_temp_path {state}/fastcgi;
    uwsgi_temp_path {state}/uwsgi;
    scgi_temp_path {state}/scgi;

    types {{
        application/json json;
        application/zip zip;
        text/plain sig txt;
    }}
    default_type application/octet-stream;

    sendfile on;
    tcp_nopush on;
    keepalive_timeout 65;

    server {{
        listen 127.0.0.1:{port} ssl http2;
        ssl_certificate {certificate};
        ssl_certificate_key {key};
        root {root};
        add_header Cache-Control no-store always;

        location ~ ^/ostrel/([^/]+\\.zip)$ {{
            return 302 /releases/$1;
        }}
        location /releases/ {{
            alias {root}/ostrel/;
            limit_rate {rate};
        }}
    }}
}}
"""


def _stop(*_) -> None:
    raise KeyboardInterrupt


def _accepts(port: int) -> bool:
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def _free_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(root: Path, port: int, certificate: Path, key: Path, rate: int = 0,
          access_log: Path | None = None) -> None:
    """Serves `root` until this process is stopped (a signal or Ctrl-C); prints one "serving"
    line with the address once nginx accepts connections. Port 0 picks a free one. `rate` is
    bytes per second for archives, 0 for full speed; `access_log` keeps nginx's access log
    where the caller can read it."""
    port = port or _free_port()
    state = Path(tempfile.mkdtemp(prefix="ostrel-nginx-"))
    process = None
    try:
        config = state / "nginx.conf"
        config.write_text(_CONFIG.format(
            state=state, port=port, root=Path(root).resolve(),
            certificate=Path(certificate).resolve(), key=Path(key).resolve(), rate=rate,
            access_log=Path(access_log).resolve() if access_log else state / "access.log"))
        # A stop signal ends this process through its clean-up, which stops nginx.
        signal.signal(signal.SIGTERM, _stop)
        process = subprocess.Popen([NGINX, "-p", f"{state}/", "-c", str(config), "-e",
                                    str(state / "error.log")], stdin=subprocess.DEVNULL,
                                   preexec_fn=die_with_parent)
        deadline = time.monotonic() + 20
        while not _accepts(port):
            if process.poll() is not None or time.monotonic() > deadline:
                log = (state / "error.log").read_text(errors="replace") \
                    if (state / "error.log").exists() else ""
                raise SystemExit(f"nginx did not start on port {port}: {log.strip()}")
            time.sleep(0.05)
        print(f"serving https://127.0.0.1:{port}/ from {root} (nginx)", flush=True)
        process.wait()
    finally:
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(state, ignore_errors=True)
