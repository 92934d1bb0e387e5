#!/usr/bin/env python3
"""Known answers and rules of the wire-format checker."""

import os
import random
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import net_checker  # noqa: E402


def datagram(flags=0, serial=0, ack_base=1, ack_bits=0, extra=0, body=b""):
    length = 24 + len(body)
    if flags & 0x2500:
        tail = struct.pack("<II", ack_bits, extra)
    else:
        tail = struct.pack("<Q", ack_bits)
    return struct.pack("<HHIII", length, flags, 0, serial, ack_base) + tail + body


class ChecksumTest(unittest.TestCase):
    def test_known_answers(self):
        self.assertEqual(net_checker.datagram_crc32(b""), 0)
        self.assertEqual(net_checker.datagram_crc32(b"abc"), 0x48FAE09C)
        self.assertEqual(net_checker.datagram_crc32(b"123456789"), 0xB995A485)
        control = datagram(flags=0x0040, serial=1, ack_base=1)
        self.assertEqual(net_checker.checksum_of_datagram(control), 0x706C2F17)

    def test_agrees_with_crcmod(self):
        try:
            import crcmod
        except ImportError:
            self.skipTest("crcmod is not installed")
        f = crcmod.mkCrcFun(0x104C11DB7, initCrc=0xC704DD7B, rev=False, xorOut=0)
        generator = random.Random(5)
        for _ in range(200):
            m = bytes(generator.randrange(256) for _ in range(generator.randrange(4, 300)))
            expected = (f(m[:-4]) ^ int.from_bytes(m[-4:], "big")) ^ 0xFFFFFFFF
            self.assertEqual(net_checker.datagram_crc32(m), expected)


class ScramblerTest(unittest.TestCase):
    def test_known_answers(self):
        self.assertEqual(net_checker.default_parameter(), 0x3A9B8E0F)
        s = net_checker.Scrambler()
        self.assertEqual(s.flags_mask, bytes.fromhex("31A6"))
        self.assertEqual(s.tail_mask, bytes.fromhex("DE0A5FEF84028E258C35A27B7EAA0A69"))
        self.assertEqual(s.body_table[:8], bytes.fromhex("9487BF6A122E2481"))
        self.assertEqual(s.body_offset(1), 20251)
        clear = datagram(flags=0x8000, serial=1, ack_base=1, body=b"abc")
        wire = s.seal(clear)
        self.assertEqual(wire, bytes.fromhex("1b003126f11523d7df0a5fef85028e258c35a27b7eaa0a69e0179e"))
        opened = s.open(wire)
        self.assertEqual(struct.unpack_from("<I", opened, 4)[0], 0xD72315F1)

    def test_rc4_matches_published_vectors(self):
        key = bytes([1, 2, 3, 4, 5])
        self.assertEqual(net_checker.rc4_keystream(key, 0, 16).hex(), "b2396305f03dc027ccc3524a0a1118a8")
        self.assertEqual(net_checker.rc4_keystream(key, 4096, 16).hex(), "ff25b58995996707e51fbdf08b34d875")

    def test_flipped_bytes_fail(self):
        s = net_checker.Scrambler()
        wire = bytearray(s.seal(datagram(flags=0xA000, serial=9, extra=8, body=b"xyz")))
        for i in list(range(2, 4)) + list(range(8, len(wire))):
            damaged = bytearray(wire)
            damaged[i] ^= 0x10
            self.assertIsNone(s.open(bytes(damaged)), "byte %d" % i)


