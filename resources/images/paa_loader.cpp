/*
 * Reads PAA textures: a type tag, named sections, a palette that is skipped, then levels that each
 * have their own header. ParsePaa collects the level positions and sizes without decoding; the
 * handler's Open uses it to describe the file, and Load runs it again from the start before it
 * picks levels. ReadPaaLevel then returns to a level's header and decodes into the target's memory
 * through the LZSS decoder or the block reader. Both check that the rows fit the locked level
 * before they write.
 */
#include "resources/images/paa_loader.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "resources/images/dds_header.h"
#include "resources/images/image_stream.h"

namespace zrn {
namespace {

constexpr uint32_t kPaaMaxLevels = 16;
constexpr uint32_t kPaaMaxSide = 4096;
constexpr uint32_t kPaaLzoWidthBit = 0x8000;
constexpr uint32_t kPaaAverageColour = FourCC('C', 'G', 'V', 'A');
constexpr uint32_t kPaaFlags = FourCC('G', 'A', 'L', 'F');
constexpr uint32_t kPaaMaximumColour = FourCC('C', 'X', 'A', 'M');
constexpr uint32_t kPaaOffsets = FourCC('S', 'F', 'F', 'O');
constexpr uint32_t kPaaMaxPalette = 256;
constexpr uint32_t kLzssWindow = 4096;
// 4096 less 18, the longest run one reference can copy.
constexpr uint32_t kLzssFirstWrite = 4078;

// How a level reaches the target: LZSS texels copied as 16 bits, LZSS 4-4-4-4 texels widened to 32
// bits, or compressed blocks stored raw or LZO-packed.
enum class PaaTexels { Lzss16, Lzss4444, Dxt };

struct PaaType {
  uint32_t tag;
  uint32_t format;
  uint32_t bits;
  PaaTexels texels;
};

// Several tags may share a format. The bits describe the file's texels: 0x4444 says 16 although
// its decoded texels take 32.
constexpr PaaType kPaaTypes[] = {
    {0x1555, 86, 16, PaaTexels::Lzss16}, {0x4444, 87, 16, PaaTexels::Lzss4444},
    {0x8080, 49, 16, PaaTexels::Lzss16}, {0xFF01, 71, 16, PaaTexels::Dxt},
    {0xFF02, 74, 32, PaaTexels::Dxt},    {0xFF03, 74, 32, PaaTexels::Dxt},
    {0xFF04, 77, 32, PaaTexels::Dxt},    {0xFF05, 77, 32, PaaTexels::Dxt},
};

struct PaaLevel {
  uint64_t position = 0;  // of the level's header
  uint32_t width = 0;
  uint32_t height = 0;
  bool lzo = false;
};

struct PaaFile {
  const PaaType* type = nullptr;
  PaaLevel levels[kPaaMaxLevels];
  uint32_t levelCount = 0;
  bool anyLzo = false;
};

// A level header: the width and height (or the two pairs of the
// (1234, 8765) form), the LZO bit and the 3-byte data size.
struct PaaLevelHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  bool lzo = false;
  bool end = false;
  uint32_t size = 0;
};

bool ReadLevelHeader(CInputStream& stream, PaaLevelHeader& header) {
  uint32_t width = 0;
  uint32_t height = 0;
  if (!ReadImageU16(stream, width) || !ReadImageU16(stream, height)) return false;
  header = PaaLevelHeader{};
  // This pair is a mark, not a size: the real sides follow it, and the data is LZO-packed.
  if (width == 1234 && height == 8765) {
    if (!ReadImageU16(stream, width) || !ReadImageU16(stream, height)) return false;
    header.lzo = true;
  }
  // The end mark has no data size after it, so nothing more may be read.
  if (width == 0 && height == 0) {
    header.end = true;
    return true;
  }
  if ((width & kPaaLzoWidthBit) != 0) header.lzo = true;
  // The top bit of the width is the LZO flag: 0x8200 means a packed level 512 wide.
  header.width = width & ~kPaaLzoWidthBit;
  header.height = height;
  return ReadImageU24(stream, header.size);
}

// Raw levels are 2 to 4096 a side; LZO-packed ones are checked against
// their data when loaded, but never past 4096 or at 0.
bool ValidLevelSides(const PaaLevelHeader& header) {
  const uint32_t least = header.lzo ? 1 : 2;
  return header.width >= least && header.width <= kPaaMaxSide && header.height >= least &&
         header.height <= kPaaMaxSide;
}

bool ParseSections(CInputStream& stream, uint32_t offsets[kPaaMaxLevels]) {
  return WalkPaaSections(stream, UINT32_MAX, [&stream, offsets](uint32_t name, uint32_t length) {
    uint32_t value = 0;
    switch (name) {
      case kPaaAverageColour:
      case kPaaFlags:
      case kPaaMaximumColour:
        // Read and checked, not passed on.
        return length == 4 && ReadImageU32(stream, value);
      case kPaaOffsets:
        // Takes at most 16 offsets however long the section claims to be; entries the file leaves
        // out stay 0.
        for (uint32_t i = 0; i < length / 4 && i < kPaaMaxLevels; ++i) {
          if (!ReadImageU32(stream, value)) return false;
          offsets[i] = value;
        }
        return true;
      default:
        return true;
    }
  });
}

// Expects the stream at the file's start and does not restore it on failure. A file whose first
// level header is the end mark still parses, with a level count of 0.
bool ParsePaa(CInputStream& stream, PaaFile& file) {
  file = PaaFile{};
  uint32_t tag = 0;
  if (!ReadImageU16(stream, tag)) return false;
  for (const PaaType& type : kPaaTypes) {
    if (type.tag == tag) file.type = &type;
  }
  if (file.type == nullptr) return false;
  uint32_t offsets[kPaaMaxLevels] = {};
  if (!ParseSections(stream, offsets)) return false;
  uint32_t paletteCount = 0;
  if (!ReadImageU16(stream, paletteCount) || paletteCount > kPaaMaxPalette) return false;
  // Palette entries take 3 bytes, so a full palette of 256 skips 768.
  if (stream.Skip(paletteCount * 3) != paletteCount * 3) return false;
  // The table counts only if its first offset is positive as a signed value. Even then the first
  // level is read where the palette ends, and offsets place the later ones.
  const bool offsetTable = static_cast<int32_t>(offsets[0]) > 0;
  for (uint32_t i = 0; i < kPaaMaxLevels; ++i) {
    if (i > 0 && offsetTable) {
      // A zero or negative offset ends the list of levels.
      if (static_cast<int32_t>(offsets[i]) <= 0) break;
      stream.Seek(offsets[i]);
    }
    PaaLevel& level = file.levels[i];
    level.position = stream.Tell();
    PaaLevelHeader header;
    if (!ReadLevelHeader(stream, header)) return false;
    if (header.end) break;
    if (!ValidLevelSides(header)) return false;
    level.width = header.width;
    level.height = header.height;
    if (i > 0 && offsetTable) {
      // With a table the sides come from the first level: 256 by 64 gives 32 by 8 at level 3.
      // ReadPaaLevel later refuses a level whose own header disagrees.
      level.width = std::max<uint32_t>(file.levels[0].width >> i, 1);
      level.height = std::max<uint32_t>(file.levels[0].height >> i, 1);
    }
    level.lzo = header.lzo;
    file.anyLzo = file.anyLzo || header.lzo;
    // Proves the data is all there and, without a table, brings the stream to the next header.
    if (stream.Skip(header.size) != header.size) return false;
    ++file.levelCount;
  }
  return true;
}

// 4-4-4-4 texels widened to 8 bits a channel.
uint32_t Widen4444(uint32_t texel) {
  const uint32_t a = texel >> 12, r = (texel >> 8) & 15, g = (texel >> 4) & 15, b = texel & 15;
  // Times 17 repeats the 4 bits, so 0 stays 0 and 15 becomes 255: 0xF80F widens to 0xFF8800FF.
  return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
}

// Whether rows of rowBytes, pitch apart, fit in the lock's level.
bool RowsFit(const ImageLock& lock, uint64_t rows, uint64_t rowBytes) {
  if (rows == 0) return true;
  // The last row needs only its own bytes, not a full pitch: 4 rows of 8 bytes at pitch 16 need 56
  // bytes, not 64.
  return rowBytes <= lock.pitch && (rows - 1) * lock.pitch + rowBytes <= lock.levelBytes;
}

int32_t ReadDxtLevel(CInputStream& stream, const PaaFile& file, const PaaLevel& level, uint32_t size,
                     const ImageLock& lock) {
  // A height below 4 would give zero block rows and a division by zero below.
  if (level.width < 4 || level.height < 4) return kImageDamaged;
  const uint64_t blockRows = level.height / 4;
  uint64_t bytes = uint64_t{level.width} * level.height;
  // A 4 by 4 block takes 16 bytes, one a texel, except in format 71, where it takes 8. A 64 by 64
  // level has 16 block rows of 256 bytes, or of 128 in format 71.
  if (file.type->format == 71) bytes /= 2;
  const uint64_t blockRowBytes = bytes / blockRows;
  if (!RowsFit(lock, blockRows, blockRowBytes)) return kImageDamaged;
  const bool straight = lock.pitch == blockRowBytes;
  if (!level.lzo) {
    if (straight) return stream.Read(lock.data, bytes) == bytes ? kImageOk : kImageDamaged;
    for (uint64_t row = 0; row < blockRows; ++row) {
      if (stream.Read(lock.data + row * lock.pitch, blockRowBytes) != blockRowBytes) return kImageDamaged;
    }
    return kImageOk;
  }
  // The packed size comes from the file, so it is held against what the stream has left before
  // memory is allocated for it.
  if (lzo_init() != LZO_E_OK || size > stream.Remaining()) return kImageDamaged;
  std::vector<unsigned char> packed(size);
  if (stream.Read(packed.data(), size) != size) return kImageDamaged;
  std::vector<unsigned char> unpacked;
  unsigned char* to = lock.data;
  // LZO writes one unbroken run of bytes, so a target with padded rows needs a buffer in between.
  if (!straight) {
    unpacked.resize(bytes);
    to = unpacked.data();
  }
  // Goes in as the room available and comes back as the bytes written; a block that unpacks to
  // fewer is damaged too.
  lzo_uint length = bytes;
  if (lzo1x_decompress_safe(packed.data(), size, to, &length, nullptr) != LZO_E_OK || length != bytes) {
    return kImageDamaged;
  }
  if (!straight) {
    for (uint64_t row = 0; row < blockRows; ++row) {
      std::memcpy(lock.data + row * lock.pitch, unpacked.data() + row * blockRowBytes, blockRowBytes);
    }
  }
  return kImageOk;
}

int32_t ReadPaaLevel(CInputStream& stream, const PaaFile& file, const PaaLevel& level, const ImageLock& lock) {
  // The level's position is that of its header, which is read again here for the data size and to
  // confirm the sides found by ParsePaa.
  stream.Seek(level.position);
  PaaLevelHeader header;
  if (!ReadLevelHeader(stream, header) || header.end) return kImageDamaged;
  if (header.width != level.width || header.height != level.height || header.width < 1 ||
      header.width > kPaaMaxSide || header.height < 1 || header.height > kPaaMaxSide) {
    return kImageDamaged;
  }
  // Cannot overflow: the sides are at most 4096, which gives 33554432 bytes.
  const uint32_t texelBytes = level.width * level.height * 2;
  switch (file.type->texels) {
    case PaaTexels::Lzss16:
      if (!RowsFit(lock, level.height, uint64_t{level.width} * 2)) return kImageDamaged;
      return DecodePaaLzss(stream, lock.data, texelBytes, level.width * 2, lock.pitch);
    case PaaTexels::Lzss4444: {
      if (!RowsFit(lock, level.height, uint64_t{level.width} * 4)) return kImageDamaged;
      // Decoded without row padding first, because each 2-byte texel grows to 4 bytes in the
      // target.
      std::vector<unsigned char> texels(texelBytes);
      if (DecodePaaLzss(stream, texels.data(), texelBytes, level.width * 2, level.width * 2) != kImageOk) {
        return kImageDamaged;
      }
      for (uint32_t y = 0; y < level.height; ++y) {
        unsigned char* const row = lock.data + uint64_t{y} * lock.pitch;
        for (uint32_t x = 0; x < level.width; ++x) {
          const unsigned char* const texel = texels.data() + (uint64_t{y} * level.width + x) * 2;
          const uint32_t wide = Widen4444(texel[0] | static_cast<uint32_t>(texel[1]) << 8);
          std::memcpy(row + uint64_t{x} * 4, &wide, 4);
        }
      }
      return kImageOk;
    }
    case PaaTexels::Dxt:
      return ReadDxtLevel(stream, file, level, header.size, lock);
  }
  return kImageDamaged;
}

}  // namespace

