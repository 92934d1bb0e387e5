#!/usr/bin/env python3
"""Checks binarized model files ("ODOL", versions 28 to 53) by walking them
field by field, independently of the server's reader: the level count, the
level offsets, every level body to its end, face indices against the vertex
count, sections covering the face data in order, selection indices, and the
summaries of levels read on demand against their bodies.

Usage: odol_check.py FILE...   (exit 0 when every file passes)
"""

import struct
import sys

MAX_LEVELS = 32
MIN_COMPRESSED = 1024


class Bad(Exception):
    pass


def lzss_decode(data, at, size):
    """The banks' LZSS block of size bytes at data[at:]; returns (bytes, end)."""
    out = bytearray()
    ring = 4096
    flags = 0
    total = 0
    while len(out) < size:
        flags >>= 1
        if (flags & 0x100) == 0:
            if at >= len(data):
                raise Bad("LZSS block runs past the end")
            flags = data[at] | 0xFF00
            at += 1
        if flags & 1:
            if at >= len(data):
                raise Bad("LZSS block runs past the end")
            out.append(data[at])
            at += 1
        else:
            if at + 2 > len(data):
                raise Bad("LZSS block runs past the end")
            b1, b2 = data[at], data[at + 1]
            at += 2
            distance = b1 | ((b2 & 0xF0) << 4)
            count = (b2 & 0x0F) + 3
            if count > size - len(out):
                raise Bad("LZSS reference past the block")
            back = distance if distance else ring
            for _ in range(count):
                position = len(out) - back
                out.append(out[position] if position >= 0 else 0x20)
    if at + 4 > len(data):
        raise Bad("LZSS checksum missing")
    (checksum,) = struct.unpack_from("<I", data, at)
    if checksum != sum(out) & 0xFFFFFFFF:
        raise Bad("LZSS checksum differs")
    return bytes(out), at + 4


def lzo1x_decode(data, at, size):
    """An LZO1X block decoding to size bytes at data[at:]; returns (bytes, end)."""
    out = bytearray()

    def byte():
        nonlocal at
        if at >= len(data):
            raise Bad("LZO block runs past the end")
        value = data[at]
        at += 1
        return value

    def literals(n):
        nonlocal at
        if at + n > len(data):
            raise Bad("LZO block runs past the end")
        out.extend(data[at:at + n])
        at += n

    def copy(distance, n):
        if distance > len(out) or distance <= 0:
            raise Bad("LZO reference before the block")
        for _ in range(n):
            out.append(out[-distance])

    def extended(t, base):
        while True:
            b = byte()
            if b:
                return t + base + b
            t += 255

    t = byte()
    state = "loop"
    if t > 17:
        literals(t - 17)
        state = "first_match" if t - 17 < 4 else "after_literals"
        t = byte()
    while True:
        if state == "loop":
            if t < 16:
                if t == 0:
                    t = extended(0, 15)
                literals(t + 3)
                t = byte()
                state = "after_literals"
                continue
            state = "match"
        if state == "after_literals":
            if t < 16:
                distance = 1 + 0x0800 + (t >> 2) + (byte() << 2)
                copy(distance, 3)
                state = "match_done"
            else:
                state = "match"
        if state == "first_match":
            if t < 16:
                distance = 1 + (t >> 2) + (byte() << 2)
                copy(distance, 2)
                state = "match_done"
            else:
                state = "match"
        if state == "match":
            if t >= 64:
                distance = 1 + ((t >> 2) & 7) + (byte() << 3)
                copy(distance, (t >> 5) + 1)
            elif t >= 32:
                t &= 31
                if t == 0:
                    t = extended(0, 31)
                low = byte()
                high = byte()
                copy(1 + (low >> 2) + (high << 6), t + 2)
            elif t >= 16:
                distance = (t & 8) << 11
                t &= 7
                if t == 0:
                    t = extended(0, 7)
                low = byte()
                high = byte()
                distance += (low >> 2) + (high << 6)
                if distance == 0:
                    break
                copy(distance + 0x4000, t + 2)
            else:
                distance = 1 + (t >> 2) + (byte() << 2)
                copy(distance, 2)
            state = "match_done"
        if state == "match_done":
            # The low two bits of the match's last byte count the literals
            # that follow it.
            tail = data[at - 2] & 3
            if tail == 0:
                t = byte()
                state = "loop"
                continue
            literals(tail)
            t = byte()
            state = "first_match"
    if len(out) != size:
        raise Bad("LZO block decodes to %d bytes, not %d" % (len(out), size))
    return bytes(out), at


