// PAA and PAC texture files through the source's header scan and level
// loads. The files come from the project's texture writer or are laid out
// byte by byte here; the expected pixels are the ones put into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/lower_case_name.h"
#include "textures/pac_level.h"
#include "textures/texture_header_manager.h"
#include "textures/texture_source_pac.h"
#include "tools/texture_builder/texture_builder.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct Bytes {
  std::vector<uint8_t> data;
  Bytes& U8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U24(uint32_t v) { return U16(v).U8(v >> 16); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Text(const char* t) {
    data.insert(data.end(), t, t + std::strlen(t));
    return *this;
  }
  Bytes& Append(const std::vector<uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& Section(const char* name, uint32_t value) {
    return Text("GGAT").Text(name).U32(4).U32(value);
  }
  // A level header and its data.
  Bytes& Level(uint32_t width, uint32_t height, const std::vector<uint8_t>& level) {
    return U16(width).U16(height).U24(static_cast<uint32_t>(level.size())).Append(level);
  }
  Bytes& End() { return U16(0).U16(0); }
};

std::vector<uint8_t> U16s(std::initializer_list<uint32_t> values) {
  Bytes out;
  for (uint32_t v : values) out.U16(v);
  return out.data;
}

uint16_t At16(const std::vector<uint8_t>& data, size_t index) {
  return static_cast<uint16_t>(data[2 * index] | data[2 * index + 1] << 8);
}

// A source over the bytes under the name (its extension decides PAA or PAC).
struct Scanned {
  explicit Scanned(std::vector<uint8_t> file, const char* name = "data\\test.paa",
                   int maxLevels = 10)
      : bytes(std::move(file)), source(bytes) {
    source.SetName(name);
    ok = source.Init(levels, maxLevels);
  }
  // Loads level i into dst of the level's size in the destination format.
  bool Load(int i, PacFormat dstFormat, std::vector<uint8_t>& dst) {
    PacLevelMem& level = levels[i];
    level.SetDestFormat(dstFormat);
    dst.assign(level.DestinationBytes(), 0xAB);
    return source.GetMipmapData(dst, level, i);
  }
  std::vector<uint8_t> bytes;
  TextureSourcePacMemory source;
  PacLevelMem levels[64];
  bool ok = false;
};

texture_builder::SourceImage Image(uint32_t format, uint32_t bits, uint32_t width, uint32_t height,
                                   std::vector<std::vector<uint8_t>> levels) {
  texture_builder::SourceImage image;
  image.format = format;
  image.bitsPerPixel = bits;
  image.width = width;
  image.height = height;
  image.faces = {std::move(levels)};
  return image;
}

// Four DXT1 colour blocks of an 8 x 8 level, each showing one palette rule;
// every row of a block has the indices 0, 1, 2, 3.
std::vector<uint8_t> Dxt1Blocks() {
  Bytes b;
  b.U16(0xF800).U16(0x001F).U32(0xE4E4E4E4);  // c1 < c0: four colours, thirds toward zero
  b.U16(0x07E0).U16(0x07E0).U32(0xE4E4E4E4);  // c0 == c1: index 3 transparent c0
  b.U16(0x0001).U16(0x0800).U32(0xE4E4E4E4);  // c1 > c0: midpoint rounds toward minus infinity
  b.U16(0x0000).U16(0x0000).U32(0x00000000);
  return b.data;
}

// The ARGB1555 pixels of Dxt1Blocks' first row of each block.
constexpr uint16_t kDxt1Row[4][4] = {
    {0xFC00, 0x801F, 0xD40A, 0xA815},
    {0x83E0, 0x83E0, 0x83E0, 0x03E0},
    {0x8001, 0x8400, 0x8000, 0x0000},
    {0x8000, 0x8000, 0x8000, 0x8000},
};

TEST(PacFileTest, Dxt1LevelsDecodeToArgb1555AndCopyAsBlocks) {
  for (const bool lzo : {false, true}) {
    const std::vector<uint8_t> blocks = Dxt1Blocks();
    texture_builder::PaaOptions options;
    options.lzo = lzo;
    Scanned file(texture_builder::WritePaa(Image(71, 16, 8, 8, {blocks}), options));
    ASSERT_TRUE(file.ok) << lzo;
    EXPECT_EQ(file.source.GetFormat(), PacFormat::DXT1);
    EXPECT_EQ(file.source.GetMipmapCount(), 1);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(file.Load(0, PacFormat::ARGB1555, pixels));
    for (int block = 0; block < 4; ++block) {
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          const size_t index = static_cast<size_t>((block / 2 * 4 + y) * 8 + block % 2 * 4 + x);
          EXPECT_EQ(At16(pixels, index), kDxt1Row[block][x])
              << lzo << " block " << block << " " << x << "," << y;
        }
      }
    }
    std::vector<uint8_t> copied;
    ASSERT_TRUE(file.Load(0, PacFormat::DXT1, copied));
    EXPECT_EQ(copied, blocks);
  }
}