bool WalkPaaSections(CInputStream& stream, uint32_t maxSections,
                     const std::function<bool(uint32_t name, uint32_t length)>& visit) {
  return WalkPaaSectionsIn(stream, maxSections, visit);
}

// Decodes n bytes into rows that start pitch apart. With a palette, n counts indices and each
// writes 2 output bytes, so rowBytes measures output. The caller must make sure the output holds
// all the rows, since only the pitch is checked here. Success also needs the stored checksum to
// match.
int32_t DecodePaaLzss(CInputStream& stream, unsigned char* output, uint32_t n, uint32_t rowBytes,
                      uint32_t pitch, const uint16_t* palette16) {
  if (n == 0 || rowBytes == 0 || pitch < rowBytes) return kImageDamaged;
  // Palette entries are written whole: a row holds a whole number of them.
  if (palette16 != nullptr && rowBytes % 2 != 0) return kImageDamaged;
  unsigned char window[kLzssWindow];
  // A reference may reach back before the first decoded byte; it then copies spaces.
  std::memset(window, ' ', sizeof window);
  uint32_t position = kLzssFirstWrite;
  int32_t checksum = 0;
  uint32_t written = 0;
  uint64_t rowStart = 0;
  uint32_t inRow = 0;
  // The reader takes a signed 32-bit limit, so the stream's remaining size is capped to fit.
  const uint64_t budget = std::min<uint64_t>(stream.Remaining(), INT32_MAX);
  auto reader = std::make_unique<BufferedStreamReader>(stream, static_cast<int32_t>(budget));
  const uint32_t elementBytes = palette16 != nullptr ? 2 : 1;
  auto emit = [&](unsigned char byte) {
    if (palette16 != nullptr) {
      output[rowStart + inRow] = static_cast<unsigned char>(palette16[byte]);
      output[rowStart + inRow + 1] = static_cast<unsigned char>(palette16[byte] >> 8);
    } else {
      output[rowStart + inRow] = byte;
    }
    // The window keeps the decoded byte, not the palette colour, since references repeat bytes of
    // the packed form.
    window[position] = byte;
    position = (position + 1) & (kLzssWindow - 1);
    // Bytes are added as signed values: 0xFF counts as -1.
    checksum += static_cast<int8_t>(byte);
    ++written;
    inRow += elementBytes;
    if (inRow >= rowBytes) {
      inRow = 0;
      rowStart += pitch;
    }
  };
  while (written < n) {
    unsigned char flags = 0;
    if (!BufferedStreamReadByte(*reader, flags)) return kImageDamaged;
    // Flags are used from the lowest bit up: 1 is a literal byte, 0 a 2-byte reference. Decoding
    // may stop partway through a flag byte once n is reached.
    for (int bit = 0; bit < 8 && written < n; ++bit, flags >>= 1) {
      if ((flags & 1) != 0) {
        unsigned char literal = 0;
        if (!BufferedStreamReadByte(*reader, literal)) return kImageDamaged;
        emit(literal);
        continue;
      }
      unsigned char b1 = 0;
      unsigned char b2 = 0;
      if (!BufferedStreamReadByte(*reader, b1) || !BufferedStreamReadByte(*reader, b2)) return kImageDamaged;
      // The distance has 12 bits and the length runs from 3 to 18: bytes 0x12 and 0x31 mean 786
      // back, 4 long.
      const uint32_t distance = ((b2 & 0xF0u) << 4) | b1;
      const uint32_t length = (b2 & 0x0Fu) + 3;
      // The mask wraps around the window: position 10 less 20 gives 4086. A distance of 0 points
      // at the slot about to be overwritten, the oldest byte held.
      uint32_t from = (position - distance) & (kLzssWindow - 1);
      // Byte by byte: a reference may overlap what it produces; it never
      // writes past n.
      for (uint32_t k = 0; k < length && written < n; ++k) {
        const unsigned char byte = window[from];
        from = (from + 1) & (kLzssWindow - 1);
        emit(byte);
      }
    }
  }
  unsigned char stored[4];
  // The checksum follows the last data byte, lowest byte first.
  if (BufferedStreamRead(*reader, stored, 4) != 4) return kImageDamaged;
  const uint32_t expected = stored[0] | static_cast<uint32_t>(stored[1]) << 8 | static_cast<uint32_t>(stored[2]) << 16 |
                            static_cast<uint32_t>(stored[3]) << 24;
  // The reader may have fetched past the data: leave the stream after it.
  stream.Seek(stream.Tell() - static_cast<uint64_t>(reader->Buffered()));
  return expected == static_cast<uint32_t>(checksum) ? kImageOk : kImageDamaged;
}

