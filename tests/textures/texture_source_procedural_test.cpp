// Textures computed from their names: the grammar, the kinds' arguments
// and defaults, their answers and a few of their pixels.
#include "textures/texture_source_procedural.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct Made {
  explicit Made(const char* name, int maxLevels = 10) {
    source = factory.Create(name, levels, maxLevels);
  }
  // Level i in the source's own format.
  std::vector<uint8_t> Level(int i, PacFormat format, uint8_t fill = 0xAB) {
    PacLevelMem& level = levels[i];
    level.SetDestFormat(format);
    std::vector<uint8_t> dst(level.DestinationBytes(), fill);
    ok = source->GetMipmapData(dst, level, i);
    return dst;
  }
  TextureSourceProcFactory factory;
  PacLevelMem levels[10];
  std::unique_ptr<ITextureSource> source;
  bool ok = false;
};

TEST(ProceduralTextureTest, NamesParseByTheGrammar) {
  struct Case {
    const char* name;
    ProcTexType kind;
  };
  const Case cases[] = {
      {"#(argb,8,8,3)color(0.5,0.5,1,1)", ProcTexType::Color},
      {"#(AI,64,1,1)FRESNEL()", ProcTexType::Fresnel},
      {"#(rgb,256,256,8)perlinnoise(4,4,0,1)", ProcTexType::PerlinNoise},
      {"#(ai,24,8,1)color(1,1,1,1)", ProcTexType::Invalid},   // not a power of two
      {"#(ai,64,64,8)color(1,1,1,1)", ProcTexType::Invalid},  // 64 < 2^7
      {"#(ai,64,64,7)color(1,1,1,1)", ProcTexType::Color},
      {"#(ai,8192,8,1)color(1,1,1,1)", ProcTexType::Invalid},  // sides at most 4,096
      {"#(ai,4096,4096,13)color(1,1,1,1)", ProcTexType::Color},
      {"#(ai,0,8,1)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(ai,8,8,0)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(ai,8,8,99)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(ai,+8,8,1)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(xy,8,8,1)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(ai,8,8,1)colour(1,1,1,1)", ProcTexType::Invalid},
      {"#ai,8,8,1)color(1,1,1,1)", ProcTexType::Invalid},
      {"#(ai,8,8,1", ProcTexType::Invalid},
      {"data\\a.paa", ProcTexType::Invalid},
  };
  for (const Case& c : cases) {
    ProcTexName name;
    EXPECT_EQ(ParseProcTexName(c.name, name), c.kind) << c.name;
  }
  ProcTexName name;
  ASSERT_EQ(ParseProcTexName("#(ARGB,16,4,2)point(anything)", name), ProcTexType::Point);
  EXPECT_EQ(name.width, 16);
  EXPECT_EQ(name.height, 4);
  EXPECT_EQ(name.mips, 2);
  EXPECT_EQ(name.format, PacFormat::ARGB8888);
  EXPECT_EQ(name.arguments, "anything");
}

TEST(ProceduralTextureTest, ColoursTakeTheirClassFromASuffixOrTheirColour) {
  struct Case {
    const char* name;
    int32_t usageClass;
    uint32_t average;
  };
  const Case cases[] = {
      {"#(argb,8,8,3)color(0.5,0.5,1,1)", 3, 0xFF8080FF},
      {"#(argb,8,8,3)color(0.5,0.5,1,1,co)", 0, 0xFF8080FF},
      {"#(argb,8,8,3)color(0.5,0.5,1,1,NOHQ)", 3, 0xFF8080FF},
      {"#(argb,8,8,3)color(1,1,1,0)", 7, 0x00FFFFFF},
      {"#(argb,8,8,3)color(0.3,0.9,0.1,1)", 2, 0xFF4CE61A},  // near enough to grey
      {"#(argb,8,8,3)color(0,1,0,1)", 0, 0xFF00FF00},
  };
  for (const Case& c : cases) {
    Made made(c.name);
    ASSERT_NE(made.source, nullptr) << c.name;
    EXPECT_EQ(made.source->GetUsageClass(), c.usageClass) << c.name;
    EXPECT_EQ(made.source->GetAverageColor(), c.average) << c.name;
    EXPECT_EQ(made.source->GetMipmapCount(), 1) << c.name;
    EXPECT_EQ(made.levels[0].width, 1) << c.name;
    EXPECT_EQ(made.levels[0].height, 1) << c.name;
    EXPECT_EQ(made.source->GetKindCode(), 0) << c.name;
  }
  Made grey("#(ai,1,1,1)color(0.5,0.5,0.5,0.02)");
  ASSERT_NE(grey.source, nullptr);
  EXPECT_TRUE(grey.source->IsAlpha());
  EXPECT_TRUE(grey.source->IsAlphaNonOpaque());
  const std::vector<uint8_t> ai = grey.Level(0, PacFormat::AI88);
  EXPECT_EQ(ai, (std::vector<uint8_t>{0x80, 0x05}));
  const std::vector<uint8_t> argb1555 = grey.Level(0, PacFormat::ARGB1555);
  EXPECT_EQ(argb1555[0] | argb1555[1] << 8, 16 << 10 | 16 << 5 | 16);
}