// One DXT5 block: alpha a0, a1 with the indices 0..7 along the first two
// rows, and a colour block of plain red.
std::vector<uint8_t> Dxt5Block(uint8_t a0, uint8_t a1) {
  Bytes b;
  b.U8(a0).U8(a1);
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(i) << (3 * i);
  for (int i = 0; i < 6; ++i) b.U8(static_cast<uint32_t>(bits >> (8 * i)));
  b.U16(0xF800).U16(0x0000).U32(0);
  return b.data;
}

TEST(PacFileTest, Dxt5LevelsDecodeTheirAlphaPalettes) {
  struct Case {
    uint8_t a0, a1;
    uint8_t nibbles[8];
  };
  const Case cases[] = {
      {255, 0, {15, 0, 13, 11, 9, 6, 4, 2}},  // eight values
      {0, 255, {0, 15, 3, 6, 9, 12, 0, 15}},  // six values, then 0 and 255
      {0xF0, 0xF0, {15, 15, 15, 15, 15, 15, 0, 15}},
  };
  for (const bool lzo : {false, true}) {
    for (const Case& c : cases) {
      std::vector<uint8_t> level;
      for (int i = 0; i < 4; ++i) {
        const std::vector<uint8_t> block = Dxt5Block(c.a0, c.a1);
        level.insert(level.end(), block.begin(), block.end());
      }
      texture_builder::PaaOptions options;
      options.lzo = lzo;
      Scanned file(texture_builder::WritePaa(Image(77, 32, 8, 8, {level}), options));
      ASSERT_TRUE(file.ok);
      EXPECT_EQ(file.source.GetFormat(), PacFormat::DXT5);
      std::vector<uint8_t> pixels;
      ASSERT_TRUE(file.Load(0, PacFormat::ARGB4444, pixels));
      for (int i = 0; i < 8; ++i) {
        const size_t index = static_cast<size_t>(i / 4 * 8 + i % 4);
        EXPECT_EQ(At16(pixels, index), c.nibbles[i] << 12 | 0x0F00)
            << int{c.a0} << "," << int{c.a1} << " " << i;
      }
    }
  }
}

TEST(PacFileTest, SixteenBitLevelsUnpackToTheWrittenTexels) {
  // ARGB4444 and ARGB1555 stay as written; AI88 widens to ARGB8888.
  const std::vector<uint8_t> top =
      U16s({0xF123, 0x0456, 0x8789, 0x7ABC, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
            0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC});
  const std::vector<uint8_t> second = U16s({0x0F0F, 0xF0F0, 0x1234, 0x4321});
  for (const uint32_t format : {87u, 86u}) {
    Scanned file(texture_builder::WritePaa(Image(format, 16, 4, 4, {top, second}), {}));
    ASSERT_TRUE(file.ok) << format;
    EXPECT_EQ(file.source.GetMipmapCount(), 2);
    EXPECT_EQ(file.levels[1].width, 2);
    std::vector<uint8_t> pixels;
    const PacFormat kept = format == 87 ? PacFormat::ARGB4444 : PacFormat::ARGB1555;
    ASSERT_TRUE(file.Load(0, kept, pixels));
    EXPECT_EQ(pixels, top);
    ASSERT_TRUE(file.Load(1, kept, pixels));
    EXPECT_EQ(pixels, second);
  }
  Scanned grey(
      texture_builder::WritePaa(Image(49, 16, 2, 2, {U16s({0x80FF, 0x0010, 0xFF00, 0x7F7F})}), {}));
  ASSERT_TRUE(grey.ok);
  EXPECT_EQ(grey.source.GetFormat(), PacFormat::AI88);
  std::vector<uint8_t> wide;
  ASSERT_TRUE(grey.Load(0, PacFormat::ARGB8888, wide));
  const uint32_t expected[] = {0x80FFFFFF, 0x00101010, 0xFF000000, 0x7F7F7F7F};
  for (int i = 0; i < 4; ++i) {
    uint32_t got = 0;
    std::memcpy(&got, wide.data() + 4 * i, 4);
    EXPECT_EQ(got, expected[i]) << i;
  }
}

// A PAC file: no tag, a palette with a key colour, one run-length level
// and one palette-LZW level.
std::vector<uint8_t> PacFile() {
  Bytes b;
  b.U16(3);
  b.U8(0x00).U8(0x00).U8(0xF8);  // red
  b.U8(0xFF).U8(0x00).U8(0xFF);  // key 0xFF00FF
  b.U8(0xF8).U8(0x00).U8(0x00);  // blue
  // 4 x 2: a run of three 0, literals 2 1 2 0, a run of one 2.
  Bytes run;
  run.U8(0x82).U8(0).U8(0x03).U8(2).U8(1).U8(2).U8(0).U8(0x80).U8(2);
  b.U16(4).U16(2).U24(static_cast<uint32_t>(run.data.size())).Append(run.data);
  const uint8_t indices[] = {2, 2, 0, 1};
  const std::vector<uint8_t> packed = texture_builder::PackPaaLzss(indices, 4);
  b.U16(1234).U16(8765).U16(2).U16(2).U24(static_cast<uint32_t>(packed.size())).Append(packed);
  return b.End().data;
}

