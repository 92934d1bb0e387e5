/*
 * Reads the levels of a texture file. Init scans one level header, records its size and position
 * and moves the stream past its data; the Load functions later read that header again, so their
 * stream must stand at the level's start, and decode into the caller's buffer. In between,
 * SetDestFormat chooses the target format and row pitch, and DestinationBytes tells the buffer
 * size. PacLevelHeadersAhead shortens the scan by guessing where the next headers lie, and Init
 * falls back to the stream where no guess fits. Init answers 0 for a level, 1 for the end marker
 * and -1 for a refused header.
 */
#include "textures/pac_level.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "core/zrn/input_stream.h"
#include "resources/images/paa_loader.h"
#include "textures/dxt_decode.h"
#include "textures/qi_stream_input.h"

namespace {

// Set in the stored width of a level whose blocks are LZO packed: 0x8100 is a packed level 256
// wide.
constexpr int kLzoWidthBit = 0x8000;
// A stored size of exactly 1234 by 8765 is no size but an escape, after which the real width and
// height follow. Both numbers must match.
constexpr int kPaletteEscapeWidth = 1234;
constexpr int kPaletteEscapeHeight = 8765;

// Low byte first. A read past the end gives 0xFFFF, not 0, so a file cut short is not mistaken for
// the end marker, whose width and height are both 0.
int ReadU16(QIStream& stream) {
  const int low = stream.Get();
  const int high = stream.Get();
  if (low < 0 || high < 0) return 0xFFFF;
  return low | high << 8;
}

int ReadU24(QIStream& stream) {
  unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
  stream.Read(bytes, 3);
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16;
}

// A level header of size and length without the palette escape, from its
// seven bytes; false for an end marker or the escape.
[[gnu::always_inline]] inline bool ParsePlainLevelHeader(const unsigned char* b, int& w, int& h,
                                                         int& length) {
  w = b[0] | b[1] << 8;
  h = b[2] | b[3] << 8;
  if ((w == 0 && h == 0) || (w == kPaletteEscapeWidth && h == kPaletteEscapeHeight)) return false;
  length = b[4] | b[5] << 8 | b[6] << 16;
  return true;
}

// A plain level header read straight from the stream's current piece when
// all seven bytes lie there, as they mostly do in a header scan; false
// (nothing read) otherwise.
bool ReadPlainLevelHeader(QIStream& stream, int& w, int& h, int& length) {
  const PosQIStreamBuffer& piece = stream.CurrentPiece();
  const uint64_t offset = stream.ReadOffset();
  constexpr uint64_t kBytes = PacLevelHeadersAhead::kHeaderBytes;
  if (!piece.buffer || offset > piece.length || piece.length - offset < kBytes) return false;
  const auto* const b = reinterpret_cast<const unsigned char*>(piece.buffer->GetData()) + offset;
  // The stream has not moved yet, so after false Init reads the same bytes again one value at a
  // time, and that path handles the end marker and the escape.
  if (!ParsePlainLevelHeader(b, w, h, length)) return false;
  stream.SetReadOffset(offset + kBytes);
  return true;
}

// Reads n bytes into out; nothing for n of 0.
void ReadBytes(QIStream& stream, uint8_t* out, uint64_t n) {
  if (n > 0) stream.Read(out, n);
}

uint64_t RemainingBytes(const QIStream& stream) {
  const uint64_t size = stream.GetDataSize();
  return stream.Tell() < size ? size - stream.Tell() : 0;
}

bool SideInRange(int side) {
  return side >= 1 && side <= PacLevelMem::kMaxSide;
}

// Whether `rows` rows of rowBytes, stride bytes apart, lie inside dst.
bool RowsFit(std::span<const uint8_t> dst, int64_t rows, int64_t rowBytes, int64_t stride) {
  if (rows <= 0 || rowBytes <= 0) return true;
  if (stride < rowBytes) return false;
  // The last row needs only its own bytes, not a full stride: 4 rows of 8 bytes at stride 16 need
  // 3 * 16 + 8 = 56.
  return static_cast<uint64_t>((rows - 1) * stride + rowBytes) <= dst.size();
}

void Write16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

bool Is16BitFormat(int32_t format) {
  return format >= static_cast<int32_t>(PacFormat::AI88) &&
         format <= static_cast<int32_t>(PacFormat::ARGB8888);
}

// 5-bit channels widened to 8 bits as the file's makers did.
uint32_t Argb1555To8888(uint32_t v) {
  // Multiplies by about 8.23 and cuts: 31 gives 255, 16 gives 131 and 0 stays 0. The 8424 / 1024
  // used for blue is the same factor as 2106 / 256.
  const uint32_t r = ((v >> 10) & 31) * 2106 / 256;
  const uint32_t g = ((v >> 5) & 31) * 2106 / 256;
  const uint32_t b = (v & 31) * 8424 / 1024;
  return ((v & 0x8000) != 0 ? 0xFF000000u : 0u) | r << 16 | g << 8 | b;
}

// Reads L packed bytes and unpacks exactly `expected` bytes into out.
bool UnpackLzo(QIStream& stream, int packedBytes, std::vector<uint8_t>& out, size_t expected) {
  // Checked before the buffer is allocated, so a wrong length cannot ask for more memory than the
  // stream has bytes left.
  if (static_cast<uint64_t>(packedBytes) > RemainingBytes(stream)) {
    ErrF("LZO decompression failed");
    return false;
  }
  if (expected == 0) {
    ErrF("LZO decompression failed");
    return false;
  }
  std::vector<uint8_t> packed(static_cast<size_t>(packedBytes));
  ReadBytes(stream, packed.data(), packed.size());
  if (lzo_init() != LZO_E_OK) {
    ErrF("LZO initialization failed");
    return false;
  }
  out.assign(expected, 0);
  // Goes in as the room in out and comes back as the bytes produced. A shorter result counts as
  // failure, since callers use the whole level.
  lzo_uint length = expected;
  if (lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &length, nullptr) !=
          LZO_E_OK ||
      length != expected) {
    ErrF("LZO decompression failed");
    return false;
  }
  return true;
}

