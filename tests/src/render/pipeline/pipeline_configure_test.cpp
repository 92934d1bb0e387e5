// The shadow maps the video settings ask for, on the recording device:
// sizes and depth formats by shadow quality, the cascade count and the
// clamped levels, the local-light maps by their size class, what a second
// call remakes, and the server's case without graphics.

#include "src/render/pipeline/pipeline_configure.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

#include "src/render/pipeline/default_pipeline.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine_start_up.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using Settings = std::map<std::string, std::string>;

// A settings root with the "video" values given and "render" holding
// "reflections" when given.
TiXmlElement SettingsRoot(const Settings& video, const char* reflections = nullptr) {
  TiXmlElement root("config");
  TiXmlElement videoNode("video");
  for (const auto& [key, value] : video) videoNode.SetAttribute(key.c_str(), value.c_str());
  // TinyXML inserts a copy of the node, so the attributes have to be set before this call and the
  // local node may go out of scope.
  root.InsertEndChild(videoNode);
  // Null leaves the whole node out, while an empty string makes an attribute with no number in it.
  // The level test uses both.
  if (reflections != nullptr) {
    TiXmlElement render("render");
    render.SetAttribute("reflections", reflections);
    root.InsertEndChild(render);
  }
  return root;
}

// The graphics switch outlives a single test. It is turned on before and after each one, because
// one test here turns it off.
class ConfigureFixture : public RenderFixture {
 protected:
  ConfigureFixture() { TheEngineSwitches().graphicsEnabled = true; }
  ~ConfigureFixture() override {
    // The pipeline goes first, while the switch still has the value the test left it with.
    pipeline_.reset();
    TheEngineSwitches().graphicsEnabled = true;
  }

  DefaultPipeline& Make() {
    PipelineDesc desc;
    desc.renderThreadCount = 1;
    // Destroys the old pipeline before the new one is built; the assignment alone would have both
    // alive at once. References from an earlier Make are invalid from here on.
    pipeline_.reset();
    pipeline_ = std::make_unique<DefaultPipeline>(WithDevice(), desc);
    return *pipeline_;
  }
  size_t TexturesMade() const { return handles_.device->created.size(); }

  std::unique_ptr<DefaultPipeline> pipeline_;
};

uint32_t Side(const RenderTargetRef& map) {
  // An empty reference counts as side 0, so the tables can write "none made" as a size.
  return map ? map->Width() : 0;
}

// The side is 256 shifted left by the quality: 2 gives 1024 and 3 gives 2048. 18 is 16 + 2, so it
// has the size of quality 2 but tries the high-precision format first. Quality 0 makes maps of
// side 64 and stores 0. Turning the cascades off forces quality 0, which also drops the
// high-precision order, hence D16 for "18" with "0".
TEST_F(ConfigureFixture, TheShadowQualityChoosesTheMapSizeAndTheDepthFormatOrder) {
  struct Case {
    const char* shadow;
    const char* cascades;
    uint32_t side;
    uint32_t stored;
    uint32_t format;
    uint32_t cascadeCount;
  };
  const Case cases[] = {
      {"2", "4", 1024, 1024, kDepthFormatD16, 4},
      {"18", "4", 1024, 1024, kDepthFormatD24S8, 4},  // above 16: high precision first
      {"-1", "4", 4096, 4096, kDepthFormatD24S8, 4},  // quality 15, taken as 4
      {"1", "2", 512, 512, kDepthFormatD16, 2},
      {"3", "7", 2048, 2048, kDepthFormatD16, 4},
      {"18", "0", 64, 0, kDepthFormatD16, 0},  // cascades off: quality 0, stored 0
      {"x", "4", 64, 0, kDepthFormatD16, 4},   // no number: 0
  };
  for (const Case& c : cases) {
    DefaultPipeline& pipeline = Make();
    const TiXmlElement root = SettingsRoot({{"shadow", c.shadow}, {"shadowcascades", c.cascades}});
    EXPECT_TRUE(pipeline.Configure(&root));
    const ShadowMaps& maps = pipeline.Shadows();
    const std::string label = std::string(c.shadow) + "/" + c.cascades;
    for (const RenderTargetRef& map : maps.cascades) {
      ASSERT_TRUE(map) << label;
      EXPECT_EQ(map->Width(), c.side) << label;
      EXPECT_EQ(map->Height(), c.side) << label;
      EXPECT_EQ(map->DepthFormat(), c.format) << label;
      // Requires the shadow map flags to be present and lets other flags stand beside them.
      EXPECT_EQ(map->Flags() & kShadowMapFlags, kShadowMapFlags) << label;
    }
    EXPECT_EQ(maps.depthFormat, c.format) << label;
    // Compared with its own column because for quality 0 the stored size, 0, differs from the
    // maps' real side, 64.
    EXPECT_EQ(pipeline.Desc().shadowMapSize, c.stored) << label;
    EXPECT_EQ(pipeline.Desc().cascadeCount, c.cascadeCount) << label;
  }
}

