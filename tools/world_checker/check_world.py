#!/usr/bin/env python3
"""Checks a version 24 world file ("OPRW") on its own, without the server's
reader: the file is decoded field by field (LZO blocks through liblzo2) and
then checked for what the server relies on when it loads cells on demand:

- the object and map-object offsets never decrease in quad-tree order and
  stay inside their areas, and every cell's object range is a whole number
  of 60-byte records;
- model and texture indices are in range, heights and positions finite;
- every record lies in the land cell its position names, and every typed
  placement's static id names a cell holding the object of that id.

    check_world.py <world file>

Exits 0 when the file passes, 1 with one line per fault otherwise, 2 on a
usage error.
"""

import ctypes
import ctypes.util
import math
import struct
import sys

# The magic is the number 0x5750524F, stored little-endian like every other.
MAGIC = 0x5750524F
VERSION = 24
RECORD_SIZE = 60
# Blocks shorter than this are stored raw.
MIN_COMPRESSED = 1024
INDEX_MASK = 0x7FFFFF
INDEX_STEP = 211
LZO_E_OK = 0
LZO_E_INPUT_NOT_CONSUMED = -8


class Fault(Exception):
    """A file that cannot be decoded further."""


class Lzo:
    def __init__(self):
        name = ctypes.util.find_library("lzo2") or "liblzo2.so.2"
        self.lib = ctypes.CDLL(name)
        self.decompress = self.lib.lzo1x_decompress_safe
        self.decompress.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                    ctypes.POINTER(ctypes.c_size_t), ctypes.c_void_p]
        self.decompress.restype = ctypes.c_int

    def _try(self, data, start, length, size):
        out = ctypes.create_string_buffer(size)
        produced = ctypes.c_size_t(size)
        result = self.decompress(data[start:start + length], length, out, ctypes.byref(produced), None)
        return result, out.raw[:produced.value]

    def block(self, data, start, size):
        """Decodes a block of `size` bytes at `start`: (bytes, encoded length).
        The file does not store the encoded length; it is the shortest input
        the decoder consumes whole."""
        low, high = 1, len(data) - start
        if high <= 0:
            raise Fault("compressed block at %d: end of file" % start)
        result, _ = self._try(data, start, high, size)
        if result not in (LZO_E_OK, LZO_E_INPUT_NOT_CONSUMED):
            raise Fault("compressed block at %d does not decode (lzo %d)" % (start, result))
        while low < high:
            middle = (low + high) // 2
            result, _ = self._try(data, start, middle, size)
            if result in (LZO_E_OK, LZO_E_INPUT_NOT_CONSUMED):
                high = middle
            else:
                low = middle + 1
        result, decoded = self._try(data, start, low, size)
        if result != LZO_E_OK or len(decoded) != size:
            raise Fault("compressed block at %d decodes to %d bytes, %d expected" % (start, len(decoded), size))
        return decoded, low


