#!/usr/bin/python3
"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1 with a port the system chooses.

Usage: smtp_capture_server.py LOGIN PASSWORD

Prints the port as its first line. AUTH LOGIN is offered without TLS and accepts only the given
login and password. Every message is printed as lines "FROM <address>", one "TO <address>" per
recipient, "DATA <Base64 of the data as received>", then "END". Runs until it is terminated.
"""

import asyncio
import base64
import logging
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Capture:
    async def handle_DATA(self, server, session, envelope):
        lines = [f"FROM {envelope.mail_from}"]
        lines += [f"TO {recipient}" for recipient in envelope.rcpt_tos]
        lines.append("DATA " + base64.b64encode(envelope.original_content).decode("ascii"))
        lines.append("END")
        print("\n".join(lines), flush=True)
        return "250 Message accepted"


def make_authenticator(login, password):
    expected = LoginPassword(login.encode("cp1251"), password.encode("cp1251"))

    def authenticate(server, session, envelope, mechanism, auth_data):
        return AuthResult(success=mechanism == "LOGIN" and auth_data == expected)

    return authenticate


async def main(login, password):
    loop = asyncio.get_running_loop()
    authenticator = make_authenticator(login, password)
    server = await loop.create_server(
        lambda: SMTP(Capture(), hostname="localhost", auth_require_tls=False,
                     authenticator=authenticator, loop=loop),
        "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    # aiosmtpd logs a warning about its own use of a deprecated session attribute.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    asyncio.run(main(sys.argv[1], sys.argv[2]))
