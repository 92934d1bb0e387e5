/*
 * Generates a pattern image, encodes it in one of several texture layouts and lets the file reach
 * the disk only if the engine's own loader reads the same pixels back. BuildTextureFile drives
 * this: it checks the description, calls MakePatternImage, then one writer, then ReadsBack. The
 * writers build the whole file in memory through ByteWriter, and an empty result from them means
 * that the format cannot be written that way. WritePac stands apart from this path, as it takes
 * palette indices instead of a SourceImage.
 */
#include "tools/texture_builder/texture_builder.h"

#include <lz4.h>
#include <lzo/lzo1x.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "banks/lzss.h"
#include "banks/streams/output_stream.h"
#include "core/zrn/input_stream.h"
#include "resources/images/image_data.h"
#include "resources/images/image_loader.h"
#include "resources/images/texture_formats.h"

namespace texture_builder {
namespace {

// A side stops at 1 however deep the level: 5 gives 5, 2, 1, 1. Shifting a 32-bit value by 32 or
// more is undefined, hence the test on mip.
uint32_t Half(uint32_t size, uint32_t mip) { return std::max<uint32_t>(mip >= 32 ? 0 : size >> mip, 1); }

// Collects a file in little-endian order whatever the host's own order. U8 keeps just the low
// byte, so the wider calls pass shifted values without masking. Nothing but the file goes into
// bytes, so its size is also the current file offset, which WritePaa relies on.
class ByteWriter {
 public:
  void U8(uint32_t value) { bytes.push_back(static_cast<uint8_t>(value)); }
  void U16(uint32_t value) {
    U8(value);
    U8(value >> 8);
  }
  void U24(uint32_t value) {
    U16(value);
    U8(value >> 16);
  }
  void U32(uint32_t value) {
    U16(value);
    U16(value >> 16);
  }
  void Text(const char* text) { Append(text, std::strlen(text)); }
  void Append(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
  }
  void Append(const std::vector<uint8_t>& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
  // Overwrites a word written earlier and does not grow the buffer, so a placeholder must already
  // stand at that offset.
  void PatchU32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }

