/*
 * Turns a texture into the bytes of a DDS file. SaveTextureDDS settles the kind and opens the
 * file, WriteTextureFile copies the texture into a staging image, and WriteDDS writes the header
 * and then the levels from that image. The row that RowOf picks for the format fills the header's
 * format fields and takes part in the level sizes. The header goes out before the first level is
 * read, so a failure on a level leaves a partial file in the stream.
 */
#include "resources/textures/dds_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "resources/images/image_data.h"
#include "resources/images/texture_formats.h"
#include "resources/textures/texture_image_data.h"
#include "resources/textures/texture_rows.h"
#include "resources/textures/zrn_texture.h"
#include "src/system/streams.h"

namespace zrn {
namespace dds_writer {

// Takes four letters and the closing null. The first letter lands in the lowest byte, so
// HeaderWriter, which puts the lowest byte first, writes the letters in reading order: "DXT1" is
// 0x31545844.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t{static_cast<uint8_t>(code[0])} | uint32_t{static_cast<uint8_t>(code[1])} << 8 |
         uint32_t{static_cast<uint8_t>(code[2])} << 16 |
         uint32_t{static_cast<uint8_t>(code[3])} << 24;
}

constexpr uint32_t kDx10Code = FourCC("DX10");

constexpr uint32_t kFlagsBase = 0x21007;  // caps, height, width, pixel format, mip count
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;

enum class PitchField : uint8_t { kNone, kRowBytes, kLinearArea, kSurface };

// How one format appears in the header. pitch selects the rule for the header's pitch value and
// pitchUnit serves that rule alone; bytes goes to DDSLevelSize and does not appear in the header.
struct DdsPixelFormatRow {
  uint32_t flags;
  uint32_t code;
  uint32_t bits;
  uint32_t masks[4];
  PitchField pitch;
  uint32_t pitchUnit;  // bytes a pixel of the pitch field
  uint32_t bytes;      // the bytes a pixel the level sizes use
};

DdsPixelFormatRow RowOf(uint32_t format) {
  switch (format) {
    case 2:
      return {0x4, 116, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 16};
    case 10:
      return {0x4, 113, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 8};
    case 11:
      return {0x45, 36, 64, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, PitchField::kRowBytes, 8, 8};
    case 16:
      return {0x4, 115, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 8};
    case 34:
      return {0x4, 112, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 4};
    case 41:
      return {0x4, 114, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 4};
    case 49:
      return {0x20001, 0, 16, {0xFF, 0, 0, 0xFF00}, PitchField::kLinearArea, 2, 2};
    case 54:
      return {0x4, 111, 0, {0, 0, 0, 0}, PitchField::kNone, 0, 2};
    case 61:
      return {0x40, 0, 8, {0xFF, 0, 0, 0}, PitchField::kRowBytes, 1, 1};
    case 65:
      return {0x2, 0, 8, {0, 0, 0, 0xFF}, PitchField::kRowBytes, 1, 1};
    case 71:
      return {0x4, FourCC("DXT1"), 0, {0, 0, 0, 0}, PitchField::kSurface, 0, 0};
    case 74:
      return {0x4, FourCC("DXT3"), 0, {0, 0, 0, 0}, PitchField::kSurface, 0, 0};
    case 77:
      return {0x4, FourCC("DXT5"), 0, {0, 0, 0, 0}, PitchField::kSurface, 0, 0};
    case 85:
      return {0x41, 0, 16, {0xF800, 0x7E0, 0x1F, 0xF000}, PitchField::kRowBytes, 2, 2};
    case 87:
    // Both formats get the same row, so a classic header does not tell 91 from 87.
    case 91:
      return {0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, PitchField::kRowBytes, 4, 4};
    case 88:
      return {0x40, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}, PitchField::kRowBytes, 4, 4};
    default:
      // The block formats the classic header cannot name (80, 81, 83, 84,
      // 95, 96, 98, 99) and every other format go in the DX10 header.
      return {0x4, kDx10Code, 0, {0, 0, 0, 0}, PitchField::kSurface, 0, 0};
  }
}

class HeaderWriter {
 public:
  // Shifting makes the byte order independent of the machine: 0x21007 is written as 07 10 02 00.
  void Put(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes_.push_back(static_cast<unsigned char>(value >> shift));
  }
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
};

