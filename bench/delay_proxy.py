"""A TCP proxy on 127.0.0.1 that delays each direction by the same time, as a link would.

Usage: delay_proxy.py LISTEN_PORT TARGET_PORT DELAY_MS ROUNDS_FILE

Forwards every connection to 127.0.0.1:TARGET_PORT, each direction's bytes and its end in order,
each DELAY_MS after it arrived. The TCP handshake is played too: the connection to the target is
made one and a half round trips (3 x DELAY_MS) after the client connected, when a real server
would accept, and nothing of the client's reaches the target before.

Round trips: when a connection that carried bytes from the client ends, one line "ROUNDS LAST" is appended to ROUNDS_FILE. ROUNDS
counts the round trips the client needed: 1 for the TCP handshake, plus 1 each time the client
wrote (bytes or its end of the connection) after bytes from the server had reached it since its
previous write, that is each time it had to wait for the server. LAST is the time (seconds since
the epoch) of the client's last write, for the caller to tell whether the client went on waiting
after it (for the 221 to a QUIT sent with its end of the connection, which this proxy cannot
see).

Runs until it is killed.
"""

import asyncio
import sys
import time


class Connection:
    def __init__(self, delay, rounds_file):
        self.delay = delay
        self.rounds_file = rounds_file
        self.rounds = 1
        self.heard_server = False
        self.last_write = time.time()
        self.client_spoke = False

    def client_wrote(self, data):
        self.client_spoke = self.client_spoke or bool(data)
        self.last_write = time.time()
        if self.heard_server:
            self.rounds += 1
            self.heard_server = False

    async def pump(self, reader, queue, on_read):
        loop = asyncio.get_running_loop()
        while True:
            data = await reader.read(65536)
            on_read(data)
            await queue.put((loop.time() + self.delay, data))
            if not data:
                return

    async def deliver(self, queue, writer, start, on_delivered):
        loop = asyncio.get_running_loop()
        while True:
            due, data = await queue.get()
            await asyncio.sleep(max(due, start) - loop.time())
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()
            on_delivered()

    async def serve(self, client_reader, client_writer, target_port):
        loop = asyncio.get_running_loop()
        accepted = loop.time() + 3 * self.delay
        to_server, to_client = asyncio.Queue(), asyncio.Queue()
        client_side = asyncio.ensure_future(self.pump(client_reader, to_server, self.client_wrote))
        await asyncio.sleep(3 * self.delay)
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        tasks = [
            client_side,
            asyncio.ensure_future(self.pump(server_reader, to_client, lambda data: None)),
            asyncio.ensure_future(self.deliver(to_server, server_writer, accepted, lambda: None)),
            asyncio.ensure_future(self.deliver(to_client, client_writer, accepted, self.heard)),
        ]
        try:
            await asyncio.gather(*tasks)
        except (ConnectionError, OSError):
            pass
        finally:
            for task in tasks:
                task.cancel()
            for writer in (server_writer, client_writer):
                writer.close()
            if not self.client_spoke:
                return
            with open(self.rounds_file, "a") as rounds:
                rounds.write(f"{self.rounds} {self.last_write:.6f}\n")

    def heard(self):
        self.heard_server = True


async def main():
    listen_port, target_port, delay_ms, rounds_file = sys.argv[1:5]
    delay = int(delay_ms) / 1000

    async def accept(reader, writer):
        await Connection(delay, rounds_file).serve(reader, writer, int(target_port))

    server = await asyncio.start_server(accept, "127.0.0.1", int(listen_port))
    async with server:
        await server.serve_forever()


asyncio.run(main())
