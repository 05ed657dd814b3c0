"""A misbehaving SMTP peer on 127.0.0.1 for the fault benchmarks: prints its port, serves one client.

Modes: greeting (64 MiB of greeting without a line end), continuation (256 MiB of "250-" lines
after HELO), refusal (a 554 greeting: the baseline).
"""
import socket
import sys


def flood(connection, unit, total):
    chunk = unit * ((1 << 20) // len(unit))
    sent = 0
    try:
        while sent < total:
            connection.sendall(chunk)
            sent += len(chunk)
    except OSError:
        pass  # the client has gone, as it should


def main():
    mode = sys.argv[1]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    connection, _ = listener.accept()
    if mode == "greeting":
        flood(connection, b"x", 64 << 20)
    elif mode == "continuation":
        connection.sendall(b"220 ready\r\n")
        connection.recv(1000)
        flood(connection, b"250-flood\r\n", 256 << 20)
    else:
        connection.sendall(b"554 no service\r\n")
    try:
        while connection.recv(65536):
            pass
    except OSError:
        pass


main()
