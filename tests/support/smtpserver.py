#!/usr/bin/env python3
"""A local SMTP server for the mail tests (python3-aiosmtpd, python3-trustme).

Usage: smtpserver.py MODE FOLDER
  MODE  normal     STARTTLS required, login only after TLS (user "pruefung@schule.test", password "richtig")
        untrusted  as normal, but the certificate comes from an authority the client does not trust
        plain      no STARTTLS offered at all
        drop       as normal, but the connection is cut while the message is sent
        silent     accepts connections and never answers (logs each connection)
FOLDER receives ca.pem (the authority the client is to trust, named to the client through
QVPRUEF_MAIL_CA_FILE) and log.jsonl (one JSON object per SMTP event and per delivered mail).
The server prints "PORT <n>" on a line of its own once it accepts connections, and runs until
its standard input closes.
"""
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import threading

import logging
import trustme
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult

USER = "pruefung@schule.test"
PASSWORD = "richtig"

mode, folder = sys.argv[1], sys.argv[2]
logging.basicConfig(level=logging.ERROR)
log_path = os.path.join(folder, "log.jsonl")
lock = threading.Lock()


def log(**event):
    with lock, open(log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(event, ensure_ascii=False) + "\n")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


trusted = trustme.CA()
trusted.cert_pem.write_to_path(os.path.join(folder, "ca.pem"))
issuer = trustme.CA() if mode == "untrusted" else trusted
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
issuer.issue_cert("127.0.0.1", "localhost").configure_cert(context)


def authenticator(server, session, envelope, mechanism, auth_data):
    tls = session.ssl is not None
    ok = tls and auth_data.login == USER.encode() and auth_data.password == PASSWORD.encode()
    log(event="auth", mechanism=mechanism, tls=tls, ok=ok)
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        log(event="ehlo", tls=session.ssl is not None)
        return responses

    async def handle_MAIL(self, server, session, envelope, address, options):
        log(event="mail", address=address, tls=session.ssl is not None)
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        log(event="rcpt", address=address, tls=session.ssl is not None)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if mode == "drop":
            log(event="dropped")
            server.transport.abort()
            return "451 cut"
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        log(event="message", tls=session.ssl is not None, sender=envelope.mail_from, recipients=envelope.rcpt_tos,
            subject=str(message["subject"]), to=[(a.display_name, a.addr_spec) for a in message["to"].addresses],
            body=message.get_content(), headers=list(message.keys()))
        return "250 Message accepted"


class Server(Controller):
    def factory(self):
        if mode == "plain":
            return SMTP(self.handler, auth_require_tls=False, authenticator=authenticator)
        return SMTP(self.handler, tls_context=context, require_starttls=True, auth_required=True,
                    auth_require_tls=True, authenticator=authenticator)

    def _trigger_server(self):
        # The controller's own readiness probe would speak plain SMTP to a
        # server that demands TLS; the port being open is enough here.
        with socket.create_connection((self.hostname, self.port), timeout=5):
            pass


port = free_port()
if mode == "silent":
    listener = socket.socket()
    listener.bind(("127.0.0.1", port))
    listener.listen(8)
    held = []

    def hold_every_connection():
        while True:
            held.append(listener.accept())
            log(event="connect")

    threading.Thread(target=hold_every_connection, daemon=True).start()
else:
    controller = Server(Handler(), hostname="127.0.0.1", port=port)
    controller.start()
print("PORT %d" % port, flush=True)
sys.stdin.read()
if mode != "silent":
    controller.stop()