// A DXT level converted to a 16-bit format: its raw block bytes and the
// descriptor's size.
struct DxtLevel {
  size_t raw;
  int width;
  int height;
};
using DxtConverter = void (*)(std::span<const uint8_t>, int, int, std::span<uint8_t>);
using DxtLoader = int (*)(QIStream&, const DxtLevel&, std::span<uint8_t>);

// The level's raw blocks through the converter; -1 when the file holds
// fewer.
int LoadRawDxt(QIStream& stream, const DxtLevel& level, DxtConverter convert,
               std::span<uint8_t> dst) {
  if (level.raw > RemainingBytes(stream)) {
    ErrF("Compressed Read error");
    return -1;
  }
  std::vector<uint8_t> blocks(level.raw);
  ReadBytes(stream, blocks.data(), level.raw);
  convert(blocks, level.width, level.height, dst);
  return 0;
}

int LoadDXT1(QIStream& stream, const DxtLevel& level, std::span<uint8_t> dst) {
  return LoadRawDxt(stream, level, dxt::DecodeDXT1Image1555, dst);
}
// Serves both DXT2 and DXT3, which share one block layout and differ only in whether the colour is
// premultiplied by alpha; the next loader serves DXT4 and DXT5 in the same way.
int LoadDXT2(QIStream& stream, const DxtLevel& level, std::span<uint8_t> dst) {
  return LoadRawDxt(stream, level, dxt::DecodeDXT3Image4444, dst);
}
int LoadDXT4(QIStream& stream, const DxtLevel& level, std::span<uint8_t> dst) {
  return LoadRawDxt(stream, level, dxt::DecodeDXT5Image4444, dst);
}

// The packed bytes unpacked, then converted; a failed unpacking (reported)
// leaves dst as it was.
int LZOLoadDXT(QIStream& stream, int packedBytes, const DxtLevel& level, DxtConverter convert,
               std::span<uint8_t> dst) {
  std::vector<uint8_t> blocks;
  if (!UnpackLzo(stream, packedBytes, blocks, level.raw)) return 0;
  convert(blocks, level.width, level.height, dst);
  return 0;
}

}  // namespace

// Copy on write: a missing block is created, and a shared one is cloned so that its other holders
// keep their values. Ask again before writing once the palette has been copied, because a pointer
// from an earlier call would then write into the block both share.
uint32_t* PacPaletteEntries::Writable() {
  if (!block_) {
    block_ = std::make_shared<Block>();
  } else if (block_.use_count() > 1) {
    block_ = std::make_shared<Block>(*block_);
  }
  return block_->values;
}

