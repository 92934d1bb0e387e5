#pragma once
// The project's own texture writer: EDDS with any mix of the four block
// kinds, plain DDS (pixel and block formats, cube, volume, DX10 header),
// TGA (raw or run-length, either row order) and PAA (LZSS texels with
// their checksum, DXT levels raw or LZO-packed, sections). It makes the
// test images and the sample's; block images carry arbitrary block bytes,
// since the loaders copy blocks and never decode them.

#include <cstdint>
#include <string>
#include <vector>

namespace texture_builder {

// An image in file form: for each face, its levels from the largest
// down, each level's bytes as the file stores them (3 bytes a pixel for
// 24-bit colour, 2 bytes a texel for PAA's 4-4-4-4 form).
struct SourceImage {
  uint32_t format = 0;
  uint32_t bitsPerPixel = 0;  // 24 or 32 for formats 87 and 88; 16 for 4-4-4-4
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  bool cube = false;
  std::vector<std::vector<std::vector<uint8_t>>> faces;

  uint32_t FaceCount() const { return cube ? 6 : 1; }
  uint32_t MipCount() const { return faces.empty() ? 0 : static_cast<uint32_t>(faces[0].size()); }
  uint32_t LevelWidth(uint32_t mip) const;
  uint32_t LevelHeight(uint32_t mip) const;
  uint32_t LevelDepth(uint32_t mip) const;
};

// File bytes of one level.
uint64_t FileLevelBytes(uint32_t format, uint32_t bitsPerPixel, uint32_t width, uint32_t height, uint32_t depth);
// An image of the given shape filled with bytes drawn from the seed.
SourceImage MakePatternImage(uint32_t format, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                             uint32_t depth, uint32_t mips, bool cube, uint32_t seed);

struct DdsOptions {
  bool dx10 = false;
  // With the DX10 header: the array size written (1, or the cube's 6).
  uint32_t arraySize = 0;
};
std::vector<uint8_t> WriteDds(const SourceImage& image, const DdsOptions& options);

// One kind a level, largest level first: "COPY", "LZ4 ", "LZO " or "ZLIB";
// a shorter list repeats its last kind.
std::vector<uint8_t> WriteEdds(const SourceImage& image, const std::vector<std::string>& kinds,
                               const DdsOptions& options);

struct TgaOptions {
  bool runLength = false;
  bool topDown = false;
  bool rightToLeft = false;
};
// Level 0 of formats 87 (32 bits), 88 (24 bits), 86 (16 bits) and 61
// (8-bit grey).
std::vector<uint8_t> WriteTga(const SourceImage& image, const TgaOptions& options);

struct PaaOptions {
  bool lzo = false;       // DXT levels LZO-packed
  bool offsets = false;   // an "SFFO" section with the level positions
  bool sections = true;   // "CGVA" and "GALF"
};
// Formats 86, 49 and 87 (4-4-4-4 texels) packed with LZSS; 71, 74 and 77
// as DXT levels of at least 4 x 4.
std::vector<uint8_t> WritePaa(const SourceImage& image, const PaaOptions& options);

// A ".pac" file of palette levels: the palette (0x00RRGGBB each; 0xFF00FF
// and 0x00FFFF are key colours), then levels of palette indices largest
// first, each run-length coded or, with paletteLzw, in the (1234, 8765)
// form packed with LZSS.
struct PacImage {
  std::vector<uint32_t> palette;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> levels;
  std::vector<bool> paletteLzw;  // per level; missing entries are run-length
};
std::vector<uint8_t> WritePac(const PacImage& image);

// The bytes the LZSS form of the data takes, with the checksum word the
// image files carry (the sum of the bytes as signed values).
std::vector<uint8_t> PackPaaLzss(const uint8_t* data, uint32_t size);

// Whether the file loads through the engine's image loader into exactly
// the source's pixels (24-bit colour gains alpha 255, 4-4-4-4 texels are
// widened); error says what differs.
bool ReadsBack(const std::vector<uint8_t>& file, const SourceImage& image, std::string& error);

// Builds the file a JSON description gives and writes it, refusing output
// that reads back differently.
bool BuildTextureFile(const std::string& descriptionPath, const std::string& outputPath, std::string& error);

}  // namespace texture_builder
