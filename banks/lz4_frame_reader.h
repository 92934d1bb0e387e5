#pragma once
// Reads one sequence of LZ4 blocks from a newer-engine input stream into the
// caller's memory. The sequence is a 32-bit total decompressed size, then
// blocks of a 32-bit header (bit 31: last block; bits 0-30: compressed size)
// and the LZ4 block data. Every block but the last decodes to 65,536 bytes
// and may refer back into the output of the blocks before it.

#include <cstdint>

namespace zrn {
class CInputStream;
}

// Returns size when the sequence decodes to exactly size bytes, as its stored
// total says; -1 otherwise. Nothing is logged.
int32_t Lz4FrameReader(zrn::CInputStream& stream, void* destination, int32_t size);