  std::vector<uint8_t> bytes;
};

// The first character becomes the lowest byte, so U32 writes the text in reading order: "DXT1" is
// 0x31545844. The text must have at least four characters.
constexpr uint32_t FourCCOf(const char* text) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) | static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

struct DdsPixelFormat {
  uint32_t flags = 0;
  uint32_t fourCC = 0;
  uint32_t bits = 0;
  uint32_t r = 0, g = 0, b = 0, a = 0;
};

// Chooses the old style of pixel description where one exists. Any other format falls back to
// "DX10", which moves the format number into the extra header. The masks apply to the
// little-endian pixel, so blue under 0xFF is the first byte in the file.
DdsPixelFormat PixelFormatFor(const SourceImage& image, bool dx10) {
  if (dx10) return {0x4, FourCCOf("DX10")};
  switch (image.format) {
    case 71: return {0x4, FourCCOf("DXT1")};
    case 74: return {0x4, FourCCOf("DXT3")};
    case 77: return {0x4, FourCCOf("DXT5")};
    case 2: return {0x4, 116};
    case 87: return {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    case 88:
      return image.bitsPerPixel == 24 ? DdsPixelFormat{0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}
                                      : DdsPixelFormat{0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    case 61: return {0x40, 0, 8, 0xFF, 0, 0, 0};
    case 65: return {0x2, 0, 8, 0, 0, 0, 0xFF};
    case 49: return {0x20001, 0, 16, 0xFF, 0, 0, 0xFF00};
    default: return {0x4, FourCCOf("DX10")};
  }
}

void WriteDdsHeaders(ByteWriter& out, const SourceImage& image, const DdsOptions& options, uint32_t marker) {
  const DdsPixelFormat pixel = PixelFormatFor(image, options.dx10);
  // Taken from the chosen pixel format and not from the option, because the fallback needs the
  // extra header as well.
  const bool dx10 = pixel.fourCC == FourCCOf("DX10");
  const bool volume = image.depth > 1 && !image.cube;
  out.Text("DDS ");
  out.U32(124);
  out.U32(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (volume ? 0x800000 : 0));
  out.U32(image.height);
  out.U32(image.width);
  out.U32(0);
  out.U32(volume ? image.depth : 0);
  out.U32(image.MipCount());
  out.U32(0);
  // This word lies at byte 36, in the header's reserved area. WriteDds leaves it 0 and WriteEdds
  // puts "ZRN1" there.
  out.U32(marker);
  for (int i = 0; i < 9; ++i) out.U32(0);
  out.U32(32);
  out.U32(pixel.flags);
  out.U32(pixel.fourCC);
  out.U32(pixel.bits);
  out.U32(pixel.r);
  out.U32(pixel.g);
  out.U32(pixel.b);
  out.U32(pixel.a);
  const bool complex = image.cube || image.MipCount() > 1 || volume;
  out.U32(0x1000 | (complex ? 0x8 : 0) | (image.MipCount() > 1 ? 0x400000 : 0));
  out.U32((image.cube ? 0x200 | 0xFC00 : 0) | (volume ? 0x200000 : 0));
  out.U32(0);
  out.U32(0);
  out.U32(0);
  // These five words move the data that follows from byte 128 to byte 148.
  if (dx10) {
    out.U32(image.format);
    out.U32(volume ? 4 : 3);
    out.U32(image.cube ? 4 : 0);
    out.U32(options.arraySize != 0 ? options.arraySize : (image.cube ? 6 : 1));
    out.U32(0);
  }
}

// The level's bytes for every face, face after face.
std::vector<uint8_t> LevelOfAllFaces(const SourceImage& image, uint32_t mip) {
  std::vector<uint8_t> bytes;
  for (const auto& face : image.faces) bytes.insert(bytes.end(), face[mip].begin(), face[mip].end());
  return bytes;
}

// Layout: the unpacked size, then for each chunk a length word and its packed bytes, with the top
// bit of the length set on the last chunk. 100000 bytes make chunks of 65536 and 34464. The chunks
// share one stream, so a later one may refer back to earlier data and they must be unpacked in
// order.
std::vector<uint8_t> PackLz4(const std::vector<uint8_t>& data) {
  ByteWriter out;
  out.U32(static_cast<uint32_t>(data.size()));
  LZ4_stream_t* const stream = LZ4_createStream();
  std::vector<char> packed(LZ4_COMPRESSBOUND(65536));
  size_t done = 0;
  // The body runs at least once, so empty data still gets a chunk that carries the end mark.
  do {
    const int chunk = static_cast<int>(std::min<size_t>(65536, data.size() - done));
    const int size = LZ4_compress_fast_continue(stream, reinterpret_cast<const char*>(data.data()) + done,
                                                packed.data(), chunk, static_cast<int>(packed.size()), 1);
    // Must advance before the length word is written, since the end mark depends on it.
    done += static_cast<size_t>(chunk);
    out.U32(static_cast<uint32_t>(size) | (done == data.size() ? 0x80000000u : 0));
    out.Append(packed.data(), static_cast<size_t>(size));
  } while (done < data.size());
  LZ4_freeStream(stream);
  return out.bytes;
}

std::vector<uint8_t> PackLzo(const std::vector<uint8_t>& data) {
  // Room for LZO's worst case, in which data that does not pack grows slightly; the compressor
  // does not check the space itself.
  std::vector<uint8_t> packed(data.size() + data.size() / 16 + 64 + 3);
  std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint size = packed.size();
  if (lzo_init() != LZO_E_OK ||
      lzo1x_1_compress(data.data(), data.size(), packed.data(), &size, work.data()) != LZO_E_OK) {
    return {};
  }
  packed.resize(size);
  return packed;
}

std::vector<uint8_t> PackZlib(const std::vector<uint8_t>& data) {
  // The size goes into compress2 as the room available and comes back as the length used, so the
  // buffer is cut afterwards.
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> packed(size);
  if (compress2(packed.data(), &size, data.data(), data.size(), 6) != Z_OK) return {};
  packed.resize(size);
  return packed;
}

// The size is wanted as loaded, not as stored, so the file's bits per pixel are left out.
uint64_t ExpandedLevelBytes(const SourceImage& image, uint32_t mip) {
  return zrn::DDSLevelSize(image.format, 0, image.LevelWidth(mip), image.LevelHeight(mip), image.LevelDepth(mip));
}

// A level as the image in memory holds it.
std::vector<uint8_t> InMemory(const SourceImage& image, const std::vector<uint8_t>& level) {
  // Three stored bytes become four in memory, the added one being a full 255.
  if ((image.format == 87 || image.format == 88) && image.bitsPerPixel == 24) {
    std::vector<uint8_t> wide;
    for (size_t i = 0; i + 2 < level.size(); i += 3) {
      wide.insert(wide.end(), {level[i], level[i + 1], level[i + 2], 255});
    }
    return wide;
  }
  if (image.format == 87 && image.bitsPerPixel == 16) {
    std::vector<uint8_t> wide;
    for (size_t i = 0; i + 1 < level.size(); i += 2) {
      // Each 4-bit channel is widened by 17, which maps 15 exactly to 255. The word 0xF84C gives
      // alpha 255, red 136, green 68 and blue 204, stored blue first.
      const uint32_t t = level[i] | static_cast<uint32_t>(level[i + 1]) << 8;
      const uint32_t a = t >> 12, r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
      wide.insert(wide.end(), {static_cast<uint8_t>(b * 17), static_cast<uint8_t>(g * 17),
                               static_cast<uint8_t>(r * 17), static_cast<uint8_t>(a * 17)});
    }
    return wide;
  }
  return level;
}

uint32_t PaaTag(const SourceImage& image) {
  switch (image.format) {
    case 86: return 0x1555;
    case 49: return 0x8080;
    case 87: return 0x4444;
    case 71: return 0xFF01;
    case 74: return 0xFF03;
    case 77: return 0xFF05;
    default: return 0;
  }
}

// The image holds its top row first and each row from the left, while a file without options
// starts at the bottom: with height 4, file row 0 takes image row 3. Whole pixels move, so the
// byte order within a pixel stays the same.
std::vector<uint8_t> TgaPixelsInFileOrder(const SourceImage& image, const TgaOptions& options, uint32_t bytes) {
  const std::vector<uint8_t>& level = image.faces[0][0];
  std::vector<uint8_t> ordered;
  ordered.reserve(level.size());
  for (uint32_t fileRow = 0; fileRow < image.height; ++fileRow) {
    const uint32_t row = options.topDown ? fileRow : image.height - 1 - fileRow;
    for (uint32_t n = 0; n < image.width; ++n) {
      const uint32_t x = options.rightToLeft ? image.width - 1 - n : n;
      const size_t at = (static_cast<size_t>(row) * image.width + x) * bytes;
      ordered.insert(ordered.end(), level.begin() + static_cast<std::ptrdiff_t>(at),
                     level.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    }
  }
  return ordered;
}

}  // namespace

uint32_t SourceImage::LevelWidth(uint32_t mip) const { return Half(width, mip); }
uint32_t SourceImage::LevelHeight(uint32_t mip) const { return Half(height, mip); }
uint32_t SourceImage::LevelDepth(uint32_t mip) const { return cube ? 1 : Half(depth, mip); }

// Sizes as stored in the file, which for 16-bit pixels are worked out here: a 4 by 4 level takes
// 32 bytes. MakePatternImage allocates by this, while ReadsBack compares with ExpandedLevelBytes.
uint64_t FileLevelBytes(uint32_t format, uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t depth) {
  const uint64_t whd = uint64_t{width} * height * depth;
  if (format == 86 || (format == 87 && bitsPerPixel == 16)) return 2 * whd;
  return zrn::DDSLevelSize(format, bitsPerPixel, width, height, depth);
}

// The same arguments give the same bytes. The generator's state runs on through levels and faces
// instead of restarting, so that faces or levels stored in the wrong order show up in ReadsBack.
SourceImage MakePatternImage(uint32_t format, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                             uint32_t depth, uint32_t mips, bool cube, uint32_t seed) {
  SourceImage image;
  image.format = format;
  image.bitsPerPixel = bitsPerPixel;
  image.width = width;
  image.height = height;
  image.depth = depth;
  image.cube = cube;
  uint32_t state = seed * 2654435761u + 1;
  image.faces.resize(image.FaceCount());
  for (auto& face : image.faces) {
    for (uint32_t mip = 0; mip < mips; ++mip) {
      std::vector<uint8_t> level(FileLevelBytes(format, bitsPerPixel, image.LevelWidth(mip), image.LevelHeight(mip),
                                                image.LevelDepth(mip)));
      // Runs of repeated bytes as well as noise, so every packer has
      // something to find.
      for (size_t i = 0; i < level.size(); ++i) {
        // Overflow wraps at 32 bits by design. The next line takes the top byte because the low
        // bits of such a generator repeat after a short period.
        state = state * 1664525u + 1013904223u;
        // Bytes 0 to 63 are noise, 64 to 127 all hold 1, 128 to 191 are noise again and 192 to 255
        // all hold 3.
        level[i] = (i / 64) % 2 == 0 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i / 64);
      }
      face.push_back(std::move(level));
    }
  }
  return image;
}

std::vector<uint8_t> WriteDds(const SourceImage& image, const DdsOptions& options) {
  ByteWriter out;
  WriteDdsHeaders(out, image, options, 0);
  // Each face is written with all its levels, largest first. WriteEdds differs: it joins the faces
  // of a level and starts with the smallest.
  for (const auto& face : image.faces) {
    for (const auto& level : face) out.Append(level);
  }
  return out.bytes;
}

std::vector<uint8_t> WriteEdds(const SourceImage& image, const std::vector<std::string>& kinds,
                               const DdsOptions& options) {
  ByteWriter out;
  WriteDdsHeaders(out, image, options, FourCCOf("ZRN1"));
  const uint32_t mips = image.MipCount();
  // Every level is packed before anything follows the headers, because the table of sizes stands
  // in front of the blocks.
  std::vector<std::vector<uint8_t>> blocks(mips);
  std::vector<uint32_t> blockKinds(mips);
  for (uint32_t mip = 0; mip < mips; ++mip) {
    // Kinds go by level from the largest, and the last one given covers the rest: with "COPY" and
    // "LZ4 " for four levels, level 0 is copied and levels 1 to 3 are packed.
    const std::string kind = kinds.empty() ? "COPY" : kinds[std::min<size_t>(mip, kinds.size() - 1)];
    const std::vector<uint8_t> raw = LevelOfAllFaces(image, mip);
    blockKinds[mip] = FourCCOf((kind + "    ").c_str());
    if (kind == "LZ4 ") {
      blocks[mip] = PackLz4(raw);
    } else if (kind == "LZO ") {
      blocks[mip] = PackLzo(raw);
    } else if (kind == "ZLIB") {
      blocks[mip] = PackZlib(raw);
    } else {
      blocks[mip] = raw;
    }
  }
  // Smallest level first, in the table and in the blocks.
  for (uint32_t k = 0; k < mips; ++k) {
    const uint32_t mip = mips - 1 - k;
    out.U32(blockKinds[mip]);
    out.U32(static_cast<uint32_t>(blocks[mip].size()));
  }
  for (uint32_t k = 0; k < mips; ++k) out.Append(blocks[mips - 1 - k]);
  return out.bytes;
}

// Stores just the first level of the first face. Formats without a matching pixel depth give an
// empty result.
std::vector<uint8_t> WriteTga(const SourceImage& image, const TgaOptions& options) {
  uint32_t depth = 0;
  uint32_t type = 2;
  switch (image.format) {
    case 87: depth = 32; break;
    case 88: depth = 24; break;
    case 86: depth = 16; break;
    case 61: depth = 8, type = 3; break;
    default: return {};
  }
  const uint32_t bytes = depth / 8;
  ByteWriter out;
  out.U8(0);
  out.U8(0);
  // Adding 8 turns the plain type into its run-length form: 2 becomes 10 and 3 becomes 11.
  out.U8(type | (options.runLength ? 8 : 0));
  out.U16(0);
  out.U16(0);
  out.U8(0);
  out.U16(0);
  out.U16(0);
  out.U16(image.width);
  out.U16(image.height);
  out.U8(depth);
  // The two direction bits must agree with the order TgaPixelsInFileOrder uses, so both read the
  // same options. The low bits give the number of alpha bits.
  out.U8((options.topDown ? 0x20 : 0) | (options.rightToLeft ? 0x10 : 0) | (depth == 32 ? 8 : 0));
  const std::vector<uint8_t> pixels = TgaPixelsInFileOrder(image, options, bytes);
  if (!options.runLength) {
    out.Append(pixels);
    return out.bytes;
  }
  const size_t rowBytes = static_cast<size_t>(image.width) * bytes;
  // Packets are built row by row, so a run ends with its row even if the next row goes on with the
  // same pixel.
  for (uint32_t row = 0; row < image.height; ++row) {
    const uint8_t* const start = pixels.data() + row * rowBytes;
    auto same = [&](uint32_t a, uint32_t b) { return std::memcmp(start + a * bytes, start + b * bytes, bytes) == 0; };
    uint32_t x = 0;
    while (x < image.width) {
      uint32_t run = 1;
      while (x + run < image.width && run < 128 && same(x, x + run)) ++run;
      if (run >= 2) {
        // The count is stored less one, which fits 1 to 128 into seven bits: five equal pixels
        // give 0x84 and a single pixel.
        out.U8(0x80 | (run - 1));
        out.Append(start + x * bytes, bytes);
        x += run;
        continue;
      }
      // A literal packet stops before a pixel that equals its successor, leaving that pair to a
      // run packet. Pixels A B C C give 0x01 A B, then 0x81 C.
      uint32_t raw = 1;
      while (x + raw < image.width && raw < 128 && !(x + raw + 1 < image.width && same(x + raw, x + raw + 1))) ++raw;
      out.U8(raw - 1);
      out.Append(start + x * bytes, static_cast<size_t>(raw) * bytes);
      x += raw;
    }
  }
  return out.bytes;
}

std::vector<uint8_t> PackPaaLzss(const uint8_t* data, uint32_t size) {
  const auto coder = std::make_unique<SSCompress>();
  QOStrStream packed;
  coder->EncodeBuffer(packed, data, static_cast<int32_t>(size));
  const uint64_t total = packed.Tell();
  std::vector<uint8_t> bytes(packed.GetData(), packed.GetData() + total);
  // The same groups and ring as the banks' coder; only the checksum word
  // differs: the image files sum the bytes as signed values.
  if (bytes.size() >= 4) bytes.resize(bytes.size() - 4);
  int32_t sum = 0;
  // The cast to a signed byte matters: 0xFF and 0x02 sum to 1 here, where unsigned bytes would
  // give 257.
  for (uint32_t i = 0; i < size; ++i) sum += static_cast<int8_t>(data[i]);
  ByteWriter out;
  out.Append(bytes);
  out.U32(static_cast<uint32_t>(sum));
  return out.bytes;
}

// Writes the tag, the optional sections, an empty palette and then the levels of the first face.
// Block formats are stored raw or as LZO; the others go through PackPaaLzss whatever the lzo
// option says.
std::vector<uint8_t> WritePaa(const SourceImage& image, const PaaOptions& options) {
  const uint32_t tag = PaaTag(image);
  if (tag == 0) return {};
  const bool dxt = zrn::IsBlockTextureFormat(image.format);
  ByteWriter out;
  out.U16(tag);
  if (options.sections) {
    out.Text("GGATCGVA");
    out.U32(4);
    out.U32(0xFF808080);
    out.Text("GGATGALF");
    out.U32(4);
    out.U32(1);
  }
  size_t offsetsAt = 0;
  if (options.offsets) {
    out.Text("GGATSFFO");
    out.U32(16 * 4);
    offsetsAt = out.bytes.size();
    // The offsets are not known yet, so zeros hold their places. Slots without a level stay zero.
    for (int i = 0; i < 16; ++i) out.U32(0);
  }
  out.U16(0);  // no palette
  for (uint32_t mip = 0; mip < image.MipCount(); ++mip) {
    // Must come before the level's own fields, as the offset points at its width. With both
    // section groups written, the table starts at byte 46 and level 0 at byte 112.
    if (options.offsets && mip < 16) out.PatchU32(offsetsAt + 4 * mip, static_cast<uint32_t>(out.bytes.size()));
    const std::vector<uint8_t>& level = image.faces[0][mip];
    std::vector<uint8_t> data;
    bool lzo = false;
    if (!dxt) {
      data = PackPaaLzss(level.data(), static_cast<uint32_t>(level.size()));
    } else if (options.lzo) {
      data = PackLzo(level);
      lzo = true;
    } else {
      data = level;
    }
    // The top bit of the width marks LZO data, so 256 is stored as 0x8100. Widths therefore have
    // to stay below 0x8000.
    out.U16(image.LevelWidth(mip) | (lzo ? 0x8000 : 0));
    out.U16(image.LevelHeight(mip));
    out.U24(static_cast<uint32_t>(data.size()));
    out.Append(data);
  }
  // A level of zero width and height ends the list.
  out.U16(0);
  out.U16(0);
  return out.bytes;
}

namespace {

// Runs of a repeated index as 0x80 | (n - 1), index; other indices as
// n - 1 then n literals; n at most 128.
std::vector<uint8_t> RunLength(const std::vector<uint8_t>& indices) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < indices.size()) {
    size_t run = 1;
    while (i + run < indices.size() && run < 128 && indices[i + run] == indices[i]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.push_back(indices[i]);
      i += run;
      continue;
    }
    size_t literals = 1;
    // The last index has no successor to compare with, so it joins the literals. Indices 7 7 7 5 6
    // give 0x82 7, then 0x01 5 6. Runs may cross row ends here, unlike in WriteTga.
    while (i + literals < indices.size() && literals < 128 &&
           (i + literals + 1 >= indices.size() ||
            indices[i + literals + 1] != indices[i + literals])) {
      ++literals;
    }
    out.push_back(static_cast<uint8_t>(literals - 1));
    out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
               indices.begin() + static_cast<std::ptrdiff_t>(i + literals));
    i += literals;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> WritePac(const PacImage& image) {
  ByteWriter out;
  out.U16(static_cast<uint32_t>(image.palette.size()));
  for (const uint32_t entry : image.palette) {
    out.U8(entry);
    out.U8(entry >> 8);
    out.U8(entry >> 16);
  }
  for (size_t mip = 0; mip < image.levels.size(); ++mip) {
    const uint32_t width = std::max<uint32_t>(image.width >> mip, 1);
    const uint32_t height = std::max<uint32_t>(image.height >> mip, 1);
    const std::vector<uint8_t>& indices = image.levels[mip];
    // The flags may be fewer than the levels; levels past their end are run-length coded.
    if (mip < image.paletteLzw.size() && image.paletteLzw[mip]) {
      const std::vector<uint8_t> packed =
          PackPaaLzss(indices.data(), static_cast<uint32_t>(indices.size()));
      // This pair stands where a run-length level has its width and height, and the real size
      // follows it.
      out.U16(1234);
      out.U16(8765);
      out.U16(width);
      out.U16(height);
      out.U24(static_cast<uint32_t>(packed.size()));
      out.Append(packed);
    } else {
      const std::vector<uint8_t> coded = RunLength(indices);
      out.U16(width);
      out.U16(height);
      out.U24(static_cast<uint32_t>(coded.size()));
      out.Append(coded);
    }
  }
  out.U16(0);
  out.U16(0);
  return out.bytes;
}

bool ReadsBack(const std::vector<uint8_t>& file, const SourceImage& image, std::string& error) {
  zrn::IImageLoader loader;
  zrn::CBufferInputStream stream(file.data(), file.size());
  zrn::MemoryImageData loaded;
  zrn::ImageInfo info;
  const int32_t code = loader.LoadImage(stream, info, 0, 0, zrn::kImageFullSize, loaded);
  if (code != zrn::kImageOk) {
    error = "the file does not load (code " + std::to_string(code) + ")";
    return false;
  }
  // WriteTga and WritePaa leave out faces they cannot store without reporting it, so the counts
  // are compared as well as the sides.
  if (loaded.Width() != image.width || loaded.Height() != image.height || loaded.MipCount() != image.MipCount() ||
      loaded.FaceCount() != image.FaceCount()) {
    error = "the file loads with other sizes";
    return false;
  }
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    for (uint32_t mip = 0; mip < image.MipCount(); ++mip) {
      zrn::ImageLock lock;
      const std::vector<uint8_t> expected = InMemory(image, image.faces[face][mip]);
      // The order matters: the lock is filled first, and both size tests must pass before memcmp
      // reads that many bytes from each side.
      if (!loaded.GetLevelData(face, mip, lock) || lock.levelBytes != ExpandedLevelBytes(image, mip) ||
          expected.size() != lock.levelBytes || std::memcmp(lock.data, expected.data(), expected.size()) != 0) {
        error = "face " + std::to_string(face) + " level " + std::to_string(mip) + " reads back differently";
        return false;
      }
    }
  }
  return true;
}

namespace {

// A missing member, a negative number, a fraction or a string all give the fallback without an
// error: "width": "64" yields 0, which the range check then refuses.
uint32_t UintMember(const rapidjson::Value& object, const char* name, uint32_t fallback) {
  const auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsUint() ? member->value.GetUint() : fallback;
}

bool BoolMember(const rapidjson::Value& object, const char* name) {
  const auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

}  // namespace

bool BuildTextureFile(const std::string& descriptionPath, const std::string& outputPath, std::string& error) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    error = descriptionPath + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  rapidjson::Document description;
  description.Parse(text.str().c_str());
  if (description.HasParseError() || !description.IsObject()) {
    error = descriptionPath + ": not a JSON object (offset " + std::to_string(description.GetErrorOffset()) + ": " +
            rapidjson::GetParseError_En(description.GetParseError()) + ")";
    return false;
  }
  const auto kind = description.FindMember("kind");
  if (kind == description.MemberEnd() || !kind->value.IsString()) {
    error = descriptionPath + ": \"kind\" must be \"edds\", \"dds\", \"tga\" or \"paa\"";
    return false;
  }
  const uint32_t width = UintMember(description, "width", 0);
  const uint32_t height = UintMember(description, "height", 0);
  const uint32_t depth = UintMember(description, "depth", 1);
  const uint32_t mips = UintMember(description, "mips", 1);
  // Bounds the sizes before MakePatternImage allocates memory for them. A missing width or height
  // arrives as 0 and fails here too.
  if (width == 0 || height == 0 || depth == 0 || width > 4096 || height > 4096 || depth > 64 || mips == 0 ||
      mips > zrn::TextureMipCount(width, height, depth)) {
    error = descriptionPath + ": width, height, depth and mips must describe an image of at most 4096 a side";
    return false;
  }
  const SourceImage image = MakePatternImage(UintMember(description, "format", 87), UintMember(description, "bits", 32),
                                             width, height, depth, mips, BoolMember(description, "cube"),
                                             UintMember(description, "seed", 1));
  const std::string fileKind = kind->value.GetString();
  std::vector<uint8_t> file;
  if (fileKind == "edds" || fileKind == "dds") {
    DdsOptions options;
    options.dx10 = BoolMember(description, "dx10");
    std::vector<std::string> kinds;
    const auto blocks = description.FindMember("blocks");
    if (blocks != description.MemberEnd() && blocks->value.IsArray()) {
      for (const auto& block : blocks->value.GetArray()) {
        // Entries that are not strings are dropped and later ones move up, so a kind's level is
        // its place among the strings.
        if (block.IsString()) kinds.emplace_back(block.GetString());
      }
    }
    file = fileKind == "dds" ? WriteDds(image, options) : WriteEdds(image, kinds, options);
  } else if (fileKind == "tga") {
    file = WriteTga(image, {BoolMember(description, "runLength"), BoolMember(description, "topDown"),
                            BoolMember(description, "rightToLeft")});
  } else if (fileKind == "paa") {
    file = WritePaa(image, {BoolMember(description, "lzo"), BoolMember(description, "offsets"), true});
  }
  // An unknown kind matches no branch above and ends up here as well.
  if (file.empty()) {
    error = descriptionPath + ": the kind and format cannot be written together";
    return false;
  }
  if (!ReadsBack(file, image, error)) {
    error = descriptionPath + ": refused: " + error;
    return false;
  }
  // Opening truncates the file, so it waits until ReadsBack has passed; a refused description
  // leaves earlier output untouched.
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) {
    error = outputPath + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace texture_builder
