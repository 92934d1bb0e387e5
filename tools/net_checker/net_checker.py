#!/usr/bin/env python3
"""Checks captured game-transport datagrams against the wire format.

Reads classic pcap files (a peer's tap, or a capture of `lo`), unscrambles
every transport datagram, checks its checksum and header rules, and reports
what it found. Exits 1 when any datagram breaks a rule.

Usage: net_checker.py [--port N] [--frames [--trailer N]] CAPTURE_OR_FOLDER...

With --frames it also joins the user messages (split parts per sender and
urgency, in arrival order) and decodes the message frame each carries: a
single message or a type-3 aggregate, with its types, times and count. It
reads payloads whose protection leaves the frame in the clear (the
identity protection of the tests, whose trailer --trailer gives); the
sealed form cannot be read without its keys.

Standard library only; the wire format is described in
network/transport/WIRE.md.
"""

import argparse
import hashlib
import os
import struct
import sys

HEADER_SIZE = 24
EXTENDED_ACK_MAGIC = 0xB18AC212
EXTRA_FIELD_FLAGS = (0x2000, 0x0400, 0x0100)

GUARANTEED = 0x8000
URGENT = 0x4000
ORDERED = 0x2000
TIMING_REPLY = 0x0400
TIMING_REQUEST = 0x0200
PAIRED = 0x0080
CONTROL = 0x0040
SPLIT_PART = 0x0020
LAST_PART = 0x0010
SESSION_CONTROL = 0x0001


# --- checksum ---------------------------------------------------------------

def _crc_table():
    table = []
    for i in range(256):
        value = i << 24
        for _ in range(8):
            carry = value & 0x80000000
            value = (value << 1) & 0xFFFFFFFF
            if carry:
                value ^= 0x04C11DB7
        table.append(value)
    return table


CRC_TABLE = _crc_table()


def datagram_crc32(data):
    r = 0xFFFFFFFF
    for b in data:
        r = CRC_TABLE[r >> 24] ^ (((r << 8) & 0xFFFFFFFF) | b)
    return (~r) & 0xFFFFFFFF


def checksum_of_datagram(datagram):
    return datagram_crc32(bytes(datagram[:4]) + b"\0\0\0\0" + bytes(datagram[8:]))


# --- scrambler ----------------------------------------------------------------

def default_parameter():
    return datagram_crc32(b"VRN1" + bytes(range(16)))


def _xorshift_bytes(seed):
    x = seed if seed != 0 else 0x6C078965
    out = bytearray()
    for _ in range(8):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out += struct.pack("<I", x)
    return bytes(out)