TEST_F(ConfigureFixture, AFormatThatFailsIsFollowedByTheNextOfItsOrder) {
  DefaultPipeline& pipeline = Make();
  // Every try of the first format, retries included.
  Device().failTextures = RenderTarget::kDepthRetries + 1;
  const TiXmlElement root = SettingsRoot({{"shadow", "2"}});
  pipeline.Configure(&root);
  ASSERT_TRUE(pipeline.Shadows().cascades[0]);
  EXPECT_EQ(pipeline.Shadows().depthFormat, kDepthFormatD24S8) << "D16 failed, D24S8 next";
  // The last cascade is checked as well: the format that worked for the first map has to hold for
  // the rest.
  EXPECT_EQ(pipeline.Shadows().cascades[3]->DepthFormat(), kDepthFormatD24S8);
}

// A size class n gives spot maps of 256 shifted left by n, so class 2 is 1024 and class 3 is 2048.
// Class 0 takes half the cascade side instead. The first omni level is a quarter of the spot side
// and each further level halves: 512 gives 128, 64, 32, 16.
TEST_F(ConfigureFixture, LocalLightMapsTakeTheirSizeClassOrHalfTheCascadeSize) {
  struct Case {
    const char* shadow;
    const char* omni;
    uint32_t spot;
    std::vector<uint32_t> omniSides;  // levels 0 to 3; empty: none made
  };
  const Case cases[] = {
      {"2", "0", 512, {128, 64, 32, 16}},  // half of 1024
      {"1", "0", 256, {64, 32, 16, 8}},    // half of 512
      {"0", "0", 0, {}},                   // half of 64 is too small
      {"2", "2", 1024, {256, 128, 64, 32}},
      {"2", "9", 2048, {512, 256, 128, 64}},  // taken as 3
  };
  for (const Case& c : cases) {
    DefaultPipeline& pipeline = Make();
    const TiXmlElement root = SettingsRoot({{"shadow", c.shadow}, {"omnishadow", c.omni}});
    pipeline.Configure(&root);
    const ShadowMaps& maps = pipeline.Shadows();
    const std::string label = std::string(c.shadow) + "/" + c.omni;
    for (uint32_t group = 0; group < 4; ++group) {
      EXPECT_EQ(Side(maps.spots[group]), c.spot) << label << " spot " << group;
      for (uint32_t level = 0; level < 4; ++level) {
        // The omni maps are one flat array of four levels per group, so group 2, level 1 is entry
        // 9.
        const RenderTargetRef& omni = maps.omni[group * 4 + level];
        EXPECT_EQ(Side(omni), c.omniSides.empty() ? 0u : c.omniSides[level])
            << label << " omni " << group << "/" << level;
        if (omni) {
          EXPECT_EQ(omni->Flags() & kOmniShadowMapFlags, kOmniShadowMapFlags) << label;
        }
      }
    }
    // The binding is the first omni map, and null when none was made.
    EXPECT_EQ(maps.omniBinding, maps.omni[0].get()) << label;
  }
}