TEST(ProceduralTextureTest, NumbersBeginWithADigit) {
  for (const char* name :
       {"#(ai,8,8,1)color(-1,1,1,1)", "#(ai,8,8,1)color(.5,1,1,1)", "#(ai,8,8,1)color(1,1,1)",
        "#(ai,8,8,1)irradiance(-2)", "#(ai,8,8,1)dither(1)", "#(ai,8,8,1)perlinnoise(1,1,0,1,5)"}) {
    EXPECT_EQ(Made(name).source, nullptr) << name;
  }
  EXPECT_NE(Made("#(ai,8,8,1)irradiance(2e0)").source, nullptr);
}

TEST(ProceduralTextureTest, FresnelDefaultsAndItsChecks) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  Made fresnel("#(ai,64,1,1)fresnel()");
  ASSERT_NE(fresnel.source, nullptr);
  EXPECT_EQ(fresnel.source->GetFormat(), PacFormat::AI88);
  EXPECT_EQ(fresnel.levels[0].width, 64);
  EXPECT_EQ(fresnel.levels[0].height, 1);
  EXPECT_EQ(fresnel.source->GetUsageClass(), 4);
  EXPECT_EQ(fresnel.source->GetFlags(), 3);
  const std::vector<uint8_t> row = fresnel.Level(0, PacFormat::AI88);
  ASSERT_TRUE(fresnel.ok);
  // The defaults reflect nearly everything at grazing angles (u = 0) and
  // next to nothing head on (u = 1); the intensity byte is 0.
  EXPECT_GT(row[1], 200);
  EXPECT_LT(row[2 * 63 + 1], 5);
  EXPECT_EQ(row[2 * 32], 0);
  EXPECT_GT(row[2 * 8 + 1], row[2 * 32 + 1]);
  EXPECT_TRUE(log.Texts(Slot::LstF).empty());
  EXPECT_NE(Made("#(ai,8,1,1)fresnel(0,0)").source, nullptr);
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Fresnel n must be >0, given n=0,k=0",
                                      "Fresnel k must be >0, given n=0.001,k=0"}));
  log.Clear();
  EXPECT_NE(Made("#(ai,8,1,1)fresnelglass(0)").source, nullptr);
  EXPECT_EQ(log.Texts(Slot::LstF),
            std::vector<std::string>{"Glass refraction index must be >0, given 0"});
}

TEST(ProceduralTextureTest, LevelsHalveFromTheNamesSize) {
  Made perlin("#(ai,16,4,5)perlinnoise(4,4,0,1)");
  ASSERT_NE(perlin.source, nullptr);
  // 16x4, 8x2, 4x1: the level below 2 ends the list.
  EXPECT_EQ(perlin.source->GetMipmapCount(), 3);
  EXPECT_EQ(perlin.levels[2].width, 4);
  EXPECT_EQ(perlin.levels[2].height, 1);
  Made capped("#(ai,16,16,5)point()", 2);
  EXPECT_EQ(capped.source->GetMipmapCount(), 2);
}

TEST(ProceduralTextureTest, NoiseStaysInItsRangeAndLeavesOtherFormatsAlone) {
  Made perlin("#(ai,32,32,1)perlinnoise(8,8,0.25,0.75)");
  ASSERT_NE(perlin.source, nullptr);
  EXPECT_EQ(perlin.source->GetAverageColor(), 0x80808080u);
  const std::vector<uint8_t> pixels = perlin.Level(0, PacFormat::AI88);
  ASSERT_TRUE(perlin.ok);
  uint8_t least = 255;
  uint8_t most = 0;
  for (size_t i = 0; i < pixels.size(); i += 2) {
    EXPECT_EQ(pixels[i], pixels[i + 1]);
    least = std::min(least, pixels[i]);
    most = std::max(most, pixels[i]);
  }
  EXPECT_GE(least, 0.25 * 255 - 1);
  EXPECT_LE(most, 0.75 * 255 + 1);
  EXPECT_LT(least, most);
  const std::vector<uint8_t> dxt = perlin.Level(0, PacFormat::DXT1, 0x5C);
  EXPECT_TRUE(perlin.ok);
  EXPECT_EQ(dxt, std::vector<uint8_t>(dxt.size(), 0x5C));
  // The landscape's noise texture.
  const std::unique_ptr<ITextureSource> landscape = MakePerlinTexture(256, 256, 8, 256, 256, 0, 1);
  PacLevelMem levels[10];
  ASSERT_TRUE(landscape->Init(levels, 10));
  EXPECT_EQ(landscape->GetMipmapCount(), 8);
  EXPECT_EQ(landscape->GetFormat(), PacFormat::AI88);
}

