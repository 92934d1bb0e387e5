/*
 * Works out the packed bytes and the row count of a texture level, and copies such rows between
 * buffers of different pitches.
 */
#include "resources/textures/texture_rows.h"

#include <cstring>

#include "resources/images/texture_formats.h"

namespace zrn {

uint32_t PackedRowBytes(uint32_t width, uint32_t format) {
  const uint32_t unit = TextureFormatUnitSize(format);
  // A block format row 10 wide takes (10 + 3) / 4 = 3 units.
  return IsBlockTextureFormat(format) ? (width + 3) / 4 * unit : width * unit;
}

uint32_t RowCount(uint32_t height, uint32_t format) {
  return IsBlockTextureFormat(format) ? (height + 3) / 4 : height;
}

void CopyRowBytes(const unsigned char* source, uint64_t sourcePitch, unsigned char* destination,
                  uint64_t destinationPitch, uint64_t rowBytes, uint32_t rows) {
  // Without padding on either side the rows are contiguous, so one copy moves them all.
  if (sourcePitch == rowBytes && destinationPitch == rowBytes) {
    std::memcpy(destination, source, rowBytes * rows);
    return;
  }
  for (uint32_t row = 0; row < rows; ++row)
    std::memcpy(destination + row * destinationPitch, source + row * sourcePitch, rowBytes);
}

}  // namespace zrn