// Light levels are kept in 0 to 2 and reflection levels in 0 to 3. A missing value and an
// unreadable one differ: without "llevel" the level is 2, but "many" gives 0.
TEST_F(ConfigureFixture, LevelsAreClampedAndMissingValuesTakeTheirDefaults) {
  struct Case {
    Settings video;
    const char* reflections;
    uint32_t light;
    uint32_t reflection;
  };
  const Case cases[] = {
      {{}, nullptr, 2, 0},
      {{{"llevel", "7"}}, "-1", 2, 0},
      {{{"llevel", "-3"}}, "9", 0, 3},
      {{{"llevel", "1"}}, "2", 1, 2},
      {{{"llevel", "many"}}, "", 0, 0},
  };
  for (const Case& c : cases) {
    DefaultPipeline& pipeline = Make();
    const TiXmlElement root = SettingsRoot(c.video, c.reflections);
    pipeline.Configure(&root);
    EXPECT_EQ(pipeline.Desc().lightLevel, c.light) << (c.reflections ? c.reflections : "-");
    EXPECT_EQ(pipeline.Desc().reflectionLevel, c.reflection)
        << (c.reflections ? c.reflections : "-");
  }
  DefaultPipeline& pipeline = Make();
  EXPECT_TRUE(pipeline.Configure(nullptr)) << "no settings at all";
  EXPECT_EQ(pipeline.Desc().shadowMapSize, 1024u) << "the default quality 2";
  EXPECT_EQ(pipeline.Desc().cascadeCount, 4u);
}

TEST_F(ConfigureFixture, ASecondCallWithTheSameValuesMakesNothingUnlessTheStoredSizeIsZero) {
  DefaultPipeline& pipeline = Make();
  const TiXmlElement root = SettingsRoot({{"shadow", "2"}, {"shadowcascades", "4"}});
  pipeline.Configure(&root);
  const size_t made = TexturesMade();
  const RenderTarget* const first = pipeline.Shadows().cascades[0].get();
  // The values match what is stored, so the maps are kept: no new texture, and the same object as
  // before.
  pipeline.Configure(&root);
  EXPECT_EQ(TexturesMade(), made);
  EXPECT_EQ(pipeline.Shadows().cascades[0].get(), first);

  const TiXmlElement off = SettingsRoot({{"shadowcascades", "0"}});
  pipeline.Configure(&off);
  const size_t afterOff = TexturesMade();
  EXPECT_GT(afterOff, made) << "a new size remakes the maps";
  // The stored size is 0 but the wanted side is 64, so the comparison fails on this call as well
  // and the maps are made again.
  pipeline.Configure(&off);
  EXPECT_GT(TexturesMade(), afterOff) << "a stored size of 0 never equals 64";
}

TEST_F(ConfigureFixture, WithoutGraphicsNothingIsReadOrMade) {
  DefaultPipeline& pipeline = Make();
  // Switched off after the pipeline is built, so only Configure runs without graphics.
  TheEngineSwitches().graphicsEnabled = false;
  const size_t made = TexturesMade();
  const TiXmlElement root =
      SettingsRoot({{"shadow", "4"}, {"shadowcascades", "3"}, {"llevel", "0"}}, "3");
  EXPECT_TRUE(pipeline.Configure(&root));
  EXPECT_EQ(TexturesMade(), made);
  const PipelineDesc& desc = pipeline.Desc();
  EXPECT_EQ(desc.cascadeCount, 0u);
  EXPECT_EQ(desc.shadowMapSize, 0u);
  // The settings ask for light level 0 and reflection level 3. Finding 2 and 0 shows that they
  // were not read.
  EXPECT_EQ(desc.lightLevel, 2u);
  EXPECT_EQ(desc.reflectionLevel, 0u);
  EXPECT_FALSE(pipeline.Shadows().cascades[0]);
}

}  // namespace
}  // namespace zrn::render_test