// Needs width, so Init has to come first. The pitch of a block format is a quarter of a row of
// blocks: a DXT1 level 256 wide has 64 blocks of 8 bytes, 512 in all, so pitch is 128 and rows of
// blocks lie 4 * pitch apart.
void PacLevelMem::SetDestFormat(PacFormat format) {
  dstFormat = static_cast<int8_t>(format);
  const int32_t value = static_cast<int32_t>(format);
  pitch = static_cast<int16_t>(IsDxtFormat(value) ? PacLevelSize(value, width, 4) / 4
                                                  : PacLevelSize(value, width, 1));
}

size_t PacLevelMem::DestinationBytes() const {
  if (width <= 0 || height <= 0) return 0;
  if (IsDxtFormat(dstFormat)) return static_cast<size_t>(pitch) * static_cast<size_t>(height);
  if (srcFormat != dstFormat && IsDxtFormat(srcFormat))
    return PacLevelSize(dstFormat, width, height);
  if (dstFormat == static_cast<int8_t>(PacFormat::ARGB8888))
    return PacLevelSize(dstFormat, width, height);
  // The decoded rows are 2 * width bytes wide, so a smaller pitch must not shrink the buffer below
  // that.
  return static_cast<size_t>(std::max<int>(pitch, 2 * width)) * static_cast<size_t>(height);
}

int PacLevelMem::Init(QIStream& stream, PacFormat format) {
  return Init(stream, format, stream.GetDataSize());
}

int PacLevelMem::Init(QIStream& stream, PacFormat format, uint64_t fileSize,
                      PacLevelHeadersAhead* ahead) {
  srcFormat = static_cast<int8_t>(format);
  // A level whose size is already known keeps it: only the source format is set, and the stream
  // does not move.
  if (width > 0 && height > 0) return 0;
  const uint64_t at = stream.Tell();
  int w = 0;
  int h = 0;
  int length = 0;
  const uint8_t* const read = ahead != nullptr ? ahead->At(at) : nullptr;
  if (read != nullptr && ParsePlainLevelHeader(read, w, h, length)) {
    // Only block formats are read ahead, which skip the 16-bit check
    // below: the stream goes straight to the level's end.
    w &= 0x7FFF;
    if (!AcceptSize(w, h)) return -1;
    Enter(stream, at, w, h, std::min(at + PacLevelHeadersAhead::kHeaderBytes + length, fileSize));
    return 0;
  }
  if (!ReadPlainLevelHeader(stream, w, h, length)) {
    w = ReadU16(stream);
    h = ReadU16(stream);
    // The end marker has to be seen before a length is read. After an escape the second size
    // replaces the first, and the length follows it.
    if (w == 0 && h == 0) return 1;
    if (w == kPaletteEscapeWidth && h == kPaletteEscapeHeight) {
      w = ReadU16(stream);
      h = ReadU16(stream);
    }
    length = ReadU24(stream);
  }
  w &= 0x7FFF;
  if (!AcceptSize(w, h)) return -1;
  const uint64_t dataEnd = stream.Tell() + static_cast<uint64_t>(length);
  if (Is16BitFormat(static_cast<int32_t>(format)) && (stream.IsFail() || dataEnd > fileSize)) {
    // A 16-bit level's length must stay inside the file.
    ErrF("Texture init failed.");
    width = height = 0;
    return -1;
  }
  // For block formats an end beyond the file is cut to the file's size instead of being refused;
  // the missing bytes show up when the level is loaded.
  Enter(stream, at, w, h, std::min(dataEnd, fileSize));
  return 0;
}

// A refused size resets the descriptor to 0 by 0, so DestinationBytes gives 0 and a later Init
// reads a header again.
bool PacLevelMem::AcceptSize(int w, int h) {
  if (w >= 2 && w <= kMaxSide && h >= 2 && h <= kMaxSide) return true;
  ErrF("Extreme texture size (%dx%d)", w, h);
  ErrF("Texture init failed.");
  width = height = 0;
  return false;
}

void PacLevelMem::Enter(QIStream& stream, uint64_t at, int w, int h, uint64_t dataEnd) {
  start = static_cast<int32_t>(at);
  width = static_cast<int16_t>(w);
  height = static_cast<int16_t>(h);
  // dataEnd is at most the file's size, asked once by the scan.
  stream.SeekWithinData(dataEnd);
}

