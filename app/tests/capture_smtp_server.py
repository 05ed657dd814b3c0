"""A local SMTP server for the window tests.

Listens on 127.0.0.1 at a free port, prints the port on the first line of stdout, then one JSON
line per message received: the envelope, the AUTH LOGIN credentials (null without AUTH) and the
data in Base64. AUTH LOGIN is offered without TLS and accepts any credentials. With
--reject-recipients every RCPT TO is answered with a 550 reply.
"""
import argparse
import asyncio
import base64
import json
import sys

from aiosmtpd.smtp import SMTP, AuthResult

REJECTION = "550 5.1.1 No such mailbox here"


class Capture:
    def __init__(self, reject_recipients):
        self.reject_recipients = reject_recipients

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.reject_recipients:
            return REJECTION
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        credentials = session.auth_data
        print(json.dumps({
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": credentials.login.decode() if credentials else None,
            "password": credentials.password.decode() if credentials else None,
            "data": base64.b64encode(envelope.original_content).decode(),
        }), flush=True)
        return "250 OK"


def accept_any(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=True, auth_data=auth_data)


async def serve(reject_recipients):
    handler = Capture(reject_recipients)
    loop = asyncio.get_running_loop()
    # A fixed host name keeps aiosmtpd from looking up the machine's own name.
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="localhost", auth_require_tls=False,
                     authenticator=accept_any),
        "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--reject-recipients", action="store_true")
    asyncio.run(serve(parser.parse_args().reject_recipients))