// Reverses the bytes of each 2-byte or 4-byte word in place; with 4-byte words 1 2 3 4 becomes 4 3
// 2 1. Formats not listed stay unchanged, even when a swap was asked for.
void SwapWords(std::vector<unsigned char>& data, uint32_t format) {
  size_t word = 0;
  switch (format) {
    case 49:
    case 71:
    case 74:
    case 77:
      word = 2;
      break;
    case 2:
    case 16:
    case 41:
    case 87:
    case 88:
      word = 4;
      break;
    default:
      return;
  }
  // A last word that is not complete is left alone, which keeps the reverse inside the data.
  for (size_t at = 0; at + word <= data.size(); at += word)
    std::reverse(data.begin() + at, data.begin() + at + word);
}

bool WriteAll(COutputStream& stream, const void* data, uint64_t size) {
  return size == 0 || stream.Write(data, size) == size;
}

}  // namespace dds_writer

int32_t WriteDDS(COutputStream& stream, ImageData& image, bool byteSwap) {
  using namespace dds_writer;
  const uint32_t faces = image.FaceCount();
  if (faces == 0 || image.Depth() >= 2) return kImageDamaged;
  const uint32_t format = image.Format();
  // Tested before anything is written, so a refused format leaves the stream untouched.
  if (TextureFormatUnitSize(format) == 0) return kImageDamaged;
  const uint32_t width = image.Width();
  const uint32_t height = image.Height();
  const uint32_t mips = image.MipCount();
  const bool cube = faces == 6;
  const bool volume = false;  // refused above
  DdsPixelFormatRow row = RowOf(format);
  // Only the DX10 header has a field for the number of faces, so an array goes there even when the
  // classic header could name its format.
  if (faces > 1 && !cube) row.code = kDx10Code;

  uint32_t flags = kFlagsBase;
  uint32_t pitch = 0;
  // Format 87 at width 256 gives 256 * 4 = 1024 for one row; format 49 at 64 by 64 gives 64 * 64 *
  // 2 = 8192 for the whole top level.
  switch (row.pitch) {
    case PitchField::kNone:
      break;
    case PitchField::kRowBytes:
      flags |= kFlagPitch;
      pitch = width * row.pitchUnit;
      break;
    case PitchField::kLinearArea:
      flags |= kFlagLinearSize;
      pitch = width * height * row.pitchUnit;
      break;
    case PitchField::kSurface:
      flags |= kFlagLinearSize;
      pitch = static_cast<uint32_t>(TextureSurfaceSize(width, height, 1, format));
      break;
  }
  if (volume) flags |= kFlagDepth;
  uint32_t caps = 0x1000;
  uint32_t caps2 = 0;
  if (cube) {
    caps |= 0x8;
    caps2 = 0xFE00;
  }
  if (mips > 1) caps |= 0x400008;

  // After the magic come 31 values of four bytes, the 124 of kDdsHeaderSize: seven up to the mip
  // count, eleven reserved, eight for the pixel format and five at the end. One more or less would
  // shift everything behind it.
  HeaderWriter header;
  header.Put(kDdsMagic);
  header.Put(kDdsHeaderSize);
  header.Put(flags);
  header.Put(height);
  header.Put(width);
  header.Put(pitch);
  header.Put(0);  // depth: volumes only
  header.Put(mips);
  for (int reserved = 0; reserved < 11; ++reserved) header.Put(0);
  // The pixel format block starts with its own size: this value, flags, code, bits and four masks
  // make 32 bytes.
  header.Put(32);
  header.Put(row.flags);
  header.Put(row.code);
  header.Put(row.bits);
  for (const uint32_t mask : row.masks) header.Put(mask);
  header.Put(caps);
  header.Put(caps2);
  header.Put(0);
  header.Put(0);
  header.Put(0);
  // Five more values, the 20 bytes of kDdsDx10HeaderSize. The test is on row.code because a reader
  // expects this part exactly when that code is in the header.
  if (row.code == kDx10Code) {
    header.Put(format);
    header.Put(faces == 1 && height == 1 ? 2 : 3);
    header.Put(cube ? 4 : 0);
    header.Put(faces);
    header.Put(0);
  }
  if (!WriteAll(stream, header.Bytes().data(), header.Bytes().size())) return kImageDamaged;

  std::vector<unsigned char> packed;
  // All mips of one face come before the next face, the order in which DDS files store them.
  for (uint32_t face = 0; face < faces; ++face) {
    uint32_t levelWidth = width;
    uint32_t levelHeight = height;
    for (uint32_t mip = 0; mip < mips; ++mip) {
      uint64_t size = DDSLevelSize(format, row.bytes, levelWidth, levelHeight, 1);
      // The formats the DDS level rule leaves out are stored as they are.
      if (size == 0) size = TextureSurfaceSize(levelWidth, levelHeight, 1, format);
      const uint32_t rowBytes = PackedRowBytes(levelWidth, format);
      const uint32_t rows = RowCount(levelHeight, format);
      ImageLock level;
      if (!image.GetLevelData(face, mip, level)) return kImageDamaged;
      // The last row needs only its own bytes, not a full pitch: with pitch 256, 200 bytes a row
      // and 4 rows, 3 * 256 + 200 = 968 bytes are enough. The packed rows must also add up to size
      // exactly, since that many bytes are written below.
      const bool readable = level.data != nullptr && level.pitch >= rowBytes &&
                            level.levelBytes >= uint64_t{level.pitch} * (rows - 1) + rowBytes &&
                            uint64_t{rowBytes} * rows == size;
      if (!readable) {
        // The lock was taken by GetLevelData, so this way out has to give it back as well.
        image.UnlockLevel(face, mip);
        return kImageDamaged;
      }
      const unsigned char* data = level.data;
      // Rows without padding are written straight from the locked level. Otherwise they are packed
      // into a buffer first, and the swap works on that copy, so the image keeps its bytes.
      if (level.pitch != rowBytes || byteSwap) {
        packed.resize(size);
        CopyRowBytes(level.data, level.pitch, packed.data(), rowBytes, rowBytes, rows);
        if (byteSwap) SwapWords(packed, format);
        data = packed.data();
      }
      const bool written = WriteAll(stream, data, size);
      // Only after the write, because data may still point into the locked level.
      image.UnlockLevel(face, mip);
      if (!written) return kImageDamaged;
      // Halves and rounds down but never below 1: a width of 10 goes 10, 5, 2, 1 and then stays at
      // 1.
      levelWidth = levelWidth > 3 ? levelWidth / 2 : 1;
      levelHeight = levelHeight > 3 ? levelHeight / 2 : 1;
    }
  }
  return kImageOk;
}