TEST(PacFileTest, PacPaletteLevelsDecodeThroughTheirPalette) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  Scanned file(PacFile(), "data\\old.pac");
  ASSERT_TRUE(file.ok);
  EXPECT_EQ(file.source.GetFormat(), PacFormat::P8);
  EXPECT_EQ(file.source.GetMipmapCount(), 2);
  EXPECT_EQ(file.source.Palette().transparentIndex, 1);
  EXPECT_TRUE(file.source.IsTransparent());
  const uint16_t red = 0x8000 | 31 << 10;
  const uint16_t blue = 0x8000 | 31;
  // The key entry takes the average colour (0xFF802020) without alpha.
  const uint16_t key = (0x80 >> 3) << 10 | (0x20 >> 3) << 5 | (0x20 >> 3);
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(file.Load(0, PacFormat::ARGB1555, pixels));
  const uint16_t first[] = {red, red, red, blue, key, blue, red, blue};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(At16(pixels, static_cast<size_t>(i)), first[i]) << i;
  ASSERT_TRUE(file.Load(1, PacFormat::ARGB1555, pixels));
  const uint16_t second[] = {blue, blue, red, key};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At16(pixels, static_cast<size_t>(i)), second[i]) << i;
  EXPECT_TRUE(log.Contains(Slot::LstF, "Obsolete palette format texture"));
  // A P8 level goes only to the two 16-bit colour formats.
  EXPECT_FALSE(file.Load(0, PacFormat::ARGB4444, pixels));
}

TEST(PacFileTest, WrittenPacFilesDecodeToTheirPalettesColours) {
  texture_builder::PacImage image;
  image.palette = {0xF80000, 0x00FC00, 0x0000F8, 0x00FFFF};
  image.width = 8;
  image.height = 4;
  uint32_t state = 12345;
  for (const uint32_t pixels : {32u, 8u}) {
    std::vector<uint8_t> indices;
    for (uint32_t i = 0; i < pixels; ++i) {
      state = state * 1103515245u + 12345u;
      // Runs and single indices both.
      indices.push_back(static_cast<uint8_t>(i % 7 < 3 ? 1 : (state >> 16) % 4));
    }
    image.levels.push_back(indices);
  }
  image.paletteLzw = {false, true};
  // Colour per index for the two destinations; the key (index 3) takes
  // the average colour 0x802020 without alpha.
  const uint16_t as1555[] = {0xFC00, 0x83E0, 0x801F, 0x4084};
  const uint16_t as565[] = {0xF800, 0x07E0, 0x001F, 0x8104};
  Scanned file(texture_builder::WritePac(image), "data\\written.pac");
  ASSERT_TRUE(file.ok);
  ASSERT_EQ(file.source.GetMipmapCount(), 2);
  EXPECT_EQ(file.levels[1].width, 4);
  EXPECT_EQ(file.levels[1].height, 2);
  for (int mip = 0; mip < 2; ++mip) {
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(file.Load(mip, PacFormat::ARGB1555, pixels)) << mip;
    for (size_t i = 0; i < image.levels[mip].size(); ++i) {
      EXPECT_EQ(At16(pixels, i), as1555[image.levels[mip][i]]) << mip << " " << i;
    }
    ASSERT_TRUE(file.Load(mip, PacFormat::RGB565, pixels)) << mip;
    for (size_t i = 0; i < image.levels[mip].size(); ++i) {
      EXPECT_EQ(At16(pixels, i), as565[image.levels[mip][i]]) << mip << " " << i;
    }
  }
}

TEST(PacFileTest, RunsStopAtTheLevelsSize) {
  // A run of 128 in a 2 x 2 level: four pixels written, nothing past them.
  Bytes b;
  b.U16(1).U8(0).U8(0).U8(0xF8);
  b.U16(2).U16(2).U24(2).U8(0xFF).U8(0);
  Scanned file(b.End().data, "data\\run.pac");
  ASSERT_TRUE(file.ok);
  PacLevelMem& level = file.levels[0];
  level.SetDestFormat(PacFormat::ARGB1555);
  std::vector<uint8_t> buffer(level.DestinationBytes() + 4, 0xAB);
  EXPECT_TRUE(
      file.source.GetMipmapData(std::span<uint8_t>(buffer.data(), buffer.size() - 4), level, 0));
  EXPECT_EQ(At16(buffer, 3), 0x8000 | 31 << 10);
  EXPECT_EQ(buffer[8], 0xAB);
  EXPECT_EQ(buffer[11], 0xAB);
}

