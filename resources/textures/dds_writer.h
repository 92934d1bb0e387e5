#pragma once
// Saving a texture as a DirectDraw Surface file: the texture is copied
// into a CPU-readable staging copy, the header is built from its size,
// mips and format (with the DX10 header for the formats the classic one
// cannot name), and every level of every face follows, rows packed.
// Without a graphics device no staging copy can be made: the save fails.

#include <cstdint>

namespace zrn {

class COutputStream;
class ImageData;
class Texture;

// The file kinds of a texture save.
enum TextureFileKind : int32_t {
  kTextureFileByPath = 0,  // DDS when the path names one, else kind 1
  kTextureFileOther = 1,   // not written
  kTextureFileDDS = 2,
  kTextureFileOther3 = 3,  // not written
};

inline constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
inline constexpr uint32_t kDdsHeaderSize = 124;
inline constexpr uint32_t kDdsDx10HeaderSize = 20;

// Opens the file and writes the texture into it; false when the file
// cannot be opened or the write fails (the file keeps what was written).
bool SaveTextureDDS(const char* path, Texture& texture, int32_t kind);
// format 0: the texture's; another format must have the same unit size.
bool WriteTextureFile(COutputStream& stream, Texture& texture, int32_t kind, uint32_t format);
// 0, or 3 for an image without faces, a volume, a format without a size,
// a level that cannot be read or a write the stream does not take whole.
int32_t WriteDDS(COutputStream& stream, ImageData& image, bool byteSwap);

}  // namespace zrn