class RuleTest(unittest.TestCase):
    def test_rules(self):
        cases = [
            (datagram(flags=0x8000, serial=3, ack_base=2, ack_bits=0x3), []),
            (datagram(flags=0x0500), ["more than one extra-field flag"]),
            (datagram(flags=0x0010), ["last part without split part"]),
            (datagram(flags=0x2000, extra=4), ["ordered but not guaranteed"]),
            (datagram(ack_base=5, ack_bits=1 << 5), ["ack bit for serial 0"]),
            # After the wrap, bit 6 of base 5 stands for 0xFFFFFFFF.
            (datagram(ack_base=5, ack_bits=0x5F), []),
            (datagram(flags=0x0040, body=b"junk"), ["no extended acknowledgement"]),
            (datagram(flags=0x0040, body=struct.pack("<IIIII", 0xB18AC212, 0, 40, 1, 5)), []),
            (datagram(flags=0x0030), []),
        ]
        for clear, expected in cases:
            problems = net_checker.header_violations(clear)
            self.assertEqual(len(problems), len(expected), problems)
            for problem, fragment in zip(problems, expected):
                self.assertIn(fragment, problem)

    def test_extended_ack_stops_at_high_serial_and_body_end(self):
        body = struct.pack("<IIII", 0xB18AC212, 0, 100 + 64 + 30, 100) + struct.pack("<III", 1, 2, 3)
        self.assertEqual(net_checker.parse_extended_ack(body)["words"], [1, 2])
        self.assertEqual(net_checker.parse_extended_ack(body[:-6])["words"], [1])
        self.assertIsNone(net_checker.parse_extended_ack(body[:19]))


A = "127.0.0.1:2302"
B = "127.0.0.1:2304"


def record(time, clear, source=A, destination=B, sent=True):
    return net_checker.Record(time, source, destination, sent, clear, "t=%.3f" % time)


class ChannelRuleTest(unittest.TestCase):
    def problems(self, records):
        return [text for _, text in net_checker.channel_violations(records)]

    def test_a_clean_trace_passes(self):
        trace = [
            record(0.0, datagram(flags=0x8000, serial=1, body=b"a")),
            record(0.0, datagram(flags=0xA000, serial=2, extra=1, body=b"b")),
            record(0.001, datagram(flags=0x0240, serial=5), source=B, destination=A, sent=False),
            record(0.002, datagram(flags=0x0440, serial=3, ack_base=5, extra=1000)),
            record(1.2, datagram(flags=0x8000, serial=1, body=b"a")),  # resend
            record(1.3, datagram(flags=0x0040, serial=4)),  # after a silence
            record(0xFFFFFFFF, datagram(flags=0x0000, serial=5)),
        ]
        self.assertEqual(self.problems(trace), [])

    def test_serials_wrap_to_one(self):
        trace = [record(0.0, datagram(serial=0xFFFFFFFE)), record(0.0, datagram(serial=0xFFFFFFFF)),
                 record(0.0, datagram(serial=1))]
        self.assertEqual(self.problems(trace), [])

    def test_each_rule(self):
        cases = [
            ([record(0, datagram(serial=1)), record(0, datagram(serial=3))], "first transmission of serial 3"),
            ([record(0, datagram(flags=0x8000, serial=1, body=b"a")),
              record(1, datagram(flags=0x8000, serial=1, body=b"b"))], "changed its body"),
            ([record(0, datagram(serial=1)), record(1, datagram(serial=1))], "not guaranteed"),
            ([record(0, datagram(flags=0x8080, serial=1)), record(1, datagram(flags=0x8080, serial=1))],
             "marked paired"),
            ([record(0, datagram(flags=0xA000, serial=1, extra=1))], "first guaranteed message of its class"),
            ([record(0, datagram(flags=0x8000, serial=1)),
              record(0, datagram(flags=0xA000, serial=2, extra=7))], "never sent before"),
            ([record(0, datagram(flags=0x8000, serial=1)), record(0, datagram(flags=0xC000, serial=2)),
              record(0, datagram(flags=0xE000, serial=3, extra=1))], "other urgency class"),
            ([record(0, datagram(flags=0x0440, serial=1, ack_base=9))], "never asked with"),
            ([record(0, datagram(flags=0x0240, serial=1)), record(2, datagram(flags=0x0240, serial=2))],
             "timing request 2.000 s"),
            ([record(0, datagram(flags=0x0040, serial=1)), record(0.05, datagram(flags=0x0040, serial=2))],
             "without anything to acknowledge"),
        ]
        for trace, fragment in cases:
            problems = self.problems(trace)
            self.assertTrue(problems and all(fragment in p or "never sent" in p for p in problems),
                            (fragment, problems))
            self.assertTrue(any(fragment in p for p in problems), (fragment, problems))

    def test_control_silence_follows_the_time_outs_of_the_capture(self):
        # With 20 ms time-outs the channel may speak after 5 ms of silence.
        trace = [record(0, datagram(flags=0x0040, serial=1)),
                 record(0.05, datagram(flags=0x0040, serial=2)),
                 record(0.052, datagram(flags=0x0040, serial=3))]
        shorter = [text for _, text in net_checker.channel_violations(trace, 0.005)]
        self.assertEqual(len(shorter), 1)
        self.assertIn("without anything to acknowledge", shorter[0])
        self.assertEqual(len(self.problems(trace)), 2)

    def test_received_datagrams_are_only_events(self):
        # Gaps and repeats among what the peer received are the link's doing.
        trace = [record(0, datagram(serial=1), source=B, destination=A, sent=False),
                 record(0, datagram(serial=5), source=B, destination=A, sent=False),
                 record(0, datagram(serial=5), source=B, destination=A, sent=False),
                 record(0.01, datagram(flags=0x0040, serial=1)),
                 record(0.02, datagram(serial=6), source=B, destination=A, sent=False),
                 record(0.03, datagram(flags=0x0040, serial=2))]
        self.assertEqual(self.problems(trace), [])


