"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1 with a port the system chooses.

Usage: capture_smtp_server.py FOLDER [--login LOGIN --password PASSWORD] [--reject-recipients]
                               [--tls starttls|implicit --certificate PEM --key PEM]
                               [--only-login] [--size-limit BYTES]

Prints the port as its first line. AUTH LOGIN (and PLAIN) is offered without TLS and accepts any
login and password, or with --login only that pair (in windows-1251 for LOGIN, UTF-8 for PLAIN).
With --tls starttls the server requires STARTTLS before anything but EHLO and offers AUTH only
after it; with --tls implicit it speaks TLS from the first byte. --only-login leaves PLAIN out;
--size-limit sets the SIZE it offers (0: no limit). With --reject-recipients every RCPT TO is
refused with a 550 reply. Each accepted message N is kept in FOLDER before it is answered: N.eml
holds the data as received, N.envelope the greeting ("helo NAME" or "ehlo NAME"), "tls yes" or
"tls no", "mechanism M", "login L" and "password P" after AUTH, "from ADDRESS" and one
"to ADDRESS" per recipient, a line each. Each file appears whole, under its name, at once. Runs
until it is killed.
"""

import argparse
import asyncio
import logging
import os
import pathlib
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

REJECTION = "550 5.1.1 No such mailbox here"


def write_whole(path, data):
    partial = path.with_suffix(".partial")
    partial.write_bytes(data)
    os.rename(partial, path)


class Capture:
    def __init__(self, folder, reject_recipients):
        self.folder = folder
        self.reject_recipients = reject_recipients
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, options):
        if self.reject_recipients:
            return REJECTION
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = self.folder / str(self.count)
        greeting = ("ehlo " if session.extended_smtp else "helo ") + session.host_name
        encrypted = session.ssl is not None or server.transport.get_extra_info("ssl_object")
        lines = [greeting.encode(), b"tls yes" if encrypted else b"tls no"]
        if session.auth_data is not None:
            lines.append(b"mechanism " + server.auth_mechanism.encode())
            lines.append(b"login " + session.auth_data.login)
            lines.append(b"password " + session.auth_data.password)
        lines.append(("from " + envelope.mail_from).encode())
        lines.extend(("to " + recipient).encode() for recipient in envelope.rcpt_tos)
        write_whole(base.with_suffix(".eml"), envelope.original_content)
        write_whole(base.with_suffix(".envelope"), b"\n".join(lines) + b"\n")
        return "250 OK"


def make_authenticator(login, password):
    expected = {}
    if login is not None:
        expected["LOGIN"] = LoginPassword(login.encode("cp1251"), password.encode("cp1251"))
        expected["PLAIN"] = LoginPassword(login.encode(), password.encode())

    def authenticate(server, session, envelope, mechanism, auth_data):
        accepted = not expected or auth_data == expected.get(mechanism)
        server.auth_mechanism = mechanism
        return AuthResult(success=accepted, auth_data=auth_data)

    return authenticate


async def serve(arguments):
    handler = Capture(pathlib.Path(arguments.folder), arguments.reject_recipients)
    authenticator = make_authenticator(arguments.login, arguments.password)
    context = None
    if arguments.tls is not None:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(arguments.certificate, arguments.key)
    starttls = arguments.tls == "starttls"
    options = dict(
        hostname="localhost",  # a fixed name keeps aiosmtpd from looking up the machine's own
        authenticator=authenticator,
        auth_require_tls=starttls,
        auth_exclude_mechanism=["PLAIN"] if arguments.only_login else None,
        data_size_limit=arguments.size_limit or None,
    )
    if starttls:
        options.update(tls_context=context, require_starttls=True)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, **options), "127.0.0.1", 0,
        ssl=context if arguments.tls == "implicit" else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--login")
    parser.add_argument("--password", default="")
    parser.add_argument("--reject-recipients", action="store_true")
    parser.add_argument("--tls", choices=["starttls", "implicit"])
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--only-login", action="store_true")
    parser.add_argument("--size-limit", type=int, default=33554432)
    # aiosmtpd logs a warning about its own use of a deprecated session attribute.
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    asyncio.run(serve(parser.parse_args()))
