"""Reads one Internet message from standard input as a mail reader does, with Python's email
package and its default policy, and prints what it found, one field a line: the field's name, a
space, and its value as UTF-8 in hexadecimal (so that any text fits one line).

Fields, in order: from-name, from-address, to (one line an address), to-name (one line an
address, its display name decoded), cc and cc-name likewise, reply-to, receipt-to (the
Disposition-Notification-To header), subject, message-id, date,
then for every part of the multipart body "part" followed by content-type, charset,
transfer-encoding, name, filename and content (text decoded, other parts as their bytes), then
defect (one line each, anywhere in the message: where, its kind and text), longest-line (bytes, without CR LF) and
longest-word (characters of the longest RFC 2047 encoded word of any header).
"""

import email
import email.header
import email.policy
import re
import sys

ENCODED_WORD = re.compile(r"=\?[^?\s]+\?[BbQq]\?[^?\s]*\?=")


def field(name, value):
    if value is None:
        value = ""
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogateescape")
    print(name, value.hex())


def display_name(raw_from):
    """The From phrase decoded per RFC 2047 section 6.2, which drops the white space between two
    encoded words; the address parser of Python's default policy keeps it."""
    unfolded = re.sub(r"\r?\n(?=[ \t])", "", raw_from)
    phrase = unfolded[: unfolded.rfind("<")]
    return str(email.header.make_header(email.header.decode_header(phrase))).strip()


def main():
    raw = sys.stdin.buffer.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    raw_headers = dict(message.raw_items())
    field("from-name", display_name(raw_headers.get("From", "")))
    for address in message["From"].addresses:
        field("from-address", address.addr_spec)
    for name in ("To", "Cc"):
        for address in message[name].addresses if message[name] else ():
            field(name.lower(), address.addr_spec)
            field(name.lower() + "-name", address.display_name)
    field("reply-to", message["Reply-To"])
    field("receipt-to", message["Disposition-Notification-To"])
    field("subject", str(message["Subject"]))
    field("message-id", message["Message-ID"])
    field("date", message["Date"])

    defects = [("message", d) for d in message.defects]
    words = []
    for part in message.walk():
        defects.extend(("part", d) for d in part.defects)
        for name, value in part.items():
            defects.extend((name.lower(), d) for d in getattr(value, "defects", ()))
        for name, value in part.raw_items():
            words.extend(ENCODED_WORD.findall(value))
        if part.is_multipart():
            continue
        field("part", "")
        field("content-type", part.get_content_type())
        field("charset", part.get_content_charset())
        field("transfer-encoding", part.get("Content-Transfer-Encoding"))
        field("name", part.get_param("name"))
        field("filename", part.get_filename())
        field("content", part.get_content())
    for where, defect in defects:
        field("defect", where + ": " + type(defect).__name__ + ": " + str(defect))
    field("longest-line", str(max(len(line) for line in raw.split(b"\r\n"))))
    field("longest-word", str(max((len(word) for word in words), default=0)))


main()