// Call it right after the first level was scanned, with the stream at the next header. If that
// level did not take exactly its plain block size, as when LZO packed, no guess is made; otherwise
// sizes are taken to halve each time. DXT1 at 256 by 256 takes 128 * 256 = 32768 bytes, so the
// second header lies 7 + 32768 after the first, and the third 7 + 64 * 128 = 8199 after the
// second. A wrong guess costs only its copy, as At compares positions.
void PacLevelHeadersAhead::Guess(const QIStream& stream, const PacLevelMem& first, PacFormat format,
                                 uint64_t fileSize, int levels) {
  count_ = 0;
  next_ = 0;
  if (!IsDxtFormat(static_cast<int32_t>(format)) || first.start < 0) return;
  // A level's plain blocks: a row of pixels of block data times its rows.
  const int rowShift = format == PacFormat::DXT1 ? 1 : 0;
  const auto plainBytes = [rowShift](int w, int h) { return uint64_t{(w >> rowShift) * 1u} * h; };
  uint64_t at = stream.Tell();
  if (at !=
      static_cast<uint64_t>(first.start) + kHeaderBytes + plainBytes(first.width, first.height)) {
    return;
  }
  // The scan stops after a level narrower or lower than 5.
  int w = first.width;
  int h = first.height;
  const int most = std::min(levels - 1, kMaxGuesses);
  while (count_ < most && w >= 5 && h >= 5 && at + kHeaderBytes <= fileSize) {
    wanted_[count_] =
        LoadedBytesWanted{at, kHeaderBytes, reinterpret_cast<char*>(bytes_[count_]), false};
    ++count_;
    w >>= 1;
    h >>= 1;
    at += kHeaderBytes + plainBytes(w, h);
  }
  // Sources that copy nothing may leave the runs' flags as they were.
  if (count_ > 0 && stream.CopyLoaded(std::span(wanted_, static_cast<size_t>(count_))) == 0)
    count_ = 0;
}

// The cursor only moves forward, so a position before one already passed finds nothing. The
// pointer refers to this object's own storage, which the next Guess may overwrite.
const uint8_t* PacLevelHeadersAhead::At(uint64_t position) {
  // The scan asks for its headers in the order of the file.
  while (next_ < count_ && wanted_[next_].position < position) ++next_;
  if (next_ == count_ || wanted_[next_].position != position || !wanted_[next_].copied)
    return nullptr;
  return bytes_[next_];
}

int PacLevelMem::LoadPaa(QIStream& stream, std::span<uint8_t> dst) const {
  switch (static_cast<PacFormat>(srcFormat)) {
    case PacFormat::AI88:
    case PacFormat::ARGB1555:
    case PacFormat::ARGB4444:
      return LoadPaaBin16(stream, dst);
    case PacFormat::DXT1:
    case PacFormat::DXT2:
    case PacFormat::DXT3:
    case PacFormat::DXT4:
    case PacFormat::DXT5:
      return LoadPaaDXT(stream, dst);
    default:
      ErrF("Bad texture format.");
      return -1;
  }
}

int PacLevelMem::LoadPac(QIStream& stream, std::span<uint8_t> dst,
                         const PacPalette& palette) const {
  if (srcFormat == static_cast<int8_t>(PacFormat::P8)) {
    ErrF("Obsolette P8 format");
    if (dstFormat != static_cast<int8_t>(PacFormat::RGB565) &&
        dstFormat != static_cast<int8_t>(PacFormat::ARGB1555)) {
      ErrF("Bad destination format for P8 source %d", srcFormat);
      return -1;
    }
    return LoadObsoletePalette(stream, dst, palette);
  }
  if (IsDxtFormat(srcFormat)) return LoadPaaDXT(stream, dst);
  ErrF("Bad source texture format %d", srcFormat);
  return -1;
}