class Reader:
    def __init__(self, data, at, end, version):
        self.data = data
        self.at = at
        self.end = end
        self.version = version

    def take(self, n):
        if n < 0 or self.at + n > self.end:
            raise Bad("field at %d runs past %d" % (self.at, self.end))
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i16(self):
        return struct.unpack("<h", self.take(2))[0]

    def u8(self):
        return self.take(1)[0]

    def f32(self):
        return struct.unpack("<f", self.take(4))[0]

    def text(self):
        end = self.data.find(b"\0", self.at, self.end)
        if end < 0:
            raise Bad("text at %d is not ended" % self.at)
        value = self.data[self.at:end]
        self.at = end + 1
        return value.decode("latin-1")

    def count(self, what, limit=65535):
        n = self.i32()
        if n < 0 or n > limit:
            raise Bad("%s: count %d" % (what, n))
        return n

    def block(self, n, size, compressed=True):
        length = n * size
        if compressed and length >= MIN_COMPRESSED:
            decode = lzo1x_decode if self.version >= 44 else lzss_decode
            out, self.at = decode(self.data, self.at, length)
            if self.at > self.end:
                raise Bad("compressed block runs past %d" % self.end)
            return out
        return self.take(length)

    def counted(self, size, what, compressed=True):
        n = self.count(what)
        return n, self.block(n, size, compressed)

    def condensed(self, size, what):
        n = self.count(what)
        flag = self.u8()
        if flag == 1:
            self.take(size)
            return n
        if flag != 0:
            raise Bad("%s: condensed flag %d" % (what, flag))
        self.block(n, size)
        return n

    def ints(self, what):
        n = self.count(what)
        return [self.i32() for _ in range(n)]


def material_record(r):
    version = r.i32()
    if version > 13 or version == 8:
        raise Bad("material record version %d" % version)
    r.take(5 * 16)
    if version >= 12:
        r.take(16)
    if version >= 13:
        r.take(16)
    r.take(16 + 4 + 4 * 4)
    if version == 3:
        r.u8()
    if version >= 6:
        r.text()
    if version >= 4:
        words = r.i32()
        if words < 0 or words > 1:
            raise Bad("material flag words %d" % words)
        r.take(4 * words)
    stages = r.i32() if version >= 7 else 4
    transforms = (r.i32() if version >= 8 else stages) if version >= 7 else 4
    if not (0 <= stages <= 15 and 0 <= transforms <= 8):
        raise Bad("material stages %d, transforms %d" % (stages, transforms))
    first = 1 if version < 2 else 0

    def stage():
        if version >= 5:
            r.i32()
        r.text()
        if version >= 8:
            r.i32()
        if version >= 11:
            r.u8()

    if version >= 8:
        for _ in range(first, stages):
            stage()
        for _ in range(first, transforms):
            r.take(4 + 48)
    else:
        for _ in range(first, stages):
            r.take(4 + 48)
            stage()
    if version >= 10:
        stage()


def skeleton_block(r, version):
    if version >= 23:
        r.u8()
    for _ in range(r.count("bones")):
        r.text()
        r.text()
    if version >= 41:
        r.text()


def animation_block(r, levels, version):
    kinds = []
    for _ in range(r.count("animations")):
        kind = r.i32()
        if not 0 <= kind <= 9:
            raise Bad("animation kind %d" % kind)
        kinds.append(kind)
        r.text()
        r.text()
        r.take(20)
        r.take(8 if kind <= 7 else (24 + 8 if kind == 8 else 4))
    for _ in range(r.count("animation lists")):
        for _ in range(r.count("animation lists")):
            r.ints("animation list")
    for _ in range(levels):
        for kind in kinds:
            if version < 32:
                r.i32()
            selection = r.i32()
            if kind <= 7 and selection >= 0:
                r.take(24)