TEST(PacFileTest, TagsAndPalettesInTheHeaderScan) {
  const std::vector<uint8_t> level = U16s({1, 2, 3, 4});
  const std::vector<uint8_t> packed = texture_builder::PackPaaLzss(level.data(), 8);
  auto untagged = [&](uint32_t paletteCount) {
    Bytes b;
    b.U16(paletteCount);
    for (uint32_t i = 0; i < paletteCount; ++i) b.U8(i).U8(0).U8(0);
    return b.Level(2, 2, packed).End().data;
  };
  {
    // No tag: ".paa" is ARGB4444 from the first byte, ".pac" the palette form.
    Scanned paa(untagged(0), "data\\plain.paa");
    ASSERT_TRUE(paa.ok);
    EXPECT_EQ(paa.source.GetFormat(), PacFormat::ARGB4444);
    EXPECT_EQ(paa.source.GetAverageColor(), 0x80C02020u);
    Scanned pac(untagged(0), "data\\plain.pac");
    EXPECT_EQ(pac.source.GetFormat(), PacFormat::P8);
    EXPECT_EQ(pac.source.GetAverageColor(), 0xFF802020u);
    // The PAA test is case-sensitive.
    Scanned upper(untagged(0), "data\\PLAIN.PAA");
    EXPECT_EQ(upper.source.GetFormat(), PacFormat::P8);
  }
  EXPECT_TRUE(Scanned(untagged(256), "data\\p.pac").ok);
  EXPECT_FALSE(Scanned(untagged(257), "data\\p.pac").ok);
  {
    Bytes b;
    b.U16(0x4444).Section("CGVA", 0x40112233).Section("GALF", 1).Section("CXAM", 0xFFEEDDCC);
    b.U16(3).U8(0xFF).U8(0x00).U8(0xFF).U8(1).U8(2).U8(3).U8(0xFF).U8(0xFF).U8(0x00);
    Scanned keys(b.Level(2, 2, packed).End().data);
    ASSERT_TRUE(keys.ok);
    const PacPalette& p = keys.source.Palette();
    EXPECT_EQ(p.transparentIndex, 2);  // the later of the two keys
    EXPECT_EQ(p.entries[2], 0x112233u);
    EXPECT_EQ(p.entries[0], 0xFF00FFu);
    EXPECT_TRUE(keys.source.IsAlpha());
    EXPECT_TRUE(keys.source.IsAlphaNonOpaque());  // average alpha 0x40
    EXPECT_EQ(keys.source.GetMaxColor(), 0xFFEEDDCCu);
    EXPECT_FLOAT_EQ(p.averageColor[0], 0x11 * 0.003921569f);
    EXPECT_FLOAT_EQ(p.averageColor[3], 0x40 * 0.003921569f);
  }
}

// A source whose file is replaced between scans.
class ReplacedFileSource final : public TextureSourcePacBase {
 public:
  std::unique_ptr<QIStream> OpenStream() override {
    return std::make_unique<QIStrStream>(file.data(), static_cast<int32_t>(file.size()));
  }
  std::vector<uint8_t> file;
};

TEST(PacFileTest, ARescanStartsFromANewPalette) {
  const std::vector<uint8_t> packed = texture_builder::PackPaaLzss(U16s({1, 2, 3, 4}).data(), 8);
  Bytes keyed;
  keyed.U16(0x4444).Section("CGVA", 0x40112233).Section("GALF", 3).Section("CXAM", 0xFFEEDDCC);
  keyed.U16(3).U8(0xFF).U8(0x00).U8(0xFF).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6);
  keyed.Level(2, 2, packed).End();
  Bytes plain;
  plain.U16(0x4444).U16(1).U8(7).U8(8).U8(9).Level(2, 2, packed).End();

  ReplacedFileSource source;
  source.SetName("data\\t.paa");
  PacLevelMem levels[10];
  source.file = keyed.data;
  ASSERT_TRUE(source.Init(levels, 10));
  ASSERT_EQ(source.Palette().count, 3);
  source.file = plain.data;
  ASSERT_TRUE(source.Init(levels, 10));

  // Nothing of the first file's palette, flags or colours is left.
  const Scanned fresh(plain.data, "data\\t.paa");
  ASSERT_TRUE(fresh.ok);
  const PacPalette& got = source.Palette();
  const PacPalette& want = fresh.source.Palette();
  EXPECT_EQ(got.count, 1);
  EXPECT_EQ(got.transparentIndex, want.transparentIndex);
  EXPECT_EQ(got.isTransparent, want.isTransparent);
  EXPECT_EQ(got.isAlpha, want.isAlpha);
  EXPECT_EQ(got.isAlphaNonOpaque, want.isAlphaNonOpaque);
  EXPECT_EQ(got.hasMaxColor, want.hasMaxColor);
  EXPECT_EQ(got.maxColor, want.maxColor);
  EXPECT_EQ(got.averagePacked, want.averagePacked);
  EXPECT_TRUE(got.entries == want.entries);
}

// The file's bytes handed out in pieces of a few bytes, as a bank hands out
// its pages: a level header may start a piece or straddle two.
class ChoppedStream final : public QIStream {
 public:
  ChoppedStream(const std::vector<uint8_t>& bytes, uint64_t pieceSize)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    current.buffer.Free();
    if (position >= bytes_.size()) return PosQIStreamBuffer(nullptr, position, 0);
    const uint64_t start = position / pieceSize_ * pieceSize_;
    const uint64_t length = std::min<uint64_t>(pieceSize_, bytes_.size() - start);
    return PosQIStreamBuffer(Ref<QIStreamBuffer>(new QIStreamBufferTemp(
                                 bytes_.data() + start, static_cast<int32_t>(length))),
                             start, length);
  }
  bool PreloadBuffer(RequestableObject*, std::unique_ptr<RequestableObject::RequestContext>,
                     int32_t, uint64_t, uint64_t) override {
    return true;
  }
  uint64_t GetDataSize() const override { return bytes_.size(); }
  std::unique_ptr<QIStream> Clone() const override {
    return std::make_unique<ChoppedStream>(bytes_, pieceSize_);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  const uint64_t pieceSize_;
};

