"""A small HTTPS file server on 127.0.0.1 for the demo and the end-to-end runs.

Python's own http.server and ssl modules: nothing to install, a few lines, one process that
stops with a signal. Archives can be sent at a limited rate so that a download takes long
enough to watch the meter move (and, in the end-to-end runs, to stop or cut it half way)."""

import functools
import http.server
import ssl
import sys
import time
from pathlib import Path


class _Handler(http.server.SimpleHTTPRequestHandler):
    rate = 0  # bytes per second for .zip files; 0 sends at full speed

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def copyfile(self, source, outputfile):
        if not self.rate or not self.path.endswith(".zip"):
            return super().copyfile(source, outputfile)
        chunk = max(1024, self.rate // 20)
        while True:
            block = source.read(chunk)
            if not block:
                return
            outputfile.write(block)
            outputfile.flush()
            time.sleep(len(block) / self.rate)

    def log_message(self, format, *args):
        sys.stderr.write("server: " + (format % args) + "\n")


def serve(root: Path, port: int, certificate: Path, key: Path, rate: int = 0) -> None:
    handler = functools.partial(type("Handler", (_Handler,), {"rate": rate}),
                                directory=str(root))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(str(certificate), str(key))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"serving https://127.0.0.1:{server.server_address[1]}/ from {root}", flush=True)
    server.serve_forever()
