#!/usr/bin/env python3
"""The world checker on a world file the world builder wrote: it passes as
written and names the fault once one field is damaged.

    check_world_test.py <world file>
"""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "world_checker"))
import check_world  # noqa: E402

WORLD_FILE = None


class CheckWorldTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(WORLD_FILE, "rb") as stream:
            cls.data = stream.read()
        cls.lzo = check_world.Lzo()
        cls.layout = {}
        cls.faults = check_world.check(cls.data, cls.lzo, cls.layout)

    def damaged(self, position, fmt, value):
        data = bytearray(self.data)
        struct.pack_into("<" + fmt, data, position, value)
        return check_world.check(bytes(data), self.lzo)

    def test_the_written_file_passes(self):
        self.assertEqual(self.faults, [])
        self.assertIn("records", self.layout)

    def test_a_moved_object_offset_is_found(self):
        # A leaf of one cell whose offset is not 0: moving it by a few bytes
        # splits the records of the cells around it.
        leaves = self.layout["leaves"]["object offsets"]
        position = next(at for at, _, _, size in leaves
                        if size == 1 and struct.unpack_from("<i", self.data, at)[0] > 0)
        offset = struct.unpack_from("<i", self.data, position)[0]
        faults = self.damaged(position, "i", offset + 4)
        self.assertTrue(any("not a whole number of 60-byte records" in fault for fault in faults), faults)

    def test_damaged_records_are_named(self):
        first = self.layout["records"]
        model_count = len({struct.unpack_from("<i", self.data, first + 60 * i + 4)[0] for i in range(9)})
        cases = [
            ("model index", first + 4, "i", 1000, "model index 1000 outside the"),
            ("position", first + 8 + 36, "f", 5.0, "lies in cell (0,"),
            ("file id", first, "i", -3, "negative file id"),
        ]
        self.assertGreater(model_count, 0)
        for name, position, fmt, value, expected in cases:
            with self.subTest(name):
                faults = self.damaged(position, fmt, value)
                self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_cell_flags_must_match_their_terrain(self):
        # One land cell of two by two terrain points at -0.6 m, steep along
        # x where it is dry.
        flat = [-0.6] * 4
        self.assertEqual(check_world.terrain_flag_faults({(0, 0): 1 | 1 << 5}, flat, 1, 2, 50), [])
        faults = check_world.terrain_flag_faults({(0, 0): 0}, flat, 1, 2, 50)
        self.assertEqual(faults, ["cell flags of land cell (0, 0) hold water 0/0 and slope 0; the terrain gives 1/1 and 0"])
        steep = [0.0, 30.0, 0.0, 30.0]
        self.assertEqual(check_world.terrain_flag_faults({(0, 0): 7 << 11}, steep, 1, 2, 50), [])
        # A road caps the slope class at 5.
        self.assertEqual(check_world.terrain_flag_faults({(0, 0): 0x10 | 5 << 11}, steep, 1, 2, 50), [])

    def test_a_cut_or_foreign_file_fails(self):
        self.assertTrue(check_world.check(self.data[:len(self.data) // 2], self.lzo))
        self.assertEqual(check_world.check(self.data[:28], self.lzo), ["cell flags at 28: end of file"])
        self.assertEqual(check_world.check(b"PK\3\4" + self.data[4:], self.lzo),
                         ["not a world file (magic is not OPRW)"])


if __name__ == "__main__":
    WORLD_FILE = sys.argv.pop(1)
    unittest.main()