// The header is read again to get past it; how much is decoded comes from the descriptor's width
// and height, which Init set.
int PacLevelMem::LoadPaaBin16(QIStream& stream, std::span<uint8_t> dst) const {
  const int w = ReadU16(stream);
  const int h = ReadU16(stream);
  if (w == 0 && h == 0) return 1;
  ReadU24(stream);
  if (!SideInRange(w)) {
    ErrF("Size out of range");
    return -1;
  }
  const int64_t pixels = int64_t{width} * height;
  if (dstFormat == static_cast<int8_t>(PacFormat::ARGB8888)) {
    std::vector<uint8_t> texels(static_cast<size_t>(std::max<int64_t>(pixels, 0) * 2));
    if (LZWDecode(stream, texels, pixels * 2, width * 2, width * 2) != 0) {
      ErrF("LZW Decode error");
      return -1;
    }
    if (srcFormat != static_cast<int8_t>(PacFormat::AI88) &&
        srcFormat != static_cast<int8_t>(PacFormat::ARGB1555)) {
      ErrF("Error: Unsupported source format");
      return 0;
    }
    if (static_cast<uint64_t>(pixels) * 4 > dst.size()) {
      ErrF("Texture load failed.");
      return -1;
    }
    for (int64_t i = 0; i < pixels; ++i) {
      // For AI88 the high byte is alpha and the low byte intensity, which the multiplication
      // copies to red, green and blue: 0xFF80 becomes 0xFF808080.
      const uint32_t v = static_cast<uint32_t>(texels[2 * i] | texels[2 * i + 1] << 8);
      const uint32_t wide = srcFormat == static_cast<int8_t>(PacFormat::AI88)
                                ? (v >> 8) << 24 | (v & 0xFF) * 0x010101u
                                : Argb1555To8888(v);
      for (int k = 0; k < 4; ++k)
        dst[static_cast<size_t>(4 * i + k)] = static_cast<uint8_t>(wide >> (8 * k));
    }
    return 0;
  }
  if (LZWDecode(stream, dst, pixels * 2, width * 2, pitch) != 0) {
    ErrF("LZW Decode error");
    return -1;
  }
  if (srcFormat == static_cast<int8_t>(PacFormat::AI88) &&
      dstFormat == static_cast<int8_t>(PacFormat::ARGB4444)) {
    // Done in place, since both formats take two bytes per pixel. The upper four bits of each part
    // remain: intensity 0x80 with alpha 0xFF becomes 0xF888.
    const size_t values = std::min<size_t>(static_cast<size_t>(pixels), dst.size() / 2);
    for (size_t i = 0; i < values; ++i) {
      const uint32_t intensity = dst[2 * i] >> 4;
      const uint32_t alpha = dst[2 * i + 1] >> 4;
      Write16(&dst[2 * i], alpha << 12 | intensity * 0x111u);
    }
  }
  return 0;
}

