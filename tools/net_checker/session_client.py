#!/usr/bin/env python3
"""Joins a running server as a session client would, checking every reply.

Sends the hello and the login of the session handshake over UDP, with the
transport's scrambler and checksum, and checks the size, the header flags
and the layout of every datagram the server sends back. On an accepted login
it leaves again (MAGIC_DESTROY_PLAYER). Exits 0 when the server answered as
network/transport/WIRE.md says, 1 otherwise, printing what it saw.

Usage: session_client.py [--password TEXT] [--name TEXT] HOST PORT

Standard library only.
"""

import argparse
import hashlib
import hmac
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from net_checker import HEADER_SIZE, Scrambler, is_transport_datagram, parse_header  # noqa: E402

SESSION_MAGIC = 0x6E726F56
BUILD_NUMBER = 142963

MAGIC_HELLO = 0xBBBA1564
MAGIC_HELLO_REPLY = 0xA5A48965
MAGIC_LOGIN = 0xCCCA5E62
MAGIC_LOGIN_REPLY = 0xAAA51A7E
MAGIC_DESTROY_PLAYER = 0xDDD15072

SESSION = 0x0001
SET_UP = 0x0800
UNSEQUENCED = 0x1000
GUARANTEED = 0x8000
CONTROL = 0x0040

RESULTS = {0: "accepted", 1: "wrong password", 2: "version, build or mod refused",
           3: "failed", 4: "no free player id"}


class Failure(Exception):
    pass


def datagram(flags, serial, body, ack_base=1, ack_bits=0):
    header = struct.pack("<HHIIIQ", HEADER_SIZE + len(body), flags, 0, serial, ack_base, ack_bits)
    return header + body


def password_proof(password, key):
    mac = hmac.new(password.encode("utf-8")[:39], struct.pack("<Ii", key, SESSION_MAGIC),
                   hashlib.sha1).digest()
    return mac + bytes(40 - len(mac))


def fixed_text(text, size):
    raw = text.encode("utf-8")[:size - 1]
    return raw + bytes(size - len(raw))


def login_body(name, password, key, base):
    return (struct.pack("<Ii", MAGIC_LOGIN, SESSION_MAGIC) + fixed_text(name, 40)
            + password_proof(password, key) + fixed_text("", 80)
            + struct.pack("<iiiiiHiI", 62, 62, 0, 0, BUILD_NUMBER, 0, base, key))


class Session:
    def __init__(self, host, port, timeout):
        self.server = (socket.gethostbyname(host), port)
        self.scrambler = Scrambler()
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("0.0.0.0", 0))
        self.timeout = timeout
        self.serial = 0

    def send(self, flags, body, serial=None, ack_base=1, ack_bits=0):
        if serial is None:
            self.serial += 1
            serial = self.serial
        self.sock.sendto(self.scrambler.seal(datagram(flags, serial, body, ack_base, ack_bits)),
                         self.server)

    def receive(self, magic, what):
        """The next session datagram with this magic: (header, body)."""
        deadline = time.monotonic() + self.timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"no {what} within {self.timeout} s")
            self.sock.settimeout(left)
            try:
                payload, source = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            if source != self.server:
                raise Failure(f"{what}: a datagram from {source}, not from the server")
            if not is_transport_datagram(payload):
                raise Failure(f"{what}: {len(payload)} bytes that are no transport datagram")
            clear = self.scrambler.open(payload)
            if clear is None:
                raise Failure(f"{what}: the checksum fails")
            header = parse_header(clear)
            body = clear[HEADER_SIZE:]
            if header["flags"] & CONTROL:
                if body:
                    check(len(body) >= 20, f"{what}: control body of {len(body)} bytes")
                continue
            check(header["flags"] & SESSION, f"{what}: flags {header['flags']:#06x} lack 0x0001")
            check(len(body) >= 4, f"{what}: session body of {len(body)} bytes")
            if struct.unpack_from("<I", body)[0] != magic:
                continue
            return header, body


def check(condition, message):
    if not condition:
        raise Failure(message)


def join(session, name, password):
    session.send(SET_UP | SESSION, struct.pack("<Iii", MAGIC_HELLO, SESSION_MAGIC, 62))
    header, body = session.receive(MAGIC_HELLO_REPLY, "hello reply")
    check(len(body) == 8, f"hello reply of {len(body)} bytes, not 8")
    check(header["length"] == 32, f"hello reply datagram of {header['length']} bytes, not 32")
    check(header["flags"] & (SET_UP | SESSION) == SET_UP | SESSION,
          f"hello reply flags {header['flags']:#06x} lack 0x0801")
    check(not header["flags"] & GUARANTEED, "hello reply is guaranteed")
    key = struct.unpack_from("<I", body, 4)[0]
    print(f"hello reply: key {key:#010x}")

    base = max(20, int(time.monotonic() * 1e6) & 0x7FFFFFF0)
    session.send(SET_UP | SESSION, login_body(name, password, key, base))
    header, body = session.receive(MAGIC_LOGIN_REPLY, "login reply")
    check(len(body) == 12, f"login reply of {len(body)} bytes, not 12")
    result, player = struct.unpack_from("<ii", body, 4)
    check(result in RESULTS, f"login reply with the unknown result {result}")
    print(f"login reply: result {result} ({RESULTS[result]}), player {player}")
    if result == 0:
        check(header["flags"] & (GUARANTEED | SET_UP | UNSEQUENCED | SESSION) == GUARANTEED | SESSION,
              f"accepted login reply flags {header['flags']:#06x}, not 0x8001")
        check(base <= player <= base + 11, f"player {player} outside {base} ... {base + 11}")
        # Leaves on the new channel: its first serial, acknowledging the reply.
        session.send(SESSION, struct.pack("<I", MAGIC_DESTROY_PLAYER), serial=1,
                     ack_base=header["serial"], ack_bits=1)
    else:
        check(header["flags"] & (GUARANTEED | SET_UP | UNSEQUENCED | SESSION) == UNSEQUENCED | SESSION,
              f"refused login reply flags {header['flags']:#06x}, not 0x1001")
        expected = 0 if result in (1, 2) else None
        if expected is not None:
            check(player == expected, f"refused login names player {player}, not 0")
    return result


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("host")
    parser.add_argument("port", type=int)
    parser.add_argument("--name", default="checker")
    parser.add_argument("--password", default="")
    parser.add_argument("--timeout", type=float, default=5.0)
    parser.add_argument("--expect", type=int, default=0, help="the login result expected")
    args = parser.parse_args(argv)
    try:
        result = join(Session(args.host, args.port, args.timeout), args.name, args.password)
        check(result == args.expect, f"login result {result}, expected {args.expect}")
    except (Failure, OSError) as error:
        print(f"session_client: {error}", file=sys.stderr)
        return 1
    print("session_client: every reply as WIRE.md describes it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