def header(r, version):
    r.take(4 * 6 + 12 + 4 * 3)      # special .. view density
    r.take(24)                       # minMax
    if version >= 52:
        r.take(24)
    r.take(36 + 36 + 4)              # centres, inverse inertia, four flags
    if version >= 53:
        r.take(5)
    if version >= 42:
        r.take(16)
    if version >= 43:
        r.take(8)
    if version >= 33:
        r.u8()
    if version >= 37:
        r.take(5)
    if version >= 48:
        r.f32()
    r.u8()
    if r.text():
        skeleton_block(r, version)
    r.u8()
    r.counted(4, "point masses")
    r.take(16 + 12)
    r.i32()
    if version >= 38:
        r.u8()
    r.text()
    r.text()
    r.u8()
    if version >= 31:
        for _ in range(r.count("names")):
            r.text()


def uv_set(r):
    r.take(16)
    return r.condensed(4, "texture coordinates")


def level_body(r, version, problems, where):
    body = {}
    proxies = []
    for _ in range(r.count("proxies")):
        r.text()
        r.take(48)
        r.i32()
        selection = r.i32()
        r.i32()
        section = r.i32() if version >= 40 else -1
        proxies.append((selection, section))
    r.ints("bone map")
    for _ in range(r.count("skeleton map")):
        r.ints("skeleton map")
    if version >= 50:
        vertices = r.count("vertices")
    else:
        vertices = r.condensed(4, "clip flags")
    if version >= 51:
        r.f32()
    r.take(8 + 36 + 4)
    textures = r.count("textures")
    for _ in range(textures):
        r.text()
    materials = r.count("materials")
    for _ in range(materials):
        r.text()
        material_record(r)
    r.counted(2, "point map")
    r.counted(2, "vertex map")
    faces = r.count("faces")
    size = r.i32()
    r.take(2)
    offsets = []
    at = 0
    for face in range(faces):
        offsets.append(at)
        n = r.u8()
        for i in range(n):
            index = struct.unpack("<H", r.take(2))[0]
            if index >= vertices:
                problems.append("%s: face %d names vertex %d of %d" % (where, face, index, vertices))
        at += 2 + 2 * n
    if at != size:
        problems.append("%s: faces take %d bytes, %d stated" % (where, at, size))
    boundaries = set(offsets) | {size}
    sections = r.count("sections")
    previous = 0
    for s in range(sections):
        begin, end = r.i32(), r.i32()
        r.take(12)
        texture = r.i16()
        r.u32()
        material = r.i32()
        if not 0 <= material < materials:
            r.text()
        if version >= 36:
            values = r.count("area values", 2)
            r.take(4 * values)
        else:
            r.f32()
        if texture >= textures:
            problems.append("%s: section %d names texture %d of %d" % (where, s, texture, textures))
        if begin != previous or end < begin or begin not in boundaries or end not in boundaries:
            problems.append("%s: section %d [%d, %d) does not follow on" % (where, s, begin, end))
        previous = end
    if faces and previous != size:
        problems.append("%s: sections end at %d of %d face bytes" % (where, previous, size))
    selections = r.count("selections")
    for _ in range(selections):
        name = r.text()
        n, face_indices = r.counted(2, "selection faces")
        r.counted(1, "selection face weights")
        if version < 13:
            r.counted(4, "obsolete")
        r.u8()
        ns, section_indices = r.counted(4, "selection sections")
        n, point_indices = r.counted(2, "selection points")
        r.counted(1, "selection point weights")
        for index in struct.unpack("<%dH" % (len(face_indices) // 2), face_indices):
            if index >= faces:
                problems.append("%s: selection %s names face %d of %d" % (where, name, index, faces))
        for index in struct.unpack("<%dH" % (len(point_indices) // 2), point_indices):
            if index >= vertices:
                problems.append("%s: selection %s names point %d of %d" % (where, name, index, vertices))
        for index in struct.unpack("<%di" % ns, section_indices):
            if not 0 <= index < sections:
                problems.append("%s: selection %s names section %d of %d" % (where, name, index, sections))
    for selection, section in proxies:
        if not -1 <= selection < selections or not -1 <= section < sections:
            problems.append("%s: a proxy names selection %d, section %d" % (where, selection, section))
    for _ in range(r.count("properties")):
        r.text()
        r.text()
    for _ in range(r.count("keyframes")):
        r.f32()
        r.take(12 * r.count("keyframe points"))
    r.take(12 + 1)
    start = r.at
    length = r.i32()
    if length < 4 or start + length > r.end:
        raise Bad("%s: vertex data of %d bytes" % (where, length))
    sizes = {}
    if version >= 50:
        sizes["clip flags"] = r.condensed(4, "clip flags")
    if version >= 45:
        sizes["uv"] = uv_set(r)
        sets = r.i32()
        if not 0 <= sets <= 2:
            raise Bad("%s: %d texture coordinate sets" % (where, sets))
        for _ in range(1, sets):
            sizes["uv1"] = uv_set(r)
    else:
        sizes["uv"] = r.condensed(8, "texture coordinates")
        if version >= 35:
            sets = r.i32()
            if not 0 <= sets <= 2:
                raise Bad("%s: %d texture coordinate sets" % (where, sets))
            for _ in range(1, sets):
                sizes["uv1"] = r.condensed(8, "texture coordinates")
    sizes["positions"], _ = r.counted(12, "positions")
    if version >= 45:
        sizes["normals"] = r.condensed(4, "normals")
        tangents, _ = r.counted(8, "tangents")
    else:
        sizes["normals"] = r.condensed(12, "normals")
        tangents = r.counted(24, "tangents")[0] if version >= 29 else 0
    bones, _ = r.counted(12, "bone records")
    records, _ = r.counted(32, "vertex records")
    for name, n in sizes.items():
        if n != vertices:
            problems.append("%s: %s has %d elements for %d vertices" % (where, name, n, vertices))
    for name, n in (("tangents", tangents), ("bone records", bones), ("vertex records", records)):
        if n not in (0, vertices):
            problems.append("%s: %s has %d elements for %d vertices" % (where, name, n, vertices))
    if r.at != start + length:
        problems.append("%s: vertex data ends at %d, not %d" % (where, r.at, start + length))
    body["faces"] = faces
    body["vertices"] = vertices
    return body


def check(data):
    """The problems of one file; empty when it passes."""
    problems = []
    r = Reader(data, 0, len(data), 0)
    if r.take(4) != b"ODOL":
        return ["not a binarized model (no ODOL magic)"]
    version = r.i32()
    r.version = version
    if not 28 <= version <= 53:
        return ["version %d outside 28 to 53" % version]
    levels = r.i32()
    if not 0 <= levels <= MAX_LEVELS:
        return ["%d levels, at most %d" % (levels, MAX_LEVELS)]
    r.take(4 * levels)
    header(r, version)
    if version >= 30 and r.u8():
        animation_block(r, levels, version)
    starts = [r.u32() for _ in range(levels)]
    ends = [r.u32() for _ in range(levels)]
    permanent = [r.u8() for _ in range(levels)]
    summaries = {}
    for i in range(levels):
        if permanent[i]:
            continue
        faces = r.i32()
        r.take(12)
        if version >= 39:
            r.u8()
        vertices = None
        if version >= 51:
            vertices = r.i32()
            r.f32()
        summaries[i] = (faces, vertices)
    for i in range(levels):
        if not starts[i] <= ends[i] <= len(data):
            problems.append("level %d lies at [%d, %d) of %d bytes" % (i, starts[i], ends[i], len(data)))
    if problems:
        return problems
    spans = sorted((starts[i], ends[i]) for i in range(levels))
    for (s0, e0), (s1, e1) in zip(spans, spans[1:]):
        if s1 < e0:
            problems.append("levels at [%d, %d) and [%d, %d) overlap" % (s0, e0, s1, e1))
    for i in range(levels):
        where = "level %d" % i
        body = Reader(data, starts[i], ends[i], version)
        try:
            found = level_body(body, version, problems, where)
        except Bad as bad:
            problems.append("%s: %s" % (where, bad))
            continue
        if body.at != ends[i]:
            problems.append("%s: the body ends at %d, not at %d" % (where, body.at, ends[i]))
        if i in summaries:
            faces, vertices = summaries[i]
            if faces != found["faces"] or (vertices is not None and vertices != found["vertices"]):
                problems.append("%s: the summary says %s faces and %s vertices, the body %d and %d"
                                % (where, faces, vertices, found["faces"], found["vertices"]))
    return problems


def main(paths):
    failed = False
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        try:
            problems = check(data)
        except Bad as bad:
            problems = [str(bad)]
        if problems:
            failed = True
            for problem in problems:
                print("%s: %s" % (path, problem))
        else:
            print("%s: ok" % path)
    return 1 if failed or not paths else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