class ChoppedSource final : public TextureSourcePacBase {
 public:
  ChoppedSource(const std::vector<uint8_t>& file, uint64_t pieceSize)
      : file_(file), pieceSize_(pieceSize) {}
  std::unique_ptr<QIStream> OpenStream() override {
    return std::make_unique<ChoppedStream>(file_, pieceSize_);
  }

 private:
  const std::vector<uint8_t>& file_;
  const uint64_t pieceSize_;
};

TEST(PacFileTest, FilesReadInSmallPiecesScanAndLoadAsInOne) {
  const ReportLinesWhileSilenced lines;
  texture_builder::PaaOptions lzo;
  lzo.lzo = true;
  texture_builder::PaaOptions offsets;
  offsets.offsets = true;
  std::vector<std::vector<uint8_t>> dxt1Levels;
  for (uint32_t side = 32; side >= 4; side /= 2) {
    std::vector<uint8_t> level(side * side / 2);
    for (size_t i = 0; i < level.size(); ++i) level[i] = static_cast<uint8_t>(i * 7 + side);
    dxt1Levels.push_back(level);
  }
  const std::vector<uint8_t> texels =
      U16s({0xF123, 0x0456, 0x8789, 0x7ABC, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
            0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC});
  const struct Case {
    const char* what;
    const char* name;
    std::vector<uint8_t> file;
    PacFormat into;
  } cases[] = {
      {"DXT1", "data\\a.paa", texture_builder::WritePaa(Image(71, 16, 32, 32, dxt1Levels), {}),
       PacFormat::ARGB1555},
      {"DXT1 LZO", "data\\a.paa", texture_builder::WritePaa(Image(71, 16, 32, 32, dxt1Levels), lzo),
       PacFormat::ARGB1555},
      {"DXT1 offsets", "data\\a.paa",
       texture_builder::WritePaa(Image(71, 16, 32, 32, dxt1Levels), offsets), PacFormat::DXT1},
      {"ARGB4444", "data\\b.paa",
       texture_builder::WritePaa(Image(87, 16, 4, 4, {texels, U16s({1, 2, 3, 4})}), {}),
       PacFormat::ARGB4444},
      {"PAC", "data\\old.pac", PacFile(), PacFormat::ARGB1555},
  };
  for (const Case& c : cases) {
    Scanned whole(c.file, c.name);
    ASSERT_TRUE(whole.ok) << c.what;
    ASSERT_GT(whole.source.GetMipmapCount(), 1) << c.what;
    for (const uint64_t pieceSize : {1u, 2u, 3u, 5u, 7u, 8u, 13u, 64u}) {
      ChoppedSource chopped(c.file, pieceSize);
      chopped.SetName(c.name);
      PacLevelMem levels[10];
      ASSERT_TRUE(chopped.Init(levels, 10)) << c.what << " " << pieceSize;
      ASSERT_EQ(chopped.GetMipmapCount(), whole.source.GetMipmapCount())
          << c.what << " " << pieceSize;
      EXPECT_EQ(chopped.GetFormat(), whole.source.GetFormat()) << c.what << " " << pieceSize;
      EXPECT_EQ(chopped.Palette().count, whole.source.Palette().count) << c.what;
      EXPECT_TRUE(chopped.Palette().entries == whole.source.Palette().entries) << c.what;
      for (int i = 0; i < chopped.GetMipmapCount(); ++i) {
        EXPECT_EQ(levels[i].width, whole.levels[i].width) << c.what << " " << pieceSize << " " << i;
        EXPECT_EQ(levels[i].height, whole.levels[i].height) << c.what << " " << pieceSize;
        EXPECT_EQ(levels[i].start, whole.levels[i].start) << c.what << " " << pieceSize;
        std::vector<uint8_t> want;
        ASSERT_TRUE(whole.Load(i, c.into, want)) << c.what << " " << i;
        levels[i].SetDestFormat(c.into);
        std::vector<uint8_t> got(levels[i].DestinationBytes(), 0xAB);
        ASSERT_TRUE(chopped.GetMipmapData(got, levels[i], i)) << c.what << " " << pieceSize;
        EXPECT_EQ(got, want) << c.what << " " << pieceSize << " " << i;
      }
    }
  }
}

// What a header scan answers, with the lines it reported.
struct ScanAnswer {
  bool ok = false;
  int mips = 0;
  std::vector<int> levels;  // width, height and start of each level asked
  std::vector<std::string> errors;
  friend bool operator==(const ScanAnswer&, const ScanAnswer&) = default;
};

void PrintTo(const ScanAnswer& answer, std::ostream* out) {
  *out << (answer.ok ? "ok" : "failed") << ", " << answer.mips << " mips, levels";
  for (const int v : answer.levels) *out << " " << v;
  for (const std::string& error : answer.errors) *out << "; " << error;
}

ScanAnswer ScanOf(TextureSourcePacBase& source, int maxLevels) {
  RecordingFrameFunctions log;
  PacLevelMem levels[16];
  ScanAnswer answer;
  answer.ok = source.Init(levels, maxLevels);
  answer.mips = source.GetMipmapCount();
  for (int i = 0; i < maxLevels; ++i) {
    answer.levels.insert(answer.levels.end(), {levels[i].width, levels[i].height, levels[i].start});
  }
  answer.errors = log.Texts(Slot::ErrF);
  return answer;
}

