#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 cross-origin isolated (the web build's threads need shared memory).

    web-serve.py FOLDER [--port N] [--not-isolated]   (port 0: any free port)

--not-isolated leaves the two headers out, as an ordinary server would: the page then runs
without threads.

Prints "serving http://127.0.0.1:PORT/" once it listens; Ctrl-C ends it.
"""
import argparse
import functools
import http.server
import sys


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--not-isolated", action="store_true")
    args = parser.parse_args()
    IsolatedHandler.isolated = not args.not_isolated
    handler = functools.partial(IsolatedHandler, directory=args.folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