// When source and target formats agree the blocks are copied, unpacked first if LZO; otherwise a
// converter for the pair turns them into 16-bit pixels. The copy goes by the size in the header,
// the conversion by the descriptor's.
int PacLevelMem::LoadPaaDXT(QIStream& stream, std::span<uint8_t> dst) const {
  const int rawWidth = ReadU16(stream);
  const int h = ReadU16(stream);
  if (rawWidth == 0 && h == 0) return 1;
  const int length = ReadU24(stream);
  stream.PreRead(static_cast<uint64_t>(length));
  const int w = rawWidth & 0x7FFF;
  const bool lzo = (rawWidth & kLzoWidthBit) != 0;
  if (!SideInRange(w) || !SideInRange(h)) {
    ErrF("Size out of range");
    return -1;
  }
  const bool dxt1 = srcFormat == static_cast<int8_t>(PacFormat::DXT1);
  if (srcFormat == dstFormat) {
    const int64_t packedRow = dxt1 ? w / 2 : w;  // bytes of a row of pixels of the block data
    const int64_t expected = packedRow * h;
    // A level lower than 4 has no full row of blocks by this count and is copied in one piece,
    // which also keeps the division further down from a zero divisor.
    const int64_t blockRows = h / 4;
    if (lzo) {
      std::vector<uint8_t> unpacked;
      if (!UnpackLzo(stream, length, unpacked, static_cast<size_t>(expected))) return -1;
      if (pitch == packedRow || blockRows == 0) {
        if (unpacked.size() > dst.size()) {
          ErrF("Texture load failed.");
          return -1;
        }
        std::copy(unpacked.begin(), unpacked.end(), dst.begin());
        return 0;
      }
      // pitch counts one row of pixels, so rows of blocks lie 4 * pitch apart: with packedRow 128
      // and pitch 160, 512 bytes are written every 640.
      if (!RowsFit(dst, blockRows, 4 * packedRow, 4 * int64_t{pitch})) {
        ErrF("Texture load failed.");
        return -1;
      }
      for (int64_t row = 0; row < blockRows; ++row) {
        std::copy_n(unpacked.begin() + row * 4 * packedRow, 4 * packedRow,
                    dst.begin() + row * 4 * pitch);
      }
      return 0;
    }
    if (length != expected) {
      ErrF(dxt1 ? "Bad DXT1 mipmap size" : "Bad DXT2-5 mipmap size");
      return -1;
    }
    if (length == int64_t{pitch} * h || blockRows == 0) {
      if (static_cast<size_t>(length) > dst.size()) {
        ErrF("Texture load failed.");
        return -1;
      }
      ReadBytes(stream, dst.data(), static_cast<uint64_t>(length));
    } else {
      const int64_t rowBytes = length / blockRows;
      if (!RowsFit(dst, blockRows, rowBytes, 4 * int64_t{pitch})) {
        ErrF("Texture load failed.");
        return -1;
      }
      for (int64_t row = 0; row < blockRows; ++row) {
        ReadBytes(stream, dst.data() + row * 4 * pitch, static_cast<uint64_t>(rowBytes));
      }
    }
    // A read past the data: the stream fails (ending exactly at the end
    // of the file is a whole level).
    if (stream.IsFail()) {
      ErrF("Compressed Read error");
      return -1;
    }
    return 0;
  }
  // Both are set together: convert takes data already unpacked from LZO, while load reads plain
  // blocks from the stream itself. A null convert marks a pair without a converter.
  DxtConverter convert = nullptr;
  DxtLoader load = nullptr;
  if (dxt1 && dstFormat == static_cast<int8_t>(PacFormat::ARGB1555)) {
    convert = dxt::DecodeDXT1Image1555;
    load = LoadDXT1;
  } else if ((srcFormat == static_cast<int8_t>(PacFormat::DXT2) ||
              srcFormat == static_cast<int8_t>(PacFormat::DXT3)) &&
             dstFormat == static_cast<int8_t>(PacFormat::ARGB4444)) {
    convert = dxt::DecodeDXT3Image4444;
    load = LoadDXT2;
  } else if ((srcFormat == static_cast<int8_t>(PacFormat::DXT4) ||
              srcFormat == static_cast<int8_t>(PacFormat::DXT5)) &&
             dstFormat == static_cast<int8_t>(PacFormat::ARGB4444)) {
    convert = dxt::DecodeDXT5Image4444;
    load = LoadDXT4;
  }
  if (convert == nullptr) {
    ErrF("Conversion %s to %s not supported", PacFormatShortName(srcFormat),
         PacFormatShortName(dstFormat));
    return 0;
  }
  const DxtLevel level{PacLevelSize(srcFormat, width, height), width, height};
  return lzo ? LZOLoadDXT(stream, length, level, convert, dst) : load(stream, level, dst);
}