// Block levels of 32 x 32 down to 4 x 4 whose bytes read as a valid level
// header (2056 x 2056) wherever a scan might wrongly look.
std::vector<uint8_t> HeaderLikeLevel(uint32_t side, size_t extra = 0) {
  return std::vector<uint8_t>(side * side / 2 + extra, 0x08);
}

// A memory source whose stream counts the runs it copies ahead.
class CountingMemorySource final : public TextureSourcePacBase {
 public:
  explicit CountingMemorySource(const std::vector<uint8_t>& file) : file_(file) {}
  std::unique_ptr<QIStream> OpenStream() override {
    return std::make_unique<Stream>(file_, copied);
  }
  int copied = 0;

 private:
  class Stream final : public QIStrStream {
   public:
    Stream(const std::vector<uint8_t>& file, int& copied)
        : QIStrStream(file.data(), static_cast<int32_t>(file.size())), copied_(copied) {}
    int CopyLoaded(std::span<LoadedBytesWanted> wanted) const override {
      const int n = QIStrStream::CopyLoaded(wanted);
      copied_ += n;
      return n;
    }

   private:
    int& copied_;
  };
  const std::vector<uint8_t>& file_;
};

// A memory stream copies the later level headers of a DXT file from where
// plain levels would put them; a file laid out otherwise must scan exactly
// as read header by header (a stream that copies nothing ahead).
TEST(PacFileTest, LevelHeadersReadAheadScanAsReadOneByOne) {
  const auto dxt1 = [] { return Bytes().U16(0xFF01).U16(0); };
  const auto plainChain = [&](uint32_t from) {
    Bytes b = dxt1();
    for (uint32_t side = from; side >= 4; side /= 2) b.Level(side, side, HeaderLikeLevel(side));
    return b.End();
  };
  Bytes cut = dxt1();
  cut.Level(32, 32, HeaderLikeLevel(32)).Level(16, 16, HeaderLikeLevel(16)).U16(8).U16(8);
  const struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int maxLevels;
  } cases[] = {
      {"plain", plainChain(32).data, 10},
      {"plain, three levels asked", plainChain(32).data, 3},
      {"plain, one level asked", plainChain(32).data, 1},
      {"a level longer than its blocks",
       dxt1()
           .Level(32, 32, HeaderLikeLevel(32))
           .Level(16, 16, HeaderLikeLevel(16, 3))
           .Level(8, 8, HeaderLikeLevel(8))
           .Level(4, 4, HeaderLikeLevel(4))
           .End()
           .data,
       10},
      {"the packed flag on a width",
       dxt1()
           .Level(32, 32, HeaderLikeLevel(32))
           .Level(16 | 0x8000, 16, HeaderLikeLevel(16))
           .Level(8, 8, HeaderLikeLevel(8))
           .End()
           .data,
       10},
      {"an end marker early",
       dxt1().Level(32, 32, HeaderLikeLevel(32)).Level(16, 16, HeaderLikeLevel(16)).End().data, 10},
      {"cut inside a header", cut.data, 10},
      {"an extreme size",
       dxt1()
           .Level(32, 32, HeaderLikeLevel(32))
           .Level(8000, 16, HeaderLikeLevel(16))
           .Level(8, 8, HeaderLikeLevel(8))
           .End()
           .data,
       10},
      {"the palette escape",
       dxt1()
           .Level(32, 32, HeaderLikeLevel(32))
           .U16(1234)
           .U16(8765)
           .Level(16, 16, HeaderLikeLevel(16))
           .Level(8, 8, HeaderLikeLevel(8))
           .End()
           .data,
       10},
      {"a first level longer than its blocks",
       dxt1().Level(32, 32, HeaderLikeLevel(32, 1)).Level(16, 16, HeaderLikeLevel(16)).End().data,
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingMemorySource whole(c.file);
    whole.SetName("data\\test.paa");
    ChoppedSource oneByOne(c.file, c.file.size());
    oneByOne.SetName("data\\test.paa");
    const ScanAnswer ahead = ScanOf(whole, c.maxLevels);
    EXPECT_EQ(ahead, ScanOf(oneByOne, c.maxLevels));
    // Where the guesses hold, every later header came from the copies.
    if (c.what == std::string("plain")) {
      EXPECT_EQ(ahead.mips, 4);
      EXPECT_EQ(whole.copied, 3);
    }
  }
}