bool WriteTextureFile(COutputStream& stream, Texture& texture, int32_t kind, uint32_t format) {
  if (format == 0) format = texture.Format();
  if (TextureFormatUnitSize(texture.Format()) != TextureFormatUnitSize(format)) return false;
  const char* const name = texture.Name().Name();
  TextureImageData staging(texture.Renderer(), name != nullptr ? name : "");
  // The copy has the texture's own depth, so that it matches the texture
  // subresource for subresource.
  const uint32_t flags =
      TEXFLAG_STAGING | TEXFLAG_CPU_READ | (texture.Flags() & (TEXFLAG_CUBE | TEXFLAG_ARRAY));
  if (staging.Create(texture.Width(), texture.Height(), std::max<uint32_t>(texture.Depth(), 1),
                     texture.MipCount(), format, flags, kTextureTypeProcedural) != kImageOk)
    return false;
  {
    // Held for the copy alone; the slower writing to the stream runs after this lock is released.
    const std::lock_guard<std::recursive_mutex> device(texture.Renderer().DeviceLock());
    if (staging.GetTexture()->CopyFrom(texture) != kImageOk) return false;
  }
  switch (kind) {
    case kTextureFileDDS:
      return WriteDDS(stream, staging, false) == kImageOk;
    case kTextureFileOther:
    case kTextureFileOther3:
      return false;
    default:
      return true;
  }
}

bool SaveTextureDDS(const char* path, Texture& texture, int32_t kind) {
  if (path == nullptr) return false;
  if (kind == kTextureFileByPath) {
    std::string lower(path);
    // Lower case is for the test only, and the file is opened with the path as given. The lambda
    // takes unsigned char because std::tolower is undefined for most negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    kind = lower.find(".dds") != std::string::npos ? kTextureFileDDS : kTextureFileOther;
  }
  CFileOutputStream stream(path);
  if (!stream.IsOpen()) return false;
  return WriteTextureFile(stream, texture, kind, 0);
}

}  // namespace zrn