int PacLevelMem::LoadObsoletePalette(QIStream& stream, std::span<uint8_t> dst,
                                     const PacPalette& palette) const {
  LstF("Obsolete palette format texture");
  uint16_t palette16[256] = {};
  const bool to1555 = dstFormat == static_cast<int8_t>(PacFormat::ARGB1555);
  for (int i = 0; i < std::clamp(palette.count, 0, 256); ++i) {
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, keeping the top
    // bits of each: 0xFF8040 gives 0xFE08 as ARGB1555, 0x7E08 if it is the transparent entry, and
    // 0xFC08 as RGB565.
    const uint32_t e = palette.entries[i];
    palette16[i] = static_cast<uint16_t>(
        to1555 ? ((e >> 19) & 31) << 10 | ((e >> 11) & 31) << 5 | ((e >> 3) & 31) |
                     (i != palette.transparentIndex ? 0x8000u : 0u)
               : ((e >> 19) & 31) << 11 | ((e >> 10) & 63) << 5 | ((e >> 3) & 31));
  }
  int w = ReadU16(stream);
  int h = ReadU16(stream);
  if (w == 0 && h == 0) return 1;
  // The escape marks LZSS data, decoded through the palette; without it the indexes are run-length
  // coded and unpacked below.
  if (w == kPaletteEscapeWidth && h == kPaletteEscapeHeight) {
    w = ReadU16(stream);
    h = ReadU16(stream);
    ReadU24(stream);
    if (!SideInRange(w)) {
      ErrF("Size out of range");
      return -1;
    }
    if (LZWDecode(stream, dst, int64_t{width} * height, width * 2, pitch, palette16) != 0) {
      ErrF(stream.IsFail() ? "Texture load failed." : "LZW Decode error");
      return -1;
    }
    return 0;
  }
  ReadU24(stream);
  if (!SideInRange(w) || !SideInRange(h)) {
    ErrF("Size out of range");
    return -1;
  }
  if (!RowsFit(dst, h, 2 * int64_t{w}, pitch)) {
    ErrF("Texture load failed.");
    return -1;
  }
  // Runs and literal strings stop at the level's size.
  const int64_t total = int64_t{w} * h;
  int64_t written = 0;
  // Maps the running pixel number to its place: with w 64 and pitch 128, pixel 70 is row 1, column
  // 6, at byte 140.
  auto put = [&](int index) {
    const int64_t row = written / w;
    const int64_t column = written % w;
    Write16(&dst[static_cast<size_t>(row * pitch + column * 2)], palette16[index & 0xFF]);
    ++written;
  };
  while (written < total) {
    const int control = stream.Get();
    if (control < 0) break;
    // The high bit marks a run: 0x83 repeats the next index 4 times, while 0x02 is followed by 3
    // separate indexes.
    if ((control & 0x80) != 0) {
      const int index = stream.Get();
      if (index < 0) break;
      for (int k = 0; k <= (control & 0x7F) && written < total; ++k) put(index);
    } else {
      for (int k = 0; k <= control && written < total; ++k) {
        const int index = stream.Get();
        if (index < 0) break;
        put(index);
      }
    }
  }
  if (written < total || stream.IsFail()) {
    ErrF("Texture load failed.");
    return -1;
  }
  return 0;
}

uint32_t PacLevelMem::GetPixel(std::span<const uint8_t> data, int x, int y) const {
  return PacPixelArgb(dstFormat, data, width, x, y);
}

uint32_t PacLevelMem::GetPixelUV(std::span<const uint8_t> data, float u, float v) const {
  // Clamped as floats first: any u and v, even not finite, picks a pixel
  // of the level.
  auto nearest = [](int size, float t) {
    // Pixel centres lie at half steps: at size 256, t of 1 gives 255.5, which rounds to 256 and is
    // clamped to 255. The clamp comes before the cast because converting a float outside the range
    // of int is undefined.
    const float at = std::rint(static_cast<float>(size) * t - 0.5f);
    const float last = static_cast<float>(std::max(size - 1, 0));
    return std::isnan(at) ? 0 : static_cast<int>(std::clamp(at, 0.0f, last));
  };
  return GetPixel(data, nearest(width, u), nearest(height, v));
}

// count is in decoded elements: bytes without a palette, indexes with one, where each index writes
// two bytes. A 64 by 32 level fills 4096 bytes either way, from a count of 4096 or of 2048. A
// count below 1 succeeds without reading.
int LZWDecode(QIStream& stream, std::span<uint8_t> dst, int64_t count, int rowBytes, int pitch,
              const uint16_t* palette16) {
  if (count < 1) return 0;
  const int64_t elementBytes = palette16 != nullptr ? 2 : 1;
  const int64_t outputBytes = count * elementBytes;
  // Checked here because the decoder gets a bare pointer without the buffer's size. The number of
  // rows is rounded up for a partial last row, and the INT32_MAX test keeps the cast of count to
  // 32 bits exact.
  if (rowBytes <= 0 || count > INT32_MAX ||
      !RowsFit(dst, (outputBytes + rowBytes - 1) / rowBytes,
               std::min<int64_t>(rowBytes, outputBytes), pitch)) {
    ErrF("LZW: destination too small");
    return -1;
  }
  QIStreamInput input(stream);
  const uint64_t before = stream.Tell();
  const int32_t code =
      zrn::DecodePaaLzss(input, dst.data(), static_cast<uint32_t>(count),
                         static_cast<uint32_t>(rowBytes), static_cast<uint32_t>(pitch), palette16);
  if (code == 0) return 0;
  // Input that is used up, or was not touched at all, is reported as a read failure; any other
  // error is reported as a checksum one.
  ErrF(input.Remaining() == 0 || stream.Tell() == before ? "LZW: stream read failed" : "Checksum");
  return -1;
}