int32_t PAALoaderHandler::Open(CInputStream& stream, std::unique_ptr<ImageFormatLoader>& loader, ImageInfo& info) {
  PaaFile file;
  if (!ParsePaa(stream, file)) {
    // Rewound so that a handler tried after this one sees the file from its start.
    stream.Seek(0);
    return kImageNotMine;
  }
  info = ImageInfo{};
  info.width = file.levels[0].width;
  info.height = file.levels[0].height;
  info.depth = 1;
  info.mipCount = file.levelCount;
  info.format = file.type->format;
  info.bitsPerPixel = file.type->bits;
  info.compressed = file.anyLzo ? 1 : 0;
  loader = std::make_unique<PAALoader>();
  return kImageOk;
}

int32_t PAALoader::Load(CInputStream& stream, const ImageInfo& info, uint32_t mips, uint32_t flags,
                        uint32_t maximumSize, ImageData& target) {
  // The loader carries nothing over from Open, so the file is parsed anew and its format compared
  // with the caller's info.
  stream.Seek(0);
  PaaFile file;
  if (!ParsePaa(stream, file) || file.type->format != info.format || file.levelCount == 0) return kImageDamaged;
  uint32_t first = 0;
  // Drops levels from the top while either side is too large, but keeps the last one whatever its
  // size. Square levels of 2048, 1024 and 512 with a maximum of 600 start at the third.
  while (first + 1 < file.levelCount &&
         (file.levels[first].width > maximumSize || file.levels[first].height > maximumSize)) {
    ++first;
  }
  const uint32_t used = std::min(mips, file.levelCount - first);
  if (used == 0) return kImageDamaged;
  const PaaLevel& top = file.levels[first];
  // Checked here as well as in MemoryImageData, because the target may be another kind of image
  // data.
  if (!ImageWithinLimits(top.width, top.height, 1, used, info.format, flags)) return kImageDamaged;
  if (const int32_t code = target.Create(top.width, top.height, 1, used, info.format, flags, 0); code != kImageOk) {
    return code;
  }
  // The target may hold fewer levels than were asked for; the rest are not read.
  const uint32_t levels = std::min(target.MipCount(), used);
  for (uint32_t j = 0; j < levels; ++j) {
    ImageLock lock;
    if (!target.GetLevelData(0, j, lock)) return kImageDamaged;
    const int32_t code = ReadPaaLevel(stream, file, file.levels[first + j], lock);
    // Unlocked before the code is looked at, so a damaged level does not stay locked.
    target.UnlockLevel(0, j);
    if (code != kImageOk) return kImageDamaged;
  }
  return kImageOk;
}

}  // namespace zrn