// DXT files of a bank, laid out at many places of its pages (a level
// header may straddle two), scanned through the file server while their
// pages are not yet cached and again once they are: every scan answers as
// the file read header by header from memory. Packed entries are read from
// memory blocks, stored ones from the server's pages.
TEST(PacFileTest, FilesInABankScanTheSameColdAndCached) {
  std::vector<std::vector<uint8_t>> levels;
  for (uint32_t side = 256; side >= 4; side /= 2) levels.push_back(HeaderLikeLevel(side));
  texture_builder::PaaOptions lzo;
  lzo.lzo = true;
  const std::vector<uint8_t> files[] = {
      texture_builder::WritePaa(Image(71, 16, 256, 256, levels), {}),
      texture_builder::WritePaa(Image(71, 16, 256, 256, levels), lzo),
  };
  bank_writer::Bank bank = vorn::test::ExtendedBank({{"prefix", "scan"}}, {});
  std::vector<std::pair<std::string, const std::vector<uint8_t>*>> names;
  for (int i = 0; i < 12; ++i) {
    // Fillers of odd sizes move each texture to another place of a page.
    bank.entries.push_back(
        vorn::test::BankEntry("fill" + std::to_string(i), std::string(i * 1361 % 4096, 'f')));
    const std::vector<uint8_t>& file = files[i % 2];
    const std::string name = "data\\t" + std::to_string(i) + ".paa";
    bank.entries.push_back(
        vorn::test::BankEntry(name, std::string(file.begin(), file.end()), i % 3 == 2));
    names.emplace_back("scan\\" + name, &file);
  }
  vorn::test::BankDataFolder folder;
  folder.WriteBank("scan", bank);
  const Ref<QFBank> opened = folder.Open("scan");
  ASSERT_TRUE(opened);
  AddBank(opened.Get());
  TextureHeaders().SetEnabled(false);
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, file] : names) {
      SCOPED_TRACE(name + (round == 0 ? " cold" : " cached"));
      TextureSourcePac inBank;
      inBank.SetName(name.c_str());
      ChoppedSource oneByOne(*file, file->size());
      oneByOne.SetName(name.c_str());
      const ScanAnswer answer = ScanOf(inBank, 10);
      EXPECT_TRUE(answer.ok);
      EXPECT_EQ(answer.mips, 7);
      EXPECT_EQ(answer, ScanOf(oneByOne, 10));
    }
  }
  TextureHeaders().SetEnabled(true);
  RemoveBank(opened.Get());
}

