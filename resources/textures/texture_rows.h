#pragma once
// Row arithmetic of texture levels: a row of a block format is a row of
// 4x4 blocks, and a partial block counts whole.

#include <cstdint>

namespace zrn {

// Bytes of one packed row (block row) of a level width wide.
uint32_t PackedRowBytes(uint32_t width, uint32_t format);
// Rows (block rows) of a level height high.
uint32_t RowCount(uint32_t height, uint32_t format);
// Copies rows of rowBytes between two pitches.
void CopyRowBytes(const unsigned char* source, uint64_t sourcePitch, unsigned char* destination,
                  uint64_t destinationPitch, uint64_t rowBytes, uint32_t rows);

}  // namespace zrn