TRAILER = bytes(24)


def chat(time=1000, body=b"\x03\x05hello"):
    return b"\x0f" + struct.pack("<i", time) + body


class FrameTest(unittest.TestCase):
    def test_frame_heads(self):
        aggregate = b"\x03" + struct.pack("<i", 7) + b"\x02" + chat(5) + chat(6)
        cases = [
            (chat() + TRAILER, {"kind": "single", "type": 15, "time": 1000, "body": 7}, []),
            (aggregate + TRAILER, {"kind": "aggregate", "time": 7, "count": 2,
                                   "first_type": 15, "first_time": 5}, []),
            # A type of two varuint bytes: 200.
            (b"\xc8\x01" + struct.pack("<i", -1) + b"x" + TRAILER,
             {"kind": "single", "type": 200, "time": -1, "body": 1}, []),
            (b"\x70" + struct.pack("<i", 0) + TRAILER, None, ["reserved message type 112"]),
            (b"\xeb\x01" + struct.pack("<i", 0) + TRAILER, None, ["unknown message type 235"]),
            (b"\x0f\xe8\x03" + TRAILER, None, ["frame ends inside the time of type 15"]),
            (b"\x8f" + TRAILER, None, ["frame ends inside a message type"]),
            (b"\x03" + struct.pack("<i", 0) + b"\x00" + TRAILER,
             {"kind": "aggregate", "time": 0, "count": 0}, ["aggregate of 0 messages"]),
            (b"\x03" + struct.pack("<i", 0) + b"\x01" + b"\x03" + struct.pack("<i", 0) + TRAILER,
             {"kind": "aggregate", "time": 0, "count": 1}, ["aggregate inside an aggregate"]),
            (TRAILER, None, ["message of 24 bytes has no frame before its 24-byte trailer"]),
        ]
        for payload, frame, problems in cases:
            self.assertEqual(net_checker.decode_frame(payload), (frame, problems), payload.hex())

    def test_types_sent_without_time(self):
        frame, problems = net_checker.decode_frame(chat() + TRAILER, without_time={15})
        self.assertEqual(problems, [])
        self.assertEqual((frame["time"], frame["body"]), (None, 11))
        # The example of the wire description: a Chat of time 1000.
        self.assertEqual(chat()[:5], bytes.fromhex("0fe8030000"))

    def test_split_parts_are_joined_per_sender_and_urgency(self):
        message = chat(body=bytes(range(100))) + TRAILER
        normal = [message[:50], message[50:100], message[100:]]
        urgent = chat(9) + TRAILER
        trace = [
            record(0, datagram(flags=0x8020, serial=1, body=normal[0])),
            record(0, datagram(flags=0xC020, serial=2, body=urgent[:10])),
            record(0, datagram(flags=0x8020, serial=3, body=normal[1])),
            record(0, datagram(flags=0x8020, serial=3, body=normal[1])),  # resent
            record(0, datagram(flags=0xC030, serial=4, body=urgent[10:])),
            record(0, datagram(flags=0x0001, serial=5, body=b"\xae\x91\xe1\xee")),  # session
            record(0, datagram(flags=0x8030, serial=6, body=normal[2])),
            record(0, datagram(flags=0x8030, serial=7, body=normal[2])),
            record(0, datagram(flags=0x0000, serial=1, body=chat(4) + TRAILER), source=B,
                   destination=A, sent=False),
        ]
        frames, problems = net_checker.frame_report(trace)
        self.assertEqual([text for _, text in frames], [
            "type 15, time 9, 7 body bytes",
            "type 15, time 1000, 100 body bytes",
            "type 15, time 4, 7 body bytes",
        ])
        self.assertEqual(len(problems), 1)
        self.assertIn("serial 7", problems[0][0])
        self.assertIn("last part of serial 7 without earlier parts", problems[0][1])

    def test_a_joined_message_is_bounded(self):
        part = bytes(60000)
        trace = [record(0, datagram(flags=0x8020, serial=n + 1, body=part)) for n in range(18)]
        _, problems = net_checker.frame_report(trace)
        self.assertEqual([text for _, text in problems], ["joined message above 1048576 bytes"])


