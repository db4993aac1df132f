#!/usr/bin/python3
"""A private SMTP server for the tests (aiosmtpd), on loopback only.

--port: plain, with STARTTLS unless --no-starttls; --tls-port: TLS from the first byte (0: none).
AUTH PLAIN and LOGIN against the --user NAME:PASSWORD pairs, offered only over TLS.
Each message received becomes DIR/NNNN.eml (the data as received, dot-stuffing undone) and DIR/NNNN.json
(its envelope and session), the .eml appearing last and complete.
Prints "listening" once both ports accept connections; ends on SIGTERM.
"""
import argparse
import itertools
import json
import logging
import os
import shutil
import signal
import ssl
import sys
import threading
import warnings

warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

ap = argparse.ArgumentParser()
ap.add_argument("--host", default="127.0.0.1")
ap.add_argument("--port", type=int, required=True)
ap.add_argument("--tls-port", type=int, default=0)
ap.add_argument("--cert", required=True)
ap.add_argument("--key", required=True)
ap.add_argument("--dir", required=True)
ap.add_argument("--user", action="append", default=[])
ap.add_argument("--no-starttls", action="store_true")
ap.add_argument("--folder", help="the harness's folder, removed here when the harness died first")
a = ap.parse_args()
parent = os.getppid()

users = dict(u.split(":", 1) for u in a.user)
counter = itertools.count(1)
lock = threading.Lock()


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and users.get(auth_data.login.decode()) == auth_data.password.decode()
    # auth_data given back is what the session keeps, so the saved envelope can name the user
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


class Saver:
    def __init__(self, port, implicit_tls):
        self.port, self.implicit_tls = port, implicit_tls

    async def handle_DATA(self, server, session, envelope):
        with lock:
            n = next(counter)
        base = os.path.join(a.dir, "%04d" % n)
        auth = session.auth_data
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos, "port": self.port,
                       "auth_user": auth.login.decode() if isinstance(auth, LoginPassword) else None,
                       "tls": self.implicit_tls or session.ssl is not None, "helo": session.host_name}, f)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 2.0.0 OK queued as %04d" % n


ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.minimum_version = ssl.TLSVersion.TLSv1_2
ctx.load_cert_chain(a.cert, a.key)
common = dict(authenticator=authenticator, decode_data=False, ident="qm-test-smtpd")
controllers = [Controller(Saver(a.port, False), hostname=a.host, port=a.port,
                          tls_context=None if a.no_starttls else ctx, auth_require_tls=True, **common)]
if a.tls_port:
    # This aiosmtpd does not count TLS from the first byte as TLS for auth_require_tls: the port is TLS anyway.
    controllers.append(Controller(Saver(a.tls_port, True), hostname=a.host, port=a.tls_port, ssl_context=ctx,
                                  server_hostname="localhost", auth_require_tls=False, **common))
try:
    for c in controllers:
        c.start()
except Exception as e:
    print("cannot start: %s" % e, flush=True)
    for c in controllers:
        try:
            c.stop()
        except Exception:
            pass
    sys.exit(2)
print("listening", flush=True)
stop = threading.Event()
for s in (signal.SIGTERM, signal.SIGINT):
    signal.signal(s, lambda *_: stop.set())
stop.wait()
for c in controllers:
    c.stop()
if a.folder and os.getppid() != parent:
    shutil.rmtree(a.folder, ignore_errors=True)