def rc4_keystream(key, skip, count):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    out = bytearray()
    for n in range(skip + count):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        if n >= skip:
            out.append(s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


class Scrambler:
    def __init__(self, parameter=None):
        p = default_parameter() if parameter is None else parameter
        key1 = hashlib.sha1(_xorshift_bytes(p) + struct.pack("<I", p)).digest()
        key2 = hashlib.sha1(_xorshift_bytes(p ^ 0xA5A5A5A5) + struct.pack("<I", p)).digest()
        self.flags_mask = rc4_keystream(key1, 512, 2)
        self.tail_mask = rc4_keystream(key2, 512, 16)
        s = (p ^ (p >> 16)) & 0xFFFF
        if s == 0:
            s = 0xACE1
        table = bytearray()
        for _ in range(2048):
            for _ in range(8):
                lsb = s & 1
                s >>= 1
                if lsb:
                    s ^= 0xB400
            table.append(s & 0xFF)
        self.body_table = bytes(table)

    @staticmethod
    def body_offset(serial):
        return ((serial * 0x9E3779B1) & 0xFFFFFFFF) >> 17

    def scramble_header(self, d):
        d[2] ^= self.flags_mask[0]
        d[3] ^= self.flags_mask[1]
        for n in range(16):
            d[8 + n] ^= self.tail_mask[n]

    def scramble_body(self, serial, d):
        h = self.body_offset(serial)
        for i in range(HEADER_SIZE, len(d)):
            d[i] ^= self.body_table[(h + i) & 2047]

    def seal(self, clear):
        d = bytearray(clear)
        struct.pack_into("<I", d, 4, checksum_of_datagram(d))
        clear_serial = struct.unpack_from("<I", d, 8)[0]
        self.scramble_body(clear_serial, d)
        self.scramble_header(d)
        return bytes(d)

    def open(self, wire):
        """The clear datagram, or None when the checksum fails."""
        d = bytearray(wire)
        self.scramble_header(d)
        self.scramble_body(struct.unpack_from("<I", d, 8)[0], d)
        if struct.unpack_from("<I", d, 4)[0] != checksum_of_datagram(d):
            return None
        return bytes(d)


# --- header -------------------------------------------------------------------

def is_transport_datagram(payload):
    return len(payload) >= HEADER_SIZE and struct.unpack_from("<H", payload, 0)[0] == len(payload)


def parse_header(d):
    length, flags, checksum, serial, ack_base = struct.unpack_from("<HHIII", d, 0)
    header = {"length": length, "flags": flags, "checksum": checksum,
              "serial": serial, "ack_base": ack_base}
    if flags & 0x2500:
        header["ack_bits"], header["extra"] = struct.unpack_from("<II", d, 16)
        header["ack_width"] = 32
    else:
        header["ack_bits"] = struct.unpack_from("<Q", d, 16)[0]
        header["extra"] = None
        header["ack_width"] = 64
    return header


def parse_extended_ack(body):
    if len(body) < 20 or struct.unpack_from("<I", body, 0)[0] != EXTENDED_ACK_MAGIC:
        return None
    report, high, low = struct.unpack_from("<III", body, 4)
    words = []
    offset, j = 16, 0
    while offset + 4 <= len(body) and low + 32 * j + 31 <= high:
        words.append(struct.unpack_from("<I", body, offset)[0])
        offset += 4
        j += 1
    return {"report": report, "high": high, "low": low, "words": words}


def header_violations(d):
    """The rules a clear datagram breaks, as texts."""
    h = parse_header(d)
    flags = h["flags"]
    problems = []
    extra_flags = [f for f in EXTRA_FIELD_FLAGS if flags & f]
    if len(extra_flags) > 1:
        problems.append("more than one extra-field flag: 0x%04X" % flags)
    if flags & LAST_PART and not flags & SPLIT_PART:
        problems.append("last part without split part: 0x%04X" % flags)
    if flags & ORDERED and not flags & GUARANTEED:
        problems.append("ordered but not guaranteed: 0x%04X" % flags)
    if h["ack_base"] < h["ack_width"] and h["ack_bits"] >> h["ack_base"] & 1:
        problems.append("ack bit for serial 0 (base %d, bits 0x%X)" % (h["ack_base"], h["ack_bits"]))
    if flags & CONTROL:
        body = d[HEADER_SIZE:]
        if body and parse_extended_ack(body) is None:
            problems.append("control body of %d bytes is no extended acknowledgement" % len(body))
    return problems


# --- message frames -------------------------------------------------------------

AGGREGATE_TYPE = 3
MESSAGE_TYPES = 235
RESERVED_TYPES = frozenset((112, 114, 115, 116, 117, 125))
MAX_CONTAINER_MESSAGES = 256
MAX_JOINED_SIZE = 1 << 20
PROTECTION_TRAILER = 24


def read_varuint(data, offset):
    """(value, next offset), or None when the number does not end within
    the data or within 5 bytes."""
    value = 0
    for n in range(5):
        if offset + n >= len(data):
            return None
        byte = data[offset + n]
        value |= (byte & 0x7F) << (7 * n)
        if not byte & 0x80:
            return value & 0xFFFFFFFF, offset + n + 1
    return None


def _type_problem(message_type):
    if message_type >= MESSAGE_TYPES:
        return "unknown message type %d" % message_type
    if message_type in RESERVED_TYPES:
        return "reserved message type %d" % message_type
    return None


def _read_head(frame, offset, without_time):
    """(type, time or None, next offset, problem)."""
    read = read_varuint(frame, offset)
    if read is None:
        return None, None, offset, "frame ends inside a message type"
    message_type, offset = read
    problem = _type_problem(message_type)
    if problem:
        return message_type, None, offset, problem
    if message_type in without_time:
        return message_type, None, offset, None
    if offset + 4 > len(frame):
        return message_type, None, offset, "frame ends inside the time of type %d" % message_type
    return message_type, struct.unpack_from("<i", frame, offset)[0], offset + 4, None


def decode_frame(payload, trailer=PROTECTION_TRAILER, without_time=frozenset()):
    """What a user message's frame holds, and what is wrong with it.

    Bodies carry no lengths and are not decoded: a single message reports its
    body size, an aggregate its count and the head of its first message.
    """
    if len(payload) <= trailer:
        return None, ["message of %d bytes has no frame before its %d-byte trailer"
                      % (len(payload), trailer)]
    frame = payload[:len(payload) - trailer]
    message_type, time, offset, problem = _read_head(frame, 0, without_time)
    if problem:
        return None, [problem]
    if message_type != AGGREGATE_TYPE:
        return {"kind": "single", "type": message_type, "time": time,
                "body": len(frame) - offset}, []
    read = read_varuint(frame, offset)
    if read is None:
        return None, ["aggregate ends inside its count"]
    count, offset = read
    decoded = {"kind": "aggregate", "time": time, "count": count}
    if count == 0 or count > MAX_CONTAINER_MESSAGES:
        return decoded, ["aggregate of %d messages" % count]
    first_type, first_time, offset, problem = _read_head(frame, offset, without_time)
    if problem:
        return decoded, ["first message: " + problem]
    if first_type == AGGREGATE_TYPE:
        return decoded, ["aggregate inside an aggregate"]
    decoded["first_type"] = first_type
    decoded["first_time"] = first_time
    return decoded, []


def describe_frame(frame):
    time = "no time" if frame["time"] is None else "time %d" % frame["time"]
    if frame["kind"] == "single":
        return "type %d, %s, %d body bytes" % (frame["type"], time, frame["body"])
    first = "" if "first_type" not in frame else ", first type %d" % frame["first_type"]
    return "aggregate, %s, %d messages%s" % (time, frame["count"], first)


def user_messages(records):
    """Yields (record of the message or its last part, payload, problem) in
    arrival order. Session and transport control datagrams are left out, and
    a serial is taken once per sender (resends and duplicates repeat it)."""
    seen = set()
    parts = {}
    for r in records:
        flags = r.header["flags"]
        if flags & (CONTROL | SESSION_CONTROL) or not r.body:
            continue
        key = (r.source, r.header["serial"])
        if key in seen:
            continue
        seen.add(key)
        if not flags & SPLIT_PART:
            yield r, r.body, None
            continue
        stream = (r.source, r.destination, flags & URGENT)
        if flags & LAST_PART and stream not in parts:
            yield r, None, "last part of serial %d without earlier parts" % r.header["serial"]
            continue
        joined = parts.setdefault(stream, [])
        joined.append(r.body)
        if sum(len(b) for b in joined) > MAX_JOINED_SIZE:
            del parts[stream]
            yield r, None, "joined message above %d bytes" % MAX_JOINED_SIZE
            continue
        if flags & LAST_PART:
            del parts[stream]
            yield r, b"".join(joined), None


def frame_report(records, trailer=PROTECTION_TRAILER, without_time=frozenset()):
    """(descriptions of the decoded frames, problems), each a (where, text) pair."""
    frames = []
    problems = []
    for r, payload, problem in user_messages(records):
        where = "%s serial %d" % (r.where, r.header["serial"])
        if problem:
            problems.append((where, problem))
            continue
        frame, frame_problems = decode_frame(payload, trailer, without_time)
        if frame is not None:
            frames.append((where, describe_frame(frame)))
        problems.extend((where, p) for p in frame_problems)
    return frames, problems


# --- pcap ---------------------------------------------------------------------

LINKTYPE_ETHERNET = 1
LINKTYPE_RAW = 101
LINKTYPE_LINUX_SLL = 113
LINKTYPE_IPV4 = 228


def read_pcap(path):
    """Yields (time, source, destination, payload, ttl) for every UDP/IPv4 packet."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 24:
        raise ValueError("%s: too short for a pcap file" % path)
    magic = struct.unpack_from("<I", data, 0)[0]
    if magic in (0xA1B2C3D4, 0xA1B23C4D):
        endian = "<"
    elif magic in (0xD4C3B2A1, 0x4D3CB2A1):
        endian = ">"
    else:
        raise ValueError("%s: not a classic pcap file" % path)
    nano = magic in (0xA1B23C4D, 0x4D3CB2A1)
    linktype = struct.unpack_from(endian + "I", data, 20)[0] & 0xFFFF
    offset = 24
    while offset + 16 <= len(data):
        seconds, fraction, included, _ = struct.unpack_from(endian + "IIII", data, offset)
        offset += 16
        packet = data[offset:offset + included]
        offset += included
        if len(packet) < included:
            raise ValueError("%s: cut-off record" % path)
        time = seconds + fraction / (1e9 if nano else 1e6)
        ip = _ip_packet(linktype, packet)
        if ip is None or len(ip) < 20 or ip[0] >> 4 != 4 or ip[9] != 17:
            continue
        header_length = (ip[0] & 0x0F) * 4
        total = struct.unpack_from(">H", ip, 2)[0]
        udp = ip[header_length:total]
        if len(udp) < 8:
            continue
        source_port, destination_port, udp_length = struct.unpack_from(">HHH", udp, 0)
        source = "%d.%d.%d.%d:%d" % (tuple(ip[12:16]) + (source_port,))
        destination = "%d.%d.%d.%d:%d" % (tuple(ip[16:20]) + (destination_port,))
        yield time, source, destination, bytes(udp[8:udp_length]), ip[8]


def _ip_packet(linktype, packet):
    if linktype in (LINKTYPE_IPV4, LINKTYPE_RAW):
        return packet
    if linktype == LINKTYPE_ETHERNET:
        if len(packet) >= 14 and struct.unpack_from(">H", packet, 12)[0] == 0x0800:
            return packet[14:]
        return None
    if linktype == LINKTYPE_LINUX_SLL:
        if len(packet) >= 16 and struct.unpack_from(">H", packet, 14)[0] == 0x0800:
            return packet[16:]
        return None
    return None


# --- checking -----------------------------------------------------------------

class Report:
    def __init__(self):
        self.datagrams = 0
        self.foreign = 0
        self.bad_checksums = 0
        self.violations = []
        self.frames = []

    def failed(self):
        return self.bad_checksums > 0 or bool(self.violations)


def check_capture(path, scrambler, report, port=None, channel_rules=False,
                  control_silence=None, frames=False, trailer=PROTECTION_TRAILER):
    records = []
    for time, source, destination, payload, ttl in read_pcap(path):
        if port is not None and not (source.endswith(":%d" % port) or destination.endswith(":%d" % port)):
            continue
        if not is_transport_datagram(payload):
            report.foreign += 1
            continue
        report.datagrams += 1
        clear = scrambler.open(payload)
        where = "%s %.6f %s -> %s" % (os.path.basename(path), time, source, destination)
        if clear is None:
            report.bad_checksums += 1
            report.violations.append("%s: checksum mismatch" % where)
            continue
        for problem in header_violations(clear):
            report.violations.append("%s serial %d: %s" % (where, parse_header(clear)["serial"], problem))
        records.append(Record(time, source, destination, ttl != RECEIVED_TTL, clear, where))
    if channel_rules:
        for where, problem in channel_violations(records, control_silence):
            report.violations.append("%s: %s" % (where, problem))
    if frames:
        decoded, problems = frame_report(records, trailer)
        report.frames.extend("%s: %s" % pair for pair in decoded)
        report.violations.extend("%s: %s" % pair for pair in problems)


# --- channel rules ------------------------------------------------------------

# A peer's tap writes what it received one hop later than what it sent.
SENT_TTL = 64
RECEIVED_TTL = SENT_TTL - 1

# A control datagram that answers nothing that arrived follows at least this
# much silence of its sender (half the shortest acknowledgement delay with the
# default time-outs; captures made with shorter time-outs pass their own).
CONTROL_SILENCE = 0.1
TIMING_REQUEST_INTERVAL = 3.0


class Record:
    def __init__(self, time, source, destination, sent, clear, where):
        self.time = time
        self.source = source
        self.destination = destination
        self.sent = sent  # as the capturing peer sent it, else as it received it
        self.clear = clear
        self.header = parse_header(clear)
        self.body = clear[HEADER_SIZE:]
        self.where = where


def next_serial(serial):
    return 1 if serial == 0xFFFFFFFF else serial + 1


class SenderState:
    """What one sender's first transmissions established so far."""

    def __init__(self):
        self.last_new = None
        self.first = {}  # serial -> record of its first transmission
        self.class_started = set()
        self.last_send = None
        self.last_control = None
        self.last_timing_request = None


def channel_violations(records, control_silence=None):
    """The channel rules a capture breaks, as (where, text) pairs.

    Per sender, over the datagrams the capturing peer sent: first
    transmissions take the previous serial + 1, skipping 0; resends keep their
    serial and body; 0x0080 only on first transmissions; 0x2000 names an
    earlier guaranteed serial of the same urgency class, and the first
    guaranteed message of each class carries none; new timing requests are at
    least 3 s apart; a control datagram answers something received since the
    sender's previous control datagram, follows a silence, or carries a due
    timing request. In both directions: a timing reply's ack base is the
    serial of a timing request its receiver sent earlier.
    """
    problems = []
    senders = {}
    requests = {}  # sender -> serials of its timing requests seen so far
    received_since_control = {}
    silence = CONTROL_SILENCE if control_silence is None else control_silence
    for r in records:
        h = r.header
        flags = h["flags"]
        if flags & TIMING_REPLY and h["ack_base"] not in requests.get(r.destination, set()):
            problems.append((r.where, "timing reply answers serial %d, which %s never asked with"
                             % (h["ack_base"], r.destination)))
        if flags & TIMING_REQUEST:
            requests.setdefault(r.source, set()).add(h["serial"])
        if not r.sent:
            received_since_control[r.destination] = True
            continue
        state = senders.setdefault(r.source, SenderState())
        serial = h["serial"]
        first = state.first.get(serial)
        if first is not None:
            if not flags & GUARANTEED:
                problems.append((r.where, "serial %d sent again but not guaranteed" % serial))
            if r.body != first.body:
                problems.append((r.where, "resend of serial %d changed its body" % serial))
            if flags & PAIRED:
                problems.append((r.where, "resend of serial %d marked paired" % serial))
        else:
            if state.last_new is not None and serial != next_serial(state.last_new):
                problems.append((r.where, "first transmission of serial %d after %d"
                                 % (serial, state.last_new)))
            problems.extend((r.where, p) for p in _ordering_problems(state, r))
            problems.extend((r.where, p)
                            for p in _control_problems(state, r, received_since_control, silence))
            state.first[serial] = r
            state.last_new = serial
        state.last_send = r.time
    return problems


def _ordering_problems(state, r):
    flags = r.header["flags"]
    if not flags & GUARANTEED:
        return []
    urgency = flags & URGENT
    problems = []
    if flags & ORDERED:
        if urgency not in state.class_started:
            problems.append("first guaranteed message of its class is ordered")
        predecessor = state.first.get(r.header["extra"])
        if predecessor is None:
            problems.append("ordered after serial %d, never sent before" % r.header["extra"])
        elif not predecessor.header["flags"] & GUARANTEED:
            problems.append("ordered after serial %d, which is not guaranteed" % r.header["extra"])
        elif predecessor.header["flags"] & URGENT != urgency:
            problems.append("ordered after serial %d of the other urgency class" % r.header["extra"])
    state.class_started.add(urgency)
    return problems


def _control_problems(state, r, received_since_control, silence):
    flags = r.header["flags"]
    problems = []
    if flags & TIMING_REQUEST:
        if (state.last_timing_request is not None
                and r.time - state.last_timing_request < TIMING_REQUEST_INTERVAL - 1e-6):
            problems.append("timing request %.3f s after the previous one"
                            % (r.time - state.last_timing_request))
        state.last_timing_request = r.time
    if flags & CONTROL:
        answered = received_since_control.get(r.source, False)
        silent = state.last_send is None or r.time - state.last_send >= silence - 1e-6
        if not (answered or silent or flags & TIMING_REQUEST):
            problems.append("control datagram without anything to acknowledge or measure")
        received_since_control[r.source] = False
        state.last_control = r.time
    return problems


def capture_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if name.endswith(".pcap"):
                    yield os.path.join(path, name)
        else:
            yield path


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, help="only packets from or to this UDP port")
    parser.add_argument("--channel-rules", action="store_true",
                        help="also check the channel's serial, ordering, timing and control rules")
    parser.add_argument("--control-silence", type=float, default=None, metavar="SECONDS",
                        help="the silence after which a control datagram may answer nothing "
                             "(default %.1f s, for the default time-outs)" % CONTROL_SILENCE)
    parser.add_argument("--frames", action="store_true",
                        help="also join the user messages and decode their message frames")
    parser.add_argument("--trailer", type=int, default=PROTECTION_TRAILER, metavar="BYTES",
                        help="the protection trailer after each frame (default %d)"
                             % PROTECTION_TRAILER)
    parser.add_argument("captures", nargs="+", help="pcap files or folders of them")
    arguments = parser.parse_args(argv)
    scrambler = Scrambler()
    report = Report()
    files = list(capture_files(arguments.captures))
    if not files:
        print("net_checker: no capture files found", file=sys.stderr)
        return 1
    for path in files:
        try:
            check_capture(path, scrambler, report, arguments.port, arguments.channel_rules,
                          arguments.control_silence, arguments.frames, arguments.trailer)
        except (OSError, ValueError) as error:
            print("net_checker: %s" % error, file=sys.stderr)
            return 1
    for frame in report.frames:
        print(frame)
    for violation in report.violations:
        print(violation)
    print("net_checker: %d files, %d transport datagrams, %d foreign, %d bad checksums, %d rule violations"
          % (len(files), report.datagrams, report.foreign, report.bad_checksums,
             len(report.violations) - report.bad_checksums))
    if arguments.frames:
        print("net_checker: %d message frames" % len(report.frames))
    if report.datagrams == 0:
        print("net_checker: no transport datagrams found", file=sys.stderr)
        return 1
    return 1 if report.failed() else 0


if __name__ == "__main__":
    sys.exit(main())
