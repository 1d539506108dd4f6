#!/usr/bin/env python3
"""HTTPS server on 127.0.0.1 for the download tests.

httpsserver.py ROOT CERT KEY PORTFILE
Serves the files of ROOT under /files/<path>; writes the chosen port into
PORTFILE once it listens. Special paths:
  /stall/<n>      announces 100000 bytes, sends 10 and then nothing
  /trickle/<n>    announces 100000 bytes, sends 500 every 0.25 s (above any
                  low-speed limit, far below a real server)
  /tohttp/<path>  redirects to the same file over plain http
  /tohttps/<path> redirects to /files/<path> on this server
"""
import http.server
import os
import ssl
import sys
import time

root, cert, key, portfile = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        try:
            self.answer()
        except OSError:
            pass  # the client went away (cancel, size limit)

    def answer(self):
        port = self.server.server_address[1]
        if self.path.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(60)
            return
        if self.path.startswith("/trickle/"):
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(200):
                self.wfile.write(b"x" * 500)
                self.wfile.flush()
                time.sleep(0.25)
            return
        if self.path.startswith("/tohttp/"):
            self.redirect("http://127.0.0.1:%d/files/%s" % (port, self.path[len("/tohttp/"):]))
            return
        if self.path.startswith("/tohttps/"):
            self.redirect("https://127.0.0.1:%d/files/%s" % (port, self.path[len("/tohttps/"):]))
            return
        if self.path.startswith("/files/"):
            name = os.path.normpath(self.path[len("/files/"):]).lstrip("/")
            path = os.path.join(root, name)
            if not name.startswith("..") and os.path.isfile(path):
                with open(path, "rb") as f:
                    data = f.read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                # In pieces, so that the client sees several chunks.
                for i in range(0, len(data), 4096):
                    self.wfile.write(data[i:i + 4096])
                    self.wfile.flush()
                return
        body = b"<html><body>404 Not Found</body></html>"
        self.send_response(404)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(portfile + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(portfile + ".tmp", portfile)
server.serve_forever()