class Reader:
    def __init__(self, data, lzo):
        self.data = data
        self.pos = 0
        self.lzo = lzo
        # Where each quad-tree grid's leaves lie in the file: (position,
        # first leaf x, z, side in leaves) per grid name.
        self.leaves = {}

    def take(self, count, what):
        if count < 0 or self.pos + count > len(self.data):
            raise Fault("%s at %d: end of file" % (what, self.pos))
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def unpack(self, fmt, what):
        return struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt), what))

    def int32(self, what):
        return self.unpack("i", what)[0]

    def zstring(self, what):
        end = self.data.find(b"\0", self.pos)
        if end < 0:
            raise Fault("%s at %d: EOF in string" % (what, self.pos))
        text = self.data[self.pos:end]
        self.pos = end + 1
        return text.decode("latin-1")

    def compressed(self, size, what):
        if size < MIN_COMPRESSED:
            return self.take(size, what)
        decoded, length = self.lzo.block(self.data, self.pos, size)
        self.pos += length
        return decoded

    def quad_tree_grid(self, width, height, value_size, what):
        """A per-cell grid of signed values of 1, 2 or 4 bytes, as a dict
        (x, z) -> value."""
        leaf_w = width if value_size == 4 else width // 2
        leaf_h = height if value_size != 1 else height // 2
        side = 4
        while side < max(leaf_w, leaf_h):
            side *= 4
        leaves = {}
        placed = self.leaves.setdefault(what, [])

        def fill(x0, z0, size, leaf):
            placed.append((self.pos - 4, x0, z0, size))
            for z in range(z0, min(z0 + size, leaf_h)):
                for x in range(x0, min(x0 + size, leaf_w)):
                    leaves[(x, z)] = leaf

        def node(x0, z0, size, depth):
            if size < 4 or depth > 16:
                raise Fault("%s: a node below a single leaf at %d" % (what, self.pos))
            mask = self.unpack("H", what)[0]
            child = size // 4
            for i in range(16):
                cx, cz = x0 + (i % 4) * child, z0 + (i // 4) * child
                if mask & (1 << i):
                    node(cx, cz, child, depth + 1)
                else:
                    fill(cx, cz, child, self.take(4, what))

        if self.take(1, what)[0] == 0:
            fill(0, 0, side, self.take(4, what))
        else:
            node(0, 0, side, 0)
        cells = {}
        code = {1: "b", 2: "h", 4: "i"}[value_size]
        for (x, z), leaf in leaves.items():
            values = struct.unpack("<4" + code if value_size == 1 else "<2" + code if value_size == 2 else "<i", leaf)
            if value_size == 4:
                cells[(x, z)] = values[0]
            elif value_size == 2:
                cells[(2 * x, z)], cells[(2 * x + 1, z)] = values
            else:
                cells[(2 * x, 2 * z)], cells[(2 * x + 1, 2 * z)] = values[0], values[1]
                cells[(2 * x, 2 * z + 1)], cells[(2 * x + 1, 2 * z + 1)] = values[2], values[3]
        return cells


def f32(value):
    """The value rounded to single precision, as the server computes."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def water_class(height):
    if height >= -0.5:
        return 0
    if height >= -1.0:
        return 1
    if height >= -2.5:
        return 2
    return 3


SLOPE_FROM = (0.95, 0.6, 0.4, 0.25, 0.15, 0.1, 0.05)


def slope_class(slope):
    for i, start in enumerate(SLOPE_FROM):
        if slope >= f32(start):
            return 7 - i
    return 0


def terrain_flag_faults(cell_flags, heights, land, terrain, land_grid):
    """The cells whose stored water and slope classes (bits 0-1, 5-6 and
    11-13, the slope capped at 5 under a road) differ from those of their
    terrain points, computed as the server does (single precision, points
    beyond the grid read at the nearest edge)."""
    n = terrain // land
    g = f32(1.0 / f32(f32(land_grid) / n))
    diagonal = f32(1.4142135)

    def height(x, z):
        return heights[min(max(z, 0), terrain - 1) * terrain + min(max(x, 0), terrain - 1)]

    def part(p, q):
        return max(p, q, f32(f32(f32(p + q) / 2) * diagonal))

    faults = []
    for (x, z), flags in sorted(cell_flags.items(), key=lambda item: (item[0][1], item[0][0])):
        corner = [height(x * n + i, z * n + j) for j in range(n + 1) for i in range(n + 1)]
        high = water_class(max(corner))
        low = water_class(min(corner))
        slope = 0.0
        if high == 0:
            for j in range(n):
                for i in range(n):
                    h00 = height(x * n + i, z * n + j)
                    h10 = height(x * n + i + 1, z * n + j)
                    h01 = height(x * n + i, z * n + j + 1)
                    h11 = height(x * n + i + 1, z * n + j + 1)
                    a = f32(abs(f32(h10 - h00)) * g)
                    b = f32(abs(f32(h01 - h00)) * g)
                    c = f32(abs(f32(h11 - h01)) * g)
                    d = f32(abs(f32(h11 - h10)) * g)
                    slope = max(slope, part(a, b), part(c, d))
        slope_bits = slope_class(slope) if high == 0 else 0
        if flags & 0x10:
            slope_bits = min(slope_bits, 5)
        stored = (flags & 3, (flags >> 5) & 3, (flags >> 11) & 7)
        if stored != (high, low, slope_bits):
            faults.append("cell flags of land cell (%d, %d) hold water %d/%d and slope %d; the terrain gives %d/%d and %d"
                          % (x, z, stored[0], stored[1], stored[2], high, low, slope_bits))
    return faults


def quad_tree_order(width, height):
    side = 4
    while side < max(width, height):
        side *= 4
    order = []

    def square(x0, z0, size):
        if x0 >= width or z0 >= height:
            return
        if size == 1:
            order.append((x0, z0))
            return
        child = size // 4
        for i in range(16):
            square(x0 + (i % 4) * child, z0 + (i // 4) * child, child)

    square(0, 0, side)
    return order


def static_id(x, z, index):
    return (1 << 63) | (z << 43) | (x << 23) | index


def check(data, lzo, layout=None):
    """The faults of the file, one text each; decoding stops at the first
    field that cannot be decoded. A layout dict is given where the grids'
    leaves ("leaves") and the object records ("records") lie."""
    faults = []
    try:
        return _check(data, lzo, layout, faults)
    except Fault as fault:
        return faults + [str(fault)]


def _check(data, lzo, layout, faults):
    read = Reader(data, lzo)
    if layout is not None:
        layout["leaves"] = read.leaves
    if read.unpack("I", "magic")[0] != MAGIC:
        return ["not a world file (magic is not OPRW)"]
    version = read.int32("version")
    if version != VERSION:
        return ["version %d: only version %d is checked" % (version, VERSION)]
    land_x, land_z, terrain_x, terrain_z = read.unpack("4i", "grid sizes")
    land_grid = read.unpack("f", "land grid")[0]
    for name, size in (("land range", land_x), ("land range", land_z), ("terrain range", terrain_x),
                       ("terrain range", terrain_z)):
        if size <= 0 or size & (size - 1) or size > 1 << 14:
            return ["%s %d is not a power of two up to 16384" % (name, size)]
    if land_x != land_z or terrain_x != terrain_z:
        return ["grids are not square (%dx%d land, %dx%d terrain)" % (land_x, land_z, terrain_x, terrain_z)]
    if not (land_grid > 0 and math.isfinite(land_grid)):
        return ["land grid %g is not a positive size" % land_grid]
    cell_flags = read.quad_tree_grid(land_x, land_z, 2, "cell flags")
    read.quad_tree_grid(land_x, land_z, 1, "environment values")
    mounts = read.int32("mount point count")
    if mounts < 0:
        return ["negative mount point count %d" % mounts]
    read.take(12 * mounts, "mount points")
    texture_indices = read.quad_tree_grid(land_x, land_z, 2, "texture indices")
    points = terrain_x * terrain_z
    read.compressed(points, "terrain cell flags")
    read.compressed(points, "cell layers")
    heights = struct.unpack("<%df" % points, read.compressed(4 * points, "heights"))
    bad_heights = [i for i, h in enumerate(heights) if not math.isfinite(h)]
    if bad_heights:
        first = bad_heights[0]
        faults.append("%d heights are not finite, the first at terrain point (%d, %d)"
                      % (len(bad_heights), first % terrain_x, first // terrain_x))
    else:
        faults.extend(terrain_flag_faults(cell_flags, heights, land_x, terrain_x, land_grid))

    texture_count = read.int32("texture count")
    if texture_count < 0:
        return faults + ["negative texture count %d" % texture_count]
    for _ in range(texture_count):
        read.zstring("texture name")
        read.take(1, "texture byte")
    for (x, z), index in sorted(texture_indices.items(), key=lambda item: (item[0][1], item[0][0])):
        if x < land_x and z < land_z and not 0 <= index < texture_count:
            faults.append("land cell (%d, %d): texture index %d outside the %d textures" % (x, z, index, texture_count))
    model_count = read.int32("model count")
    if model_count < 0:
        return faults + ["negative model count %d" % model_count]
    models = [read.zstring("model name") for _ in range(model_count)]
    placement_count = read.int32("typed placement count")
    if placement_count < 0:
        return faults + ["negative typed placement count %d" % placement_count]
    placements = []
    for _ in range(placement_count):
        class_name = read.zstring("typed placement class")
        model = read.zstring("typed placement model")
        position = read.unpack("3f", "typed placement position")
        object_id = read.unpack("q", "typed placement id")[0]
        placements.append((class_name, model, position, object_id))

    object_offsets = read.quad_tree_grid(land_x, land_z, 4, "object offsets")
    objects_end = read.int32("objects end")
    map_offsets = read.quad_tree_grid(land_x, land_z, 4, "map-object offsets")
    map_size = read.int32("map-object size")
    read.compressed(land_x * land_z, "cell flags for preloading")
    read.compressed(points, "unread terrain grid")
    read.int32("highest file id")
    road_size = read.int32("road block size")
    if road_size < 0:
        return faults + ["negative road block size %d" % road_size]
    records_start = read.pos + road_size
    if layout is not None:
        layout["records"] = records_start
    if objects_end < 0 or map_size < 0:
        return faults + ["negative objects end %d or map-object size %d" % (objects_end, map_size)]
    area_end = records_start + objects_end + map_size
    if area_end != len(data):
        faults.append("the object and map-object areas end at %d, the file at %d" % (area_end, len(data)))
        if area_end > len(data):
            return faults

    order = quad_tree_order(land_x, land_z)
    for name, offsets, end in (("object", object_offsets, objects_end), ("map-object", map_offsets, map_size)):
        previous = 0
        for x, z in order:
            start = offsets[(x, z)]
            if start < previous:
                faults.append("%s offset of cell (%d, %d) is %d, below the previous cell's %d"
                              % (name, x, z, start, previous))
            if not 0 <= start <= end:
                faults.append("%s offset of cell (%d, %d) is %d, outside [0, %d]" % (name, x, z, start, end))
            previous = max(previous, start)

    # The static ids the loader gives a cell's objects, in record order.
    ids = {}
    for i, (x, z) in enumerate(order):
        start = object_offsets[(x, z)]
        end = object_offsets[order[i + 1]] if i + 1 < len(order) else objects_end
        if not 0 <= start <= end <= objects_end:
            continue
        if (end - start) % RECORD_SIZE:
            faults.append("cell (%d, %d): object range of %d bytes is not a whole number of %d-byte records"
                          % (x, z, end - start, RECORD_SIZE))
            continue
        used = set()
        for at in range(records_start + start, records_start + end, RECORD_SIZE):
            fields = struct.unpack_from("<ii12fi", data, at)
            file_id, model_index, position = fields[0], fields[1], fields[11:14]
            where = "cell (%d, %d): object %d" % (x, z, file_id)
            if file_id < 0:
                faults.append("%s: negative file id" % where)
                continue
            if not 0 <= model_index < model_count:
                faults.append("%s: model index %d outside the %d models" % (where, model_index, model_count))
            if not all(math.isfinite(value) for value in fields[2:14]):
                faults.append("%s: transform is not finite" % where)
                continue
            cell = tuple(min(max(int(math.floor(value / land_grid)), 0), land_x - 1)
                         for value in (position[0], position[2]))
            if cell != (x, z):
                faults.append("%s at (%g, %g) lies in cell (%d, %d)" % (where, position[0], position[2], *cell))
            index = file_id & INDEX_MASK
            while index in used:
                index = (index + INDEX_STEP) & INDEX_MASK
            used.add(index)
            ids[static_id(x, z, index)] = models[model_index] if 0 <= model_index < model_count else ""

    for class_name, model, position, object_id in placements:
        unsigned = object_id & ((1 << 64) - 1)
        x, z, index = (unsigned >> 23) & 0xFFFFF, (unsigned >> 43) & 0xFFFFF, unsigned & INDEX_MASK
        where = "typed placement %s (%s)" % (class_name, model)
        if object_id >= 0:
            faults.append("%s: id %d is not static" % (where, object_id))
        elif unsigned not in ids:
            faults.append("%s: id Obj-%d,%d:%d names no object of cell (%d, %d)" % (where, x, z, index, x, z))
        elif ids[unsigned].lower() != model.lower():
            faults.append("%s: id Obj-%d,%d:%d names an object of %s" % (where, x, z, index, ids[unsigned]))
    return faults


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: check_world.py <world file>\n")
        return 2
    path = argv[1]
    try:
        with open(path, "rb") as stream:
            data = stream.read()
    except OSError as error:
        sys.stderr.write("check_world: %s: %s\n" % (path, error.strerror))
        return 1
    faults = check(data, Lzo())
    for fault in faults:
        sys.stderr.write("check_world: %s: %s\n" % (path, fault))
    if faults:
        return 1
    print("check_world: %s: passes" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