// Texture names open only inside the data: no absolute path, drive letter
// or ".." element, wherever it stands.
TEST(PacFileTest, NamesThatStayInsideTheData) {
  const struct {
    const char* name;
    bool contained;
  } cases[] = {
      {"data\\t.paa", true},    {"a/b\\c.paa", true},   {"..a\\b.paa", true},
      {"a..\\b.paa", true},     {"a\\...\\b", true},    {"a\\.\\b", true},
      {"data\\t..paa", true},   {"..", false},          {"..\\t.paa", false},
      {"a\\..\\t.paa", false},  {"a/../t.paa", false},  {"a\\..", false},
      {"a\\b\\../c", false},    {"c:t.paa", false},     {"data\\t.paa:x", false},
      {"\\data\\t.paa", false}, {"/data/t.paa", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsContainedDataName(c.name), c.contained) << c.name;
  EXPECT_FALSE(IsContainedDataName(nullptr));
}

TEST(PacFileTest, LevelSizesTheScanAccepts) {
  struct Case {
    uint32_t width, height;
    bool ok;
  };
  const Case cases[] = {
      {1, 1, false}, {2, 2, true}, {4096, 4096, true}, {4097, 4, false}, {4, 4097, false}};
  for (const Case& c : cases) {
    RecordingFrameFunctions log;
    Bytes b;
    // The data length may run short: the scan reads headers only.
    b.U16(0xFF01).U16(0).U16(c.width).U16(c.height).U24(0);
    Scanned file(b.End().data);
    EXPECT_EQ(file.ok, c.ok) << c.width << "x" << c.height;
    if (!c.ok) {
      const std::vector<std::string> errors = log.Texts(Slot::ErrF);
      ASSERT_EQ(errors.size(), 2u);
      EXPECT_EQ(errors[0], "Extreme texture size (" + std::to_string(c.width) + "x" +
                               std::to_string(c.height) + ")");
      EXPECT_EQ(errors[1], "Texture init failed.");
      EXPECT_EQ(file.levels[0].width, 0);
    }
  }
}

TEST(PacFileTest, OffsetTableAndTheDxtStop) {
  std::vector<std::vector<uint8_t>> levels;
  for (uint32_t side = 256; side >= 2; side /= 2) levels.emplace_back(side * side, 0x11);
  Scanned dxt5(texture_builder::WritePaa(Image(77, 32, 256, 256, levels), {}));
  ASSERT_TRUE(dxt5.ok);
  // 256 down to 4: the 2 x 2 level is not counted.
  EXPECT_EQ(dxt5.source.GetMipmapCount(), 7);

  texture_builder::PaaOptions withOffsets;
  withOffsets.offsets = true;
  Scanned three(texture_builder::WritePaa(
      Image(71, 16, 32, 16,
            {std::vector<uint8_t>(256), std::vector<uint8_t>(64), std::vector<uint8_t>(16)}),
      withOffsets));
  ASSERT_TRUE(three.ok);
  EXPECT_EQ(three.source.GetMipmapCount(), 3);
  EXPECT_EQ(three.levels[2].width, 8);
  EXPECT_EQ(three.levels[2].height, 4);
  EXPECT_GT(three.levels[2].start, three.levels[1].start);
  std::vector<uint8_t> blocks;
  EXPECT_TRUE(three.Load(2, PacFormat::DXT1, blocks));
}

TEST(PacFileTest, BadSectionsEndTheScan) {
  RecordingFrameFunctions log;
  Bytes longSection;
  longSection.U16(0xFF01).Text("GGATXXXX").U32(1000).U32(0);
  EXPECT_FALSE(Scanned(longSection.data).ok);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Texture init failed."));
  Bytes many;
  many.U16(0xFF01);
  for (int i = 0; i < 65; ++i) many.Section("XXXX", 0);
  EXPECT_FALSE(Scanned(many.U16(0).Level(4, 4, std::vector<uint8_t>(8)).End().data).ok);
  Bytes offsetsOutside;
  offsetsOutside.U16(0xFF01).Text("GGATSFFO").U32(8).U32(0x7FFFFFF0).U32(0x7FFFFFF0).U16(0);
  Scanned outside(offsetsOutside.Level(8, 8, std::vector<uint8_t>(32))
                      .Level(4, 4, std::vector<uint8_t>(8))
                      .End()
                      .data);
  ASSERT_TRUE(outside.ok);
  EXPECT_EQ(outside.source.GetMipmapCount(), 2);  // read from the headers, the offsets being none
}

TEST(PacFileTest, SixteenBitLengthPastTheFileFails) {
  Bytes b;
  b.U16(0x4444).U16(0).U16(4).U16(4).U24(0x100000).U32(0);
  EXPECT_FALSE(Scanned(b.data).ok);
}

TEST(PacFileTest, DamagedLevelsFailWithoutWritingPastTheLevel) {
  // A DXT1 level whose length does not match its size; an LZSS level with
  // a wrong checksum.
  Bytes badSize;
  badSize.U16(0xFF01).U16(0).Level(4, 4, std::vector<uint8_t>(6)).End();
  Scanned dxt(badSize.data);
  ASSERT_TRUE(dxt.ok);
  std::vector<uint8_t> blocks;
  EXPECT_FALSE(dxt.Load(0, PacFormat::DXT1, blocks));
  std::vector<uint8_t> packed = texture_builder::PackPaaLzss(U16s({1, 2, 3, 4}).data(), 8);
  packed.back() ^= 0x40;
  Bytes badSum;
  badSum.U16(0x4444).U16(0).Level(2, 2, packed).End();
  Scanned lzss(badSum.data);
  ASSERT_TRUE(lzss.ok);
  RecordingFrameFunctions log;
  std::vector<uint8_t> pixels;
  EXPECT_FALSE(lzss.Load(0, PacFormat::ARGB4444, pixels));
  EXPECT_TRUE(log.Contains(Slot::ErrF, "LZW Decode error"));
}

// LZWDecode over hand-made coder bytes.
int Decode(const std::vector<uint8_t>& coded, std::vector<uint8_t>& out, int64_t count,
           int rowBytes, int pitch) {
  QIStrStream stream(coded.data(), static_cast<int32_t>(coded.size()));
  return LZWDecode(stream, out, count, rowBytes, pitch);
}

TEST(PacFileTest, RingCoderEdgeCases) {
  // count 0 reads nothing, not even the checksum.
  std::vector<uint8_t> out(4, 0xAB);
  EXPECT_EQ(Decode({}, out, 0, 4, 4), 0);
  // 'a' then a back-reference one byte behind, four long: it repeats the
  // freshly written bytes.
  Bytes overlap;
  overlap.U8(0x01).U8('a').U8(0x01).U8(0x01).U32(5 * 'a');
  out.assign(5, 0);
  ASSERT_EQ(Decode(overlap.data, out, 5, 5, 5), 0);
  EXPECT_EQ(std::string(out.begin(), out.end()), "aaaaa");
  // A back-reference of 18 into a level of 4 stops at the level's size.
  Bytes longRef;
  longRef.U8(0x00).U8(0x00).U8(0x0F).U32(4 * ' ');
  out.assign(8, 0xAB);
  ASSERT_EQ(Decode(longRef.data, out, 4, 4, 4), 0);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "    ");
  EXPECT_EQ(out[4], 0xAB);
  // Rows that would not fit the destination are refused.
  std::vector<uint8_t> small(3);
  EXPECT_EQ(Decode(longRef.data, small, 4, 4, 4), -1);
}

TEST(PacFileTest, PixelsOfALoadedLevel) {
  std::vector<uint8_t> blocks = Dxt1Blocks();
  PacLevelMem level;
  level.width = 8;
  level.height = 8;
  level.dstFormat = static_cast<int8_t>(PacFormat::DXT1);
  // Block 1 (c0 == c1): index 3 is transparent green.
  EXPECT_EQ(level.GetPixel(blocks, 7, 0), 0x0000FF00u);
  EXPECT_EQ(level.GetPixel(blocks, 6, 0), 0xFF00FF00u);
  // Block 0: 31 -> 255, the thirds 21 -> 172 and 10 -> 82.
  EXPECT_EQ(level.GetPixel(blocks, 2, 1), 0xFFAC0052u);
  // u = 1.0 reads the last column.
  EXPECT_EQ(level.GetPixelUV(blocks, 1.0f, 0.0f), level.GetPixel(blocks, 7, 0));
  EXPECT_EQ(level.GetPixelUV(blocks, 0.0f, 0.0f), level.GetPixel(blocks, 0, 0));
}

}  // namespace