class CaptureTest(unittest.TestCase):
    def write_capture(self, payloads, linktype=228):
        handle, path = tempfile.mkstemp(suffix=".pcap")
        with os.fdopen(handle, "wb") as f:
            f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, linktype))
            for n, payload in enumerate(payloads):
                udp = struct.pack(">HHHH", 2302, 2304, 8 + len(payload), 0) + payload
                ip = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), n, 0, 64, 17, 0,
                                 bytes([127, 0, 0, 1]), bytes([127, 0, 0, 1])) + udp
                f.write(struct.pack("<IIII", n, 0, len(ip), len(ip)) + ip)
        self.addCleanup(os.remove, path)
        return path

    def test_reports_bad_checksums_and_rule_breaks(self):
        s = net_checker.Scrambler()
        good = s.seal(datagram(flags=0x8000, serial=1, body=b"abc"))
        broken_rule = s.seal(datagram(flags=0x0010, serial=2))
        damaged = bytearray(good)
        damaged[-1] ^= 1
        path = self.write_capture([good, b"not ours", broken_rule, bytes(damaged)])
        report = net_checker.Report()
        net_checker.check_capture(path, s, report)
        self.assertEqual(report.datagrams, 3)
        self.assertEqual(report.foreign, 1)
        self.assertEqual(report.bad_checksums, 1)
        self.assertEqual(len(report.violations), 2)
        self.assertTrue(report.failed())
        self.assertEqual(net_checker.main([path]), 1)

        clean = self.write_capture([good])
        self.assertEqual(net_checker.main([clean]), 0)

    def test_frames_are_decoded_from_a_capture(self):
        s = net_checker.Scrambler()
        aggregate = b"\x03" + struct.pack("<i", 7) + b"\x02" + chat(5) + chat(6) + TRAILER
        path = self.write_capture([s.seal(datagram(flags=0x8000, serial=1, body=chat() + TRAILER)),
                                   s.seal(datagram(flags=0x8000, serial=2, body=aggregate))])
        report = net_checker.Report()
        net_checker.check_capture(path, s, report, frames=True)
        self.assertEqual(report.violations, [])
        self.assertEqual(len(report.frames), 2)
        self.assertTrue(report.frames[0].endswith("serial 1: type 15, time 1000, 7 body bytes"))
        self.assertTrue(report.frames[1].endswith("serial 2: aggregate, time 7, 2 messages, first type 15"))
        self.assertEqual(net_checker.main(["--frames", path]), 0)
        # A frame that breaks a rule fails the run.
        bad = self.write_capture([s.seal(datagram(flags=0x8000, serial=1, body=b"\x70" + bytes(28)))])
        self.assertEqual(net_checker.main(["--frames", bad]), 1)


if __name__ == "__main__":
    unittest.main()