TEST(ProceduralTextureTest, DitherFollowsTheBayerPattern) {
  uint16_t cells[4];
  BayerDither(cells, 2, 0, 255);
  const uint16_t expected[] = {31 * 0x101, 159 * 0x101, 223 * 0x101, 95 * 0x101};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cells[i], expected[i]) << i;
  Made dither("#(ai,4,4,1)dither(0,255)");
  ASSERT_NE(dither.source, nullptr);
  EXPECT_EQ(dither.source->GetUsageClass(), 10);
  EXPECT_EQ(dither.source->GetAverageColor(), 0x7F7F7F7Fu);
  // Dither ignores the name's mips: 4x4, 2x2, 1x1.
  EXPECT_EQ(dither.source->GetMipmapCount(), 3);
  const std::vector<uint8_t> level = dither.Level(0, PacFormat::AI88);
  ASSERT_TRUE(dither.ok);
  std::vector<int> values;
  for (size_t i = 0; i < level.size(); i += 2) values.push_back(level[i]);
  std::sort(values.begin(), values.end());
  // Sixteen distinct steps of the pattern.
  EXPECT_EQ(std::unique(values.begin(), values.end()) - values.begin(), 16);
  dither.Level(0, PacFormat::ARGB8888);
  EXPECT_FALSE(dither.ok);
}

TEST(ProceduralTextureTest, RenderTargetsAndTheirAnswers) {
  Made target("#(argb,64,64,1)r2t(mirror,0.5)");
  ASSERT_NE(target.source, nullptr);
  EXPECT_STREQ(target.source->GetRenderTargetName().CStr(), "mirror");
  EXPECT_EQ(target.source->GetRenderTargetValue(), 1.0f);
  EXPECT_EQ(target.source->GetUsageClass(), 14);
  EXPECT_FALSE(target.source->IsAlpha());
  const std::vector<uint8_t> pixels = target.Level(0, PacFormat::ARGB8888);
  EXPECT_TRUE(target.ok);
  EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
  EXPECT_EQ(Made("#(argb,64,64,1)r2t(mirror)").source, nullptr);
  Made other("#(argb,8,8,1)point()");
  EXPECT_STREQ(other.source->GetRenderTargetName().CStr(), "InValid");
  EXPECT_EQ(other.source->GetRenderTargetValue(), -1.0f);
  TextureSourceProcFactory factory;
  EXPECT_TRUE(factory.Check("#(argb,8,8,1)point()"));
  EXPECT_FALSE(factory.Check("#(argb,8,8,1)pointy()"));
  EXPECT_EQ(factory.GetUsageClass("#(ai,8,8,1)treecrown(0.5)"), 6);
  EXPECT_EQ(factory.GetKindCode("#(ai,8,8,1)perlinnoise(1,1,0,1)"), 2);
}

TEST(ProceduralTextureTest, TablesFillWithinTheirLevel) {
  // Each kind of table into a buffer exactly its level's size; the
  // sanitizer checks nothing is written past it.
  for (const char* name : {"#(ai,32,16,1)irradiance(2)", "#(argb,32,16,1)waterirradiance(1.5)",
                           "#(argb,32,16,1)treecrown(0.3)", "#(ai,32,16,1)treecrownamb(0.3)",
                           "#(argb,32,1,1)fresnelglass(1.5)", "#(argb,32,16,1)point()"}) {
    Made made(name);
    ASSERT_NE(made.source, nullptr) << name;
    made.Level(0, made.source->GetFormat());
    EXPECT_TRUE(made.ok) << name;
    made.Level(0, PacFormat::ARGB4444);
    EXPECT_EQ(made.ok, std::strstr(name, "point") != nullptr) << name;
  }
  Made irradiance("#(ai,4,4,1)irradiance(1)");
  const std::vector<uint8_t> pixels = irradiance.Level(0, PacFormat::AI88);
  // The first column is 0; the last row's alpha is 255 and the last
  // column's intensity 255.
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 0);
  EXPECT_EQ(pixels[2 * 15], 255);
  EXPECT_EQ(pixels[2 * 15 + 1], 255);
}

}  // namespace
