"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1 with a free port, AUTH LOGIN allowed
without TLS. Prints its port, then keeps each accepted message in the folder given as the only
argument: N.eml holds the data as received, N.envelope the greeting, login, password, sender and
recipients, one per line."""

import asyncio
import pathlib
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Capture:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = self.folder / str(self.count)
        credentials = getattr(session, "credentials", None)
        lines = [("ehlo " if session.extended_smtp else "helo ") + session.host_name]
        if credentials is not None:
            lines.append("login " + credentials.login.decode("latin-1"))
            lines.append("password " + credentials.password.decode("latin-1"))
        lines.append("from " + envelope.mail_from)
        lines.extend("to " + rcpt for rcpt in envelope.rcpt_tos)
        base.with_suffix(".eml").write_bytes(envelope.original_content)
        base.with_suffix(".envelope").write_text("\n".join(lines) + "\n", encoding="latin-1")
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    session.credentials = auth_data
    return AuthResult(success=True)


def main():
    handler = Capture(pathlib.Path(sys.argv[1]))
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(
            lambda: SMTP(handler, authenticator=authenticate, auth_require_tls=False, loop=loop),
            "127.0.0.1",
            0,
        )
    )
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


main()
