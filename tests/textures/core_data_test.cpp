// The core textures and default materials made at start-up and let go at
// shutdown.

#include "textures/core_data.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_frame_functions.h"
#include "tests/world/global_config_text.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The names are deliberately uneven, so that the tests can see them being normalised:
// "core\Default_co" has a capital and no extension and is expected back as core\default_co.paa.
// The flare mask is a pattern and not a name. It fills sixteen entries, number 28 with 00 up to
// number 43 with 15.
constexpr const char* kCoreConfig = R"(
class CfgCoreData {
  textureHalf = "core\half.paa"; textureBlack = "core\black.paa"; textureZero = "core\zero.paa";
  textureDefault = "core\Default_co"; textureLine = "core\line.paa"; textureLine3D = "core\line3d.paa";
  textureTrack = "core\track.paa"; textureTrackFour = "core\track4.paa";
};
class CfgInGameUI {
  imageCornerElement = "ui\corner.paa";
  class Cursor {
    tactical = "ui\c1.paa"; move = "ui\c2.paa"; aim = "ui\c3.paa"; weapon = "ui\c4.paa"; freelook = "ui\c5.paa";
    select_target = "ui\c6.paa"; known_target = "ui\c7.paa"; lock_target = "ui\c8.paa";
    gunner_lock = "ui\c9.paa"; outArrow = "ui\c10.paa";
  };
  class Compass { texture0 = "ui\n.paa"; texture90 = "ui\e.paa"; texture180 = "ui\s.paa"; texture270 = "ui\w.paa"; };
};
class CfgWrapperUI {
  class Background { texture = "ui\back.paa"; };
  class TitleBar { texture = "ui\title.paa"; };
  class GroupBox2 { texture = "ui\box.paa"; };
};
class CfgWorlds {
  eyeFlare = "Core\EyeFlare.paa";
  maskTextureFlare = "Core\Mask_%02d.paa";
  heatHazeNoise = "core\haze.paa";
};
)";

// Gives each test its own configuration and a dummy text bank, and returns the process-wide core
// data and bank to their earlier state afterwards.
class CoreDataTest : public ::testing::Test {
 protected:
  // The configuration text is a parameter so that a derived fixture can run the same set-up over
  // other names. The fixture does not call InitCoreData, because the tests differ in the argument
  // they pass to it.
  explicit CoreDataTest(const char* config = kCoreConfig) : config_(config) {
    previous_ = InstallTextBank(&bank_);
  }
  ~CoreDataTest() override {
    // The core data goes first, while the bank it was loaded through is still installed. The
    // earlier bank must be back before the members are destroyed, or the installed pointer would
    // outlive bank_.
    ReleaseCoreData();
    InstallTextBank(previous_);
  }

  GlobalConfigText config_;
  TextBankDummy bank_;
  AbstractTextBank* previous_ = nullptr;
};

TEST_F(CoreDataTest, TheFixedEntriesAreNamedByTheConfigurationAndEntryZeroStaysEmpty) {
  InitCoreData(true);
  // An assertion that stops the test, since the checks below index the list up to this count.
  ASSERT_EQ(CoreTextureCount(), kCoreTextureCount);
  EXPECT_EQ(CoreTexture(0), nullptr);
  for (int i = 1; i < kCoreTextureCount; ++i) EXPECT_NE(CoreTexture(i), nullptr) << i;
  // The rows sample the different configuration classes and both ends of the mask range, so a
  // shifted entry shows up. The order is not that of the configuration text: the second track
  // texture is entry 22, after the entries from CfgWrapperUI.
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {1, "core\\half.paa"},     {4, "core\\default_co.paa"}, {11, "ui\\c5.paa"},
      {17, "ui\\corner.paa"},    {20, "ui\\box.paa"},         {22, "core\\track4.paa"},
      {26, "ui\\w.paa"},         {27, "core\\eyeflare.paa"},  {28, "core\\mask_00.paa"},
      {43, "core\\mask_15.paa"}, {44, "core\\haze.paa"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(CoreTexture(c.index)->GetName().CStr(), c.name) << c.index;
  // Entry 4 is the one textureDefault names, and the default is the same object, not a second load
  // of that file.
  EXPECT_EQ(DefaultCoreTexture(), CoreTexture(4));
  // The index one past the end answers null.
  EXPECT_EQ(CoreTexture(kCoreTextureCount), nullptr);
}

TEST_F(CoreDataTest, WithoutLoadAllOnlyTheFirstSixAreLoadedAndASecondCallKeepsThem) {
  InitCoreData(false);
  for (int i = 1; i <= 6; ++i) EXPECT_NE(CoreTexture(i), nullptr) << i;
  for (int i = 7; i < kCoreTextureCount; ++i) EXPECT_EQ(CoreTexture(i), nullptr) << i;
  // Kept as a pointer so that the second call can be shown to leave the very same texture in
  // place.
  const Texture* const half = CoreTexture(1);
  TexMaterial* const firstMaterial = DefaultMaterial(0);
  InitCoreData(true);
  EXPECT_EQ(CoreTexture(1), half);
  // The second call asks for everything, yet entry 7 stays empty: once the list exists, the
  // argument no longer matters. Loading the rest would need ReleaseCoreData first.
  EXPECT_EQ(CoreTexture(7), nullptr);
  // The materials are made again.
  EXPECT_NE(DefaultMaterial(0), nullptr);
  (void)firstMaterial;
}

TEST_F(CoreDataTest, TheSixDefaultMaterialsCarryTheirShadersModesAndColours) {
  InitCoreData(true);
  const uint32_t add = RenderFlagBit(RenderFlag::AddBlend);
  // Row i describes DefaultMaterial(i), so the order of the rows is part of what is checked.
  // Materials 1 and 2 share shaders, fog and light; the blend flag here and the emissive colour
  // below tell them apart.
  const struct {
    VertexShaderID vertex;
    PixelShaderID pixel;
    FogMode fog;
    MainLight light;
    uint32_t flags;
  } cases[] = {
      {VertexShaderID::ShadowVolume, PixelShaderID::White, FogMode::None, MainLight::Sun, 0},
      {VertexShaderID::Sprite, PixelShaderID::Sprite, FogMode::Alpha, MainLight::Sun, 0},
      {VertexShaderID::Sprite, PixelShaderID::Sprite, FogMode::Alpha, MainLight::Sun, add},
      {VertexShaderID::Basic, PixelShaderID::NonTL, FogMode::None, MainLight::None, 0},
      {VertexShaderID::Basic, PixelShaderID::NonTLFlare, FogMode::None, MainLight::Sun, add},
      {VertexShaderID::Basic, PixelShaderID::White, FogMode::None, MainLight::None, 0},
  };
  for (int i = 0; i < kDefaultMaterialCount; ++i) {
    const TexMaterial* const material = DefaultMaterial(i);
    ASSERT_NE(material, nullptr) << i;
    EXPECT_EQ(material->vertexShaderID, cases[i].vertex) << i;
    EXPECT_EQ(material->pixelShaderID, cases[i].pixel) << i;
    EXPECT_EQ(material->fogMode, cases[i].fog) << i;
    EXPECT_EQ(material->mainLight, cases[i].light) << i;
    EXPECT_EQ(material->renderFlags, cases[i].flags) << i;
  }
  EXPECT_FLOAT_EQ(DefaultMaterial(1)->diffuse.r, 0.15f);
  EXPECT_FLOAT_EQ(DefaultMaterial(1)->forcedDiffuse.g, 0.45f);
  EXPECT_FLOAT_EQ(DefaultMaterial(1)->emmisive.r, 0.0f);
  EXPECT_FLOAT_EQ(DefaultMaterial(2)->emmisive.r, 0.5f);
  EXPECT_FLOAT_EQ(DefaultMaterial(2)->emmisive.a, 0.0f);
  // The materials are numbered 0 to 5, so 6 and -1 are the nearest indices outside on either side.
  EXPECT_EQ(DefaultMaterial(6), nullptr);
  EXPECT_EQ(DefaultMaterial(-1), nullptr);
}

TEST_F(CoreDataTest, ANameIsListedOnceAndNewNamesFollowTheFixedEntries) {
  InitCoreData(true);
  // The capitals differ from the configuration's "ui\c3.paa", yet the lookup finds the fixed
  // entry. The cursor images start at entry 7, which puts the third one at 9.
  const Ref<Texture> known = CoreTextureByName("UI\\C3.paa");
  EXPECT_EQ(known.Get(), CoreTexture(9));
  EXPECT_EQ(CoreTextureCount(), kCoreTextureCount);
  const Ref<Texture> added = CoreTextureByName("ui\\extra.paa");
  // The fixed entries take 0 to 44, so the first new name lands at 45. Asking for it again returns
  // that entry and adds nothing, which is why the count below rises by one and not two.
  EXPECT_EQ(CoreTexture(45), added.Get());
  EXPECT_EQ(CoreTextureByName("ui\\extra.paa").Get(), added.Get());
  EXPECT_EQ(CoreTextureCount(), kCoreTextureCount + 1);
}

TEST_F(CoreDataTest, TheListGrowsByAtMostItsCapWithOneLine) {
  InitCoreData(false);
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  // Five names more than the list may take, each different so that none is found as already
  // listed.
  for (int i = 0; i < kMaxNamedCoreTextures + 5; ++i) {
    // Even past the cap the caller gets a texture; what stops is the listing.
    EXPECT_TRUE(CoreTextureByName(("ui\\many" + std::to_string(i) + ".paa").c_str()));
  }
  EXPECT_EQ(CoreTextureCount(), kCoreTextureCount + kMaxNamedCoreTextures);
  // The five refused names share a single report, so a caller that keeps asking cannot flood the
  // log.
  EXPECT_EQ(log.Texts(Slot::LstF).size(), 1u);
}

TEST_F(CoreDataTest, ReleasingEmptiesBothSetsAndTheMaterialBanksCache) {
  InitCoreData(true);
  // Puts something into the material cache, so that the zero after the release means it was
  // emptied and not that it was never filled.
  GetMaterialBank().Request("#core_data_test_cached");
  ASSERT_GT(GetMaterialBank().CachedCount(), 0u);
  ReleaseCoreData();
  EXPECT_EQ(CoreTextureCount(), 0);
  EXPECT_EQ(DefaultMaterial(0), nullptr);
  EXPECT_EQ(DefaultCoreTexture(), nullptr);
  EXPECT_EQ(GetMaterialBank().CachedCount(), 0u);
  // Releasing twice must be harmless: the fixture's destructor releases once more after this.
  ReleaseCoreData();
}

TEST(FlareMaskTest, OnlyASingleIntegerPlaceholderIsExpanded) {
  // A pattern is accepted when it holds exactly one %d or %i, with optional flags and a small
  // width; %% stands for a plain percent sign and does not count. With 7, "%-3d" pads on the right
  // to "7  " and "%+03d" gives "+07". Two placeholders, another conversion, a width of 999 or a
  // lone % at the end are refused, since the pattern comes from configuration and is used as a
  // format.
  const struct {
    const char* pattern;
    bool expands;
    const char* seven;
  } cases[] = {
      {"fl\\mask_%d.paa", true, "fl\\mask_7.paa"},
      {"fl\\mask_%02d.paa", true, "fl\\mask_07.paa"},
      {"fl\\mask_%i.paa", true, "fl\\mask_7.paa"},
      {"fl\\mask_%-3d.paa", true, "fl\\mask_7  .paa"},
      {"fl\\mask_%+3d.paa", true, "fl\\mask_ +7.paa"},
      {"fl\\mask_%+03d.paa", true, "fl\\mask_+07.paa"},
      {"fl\\100%%_%d.paa", true, "fl\\100%_7.paa"},
      {"fl\\mask.paa", false, ""},
      {"fl\\mask_%d_%d.paa", false, ""},
      {"fl\\mask_%s.paa", false, ""},
      {"fl\\mask_%n.paa", false, ""},
      {"fl\\mask_%999d.paa", false, ""},
      {"fl\\mask_%%d.paa", false, ""},
      {"fl\\mask_%", false, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(ExpandFlareMask(c.pattern, 7, out), c.expands) << c.pattern;
    // The output text is checked for accepted patterns alone; nothing is promised about it after a
    // refusal.
    if (c.expands) {
      EXPECT_EQ(out, c.seven);
    }
  }
}

// The first name climbs out of the data folder, the second is absolute, and the mask asks for a
// string instead of a number. The other names are usable, so the test can tell a skipped entry
// from an abandoned start-up.
constexpr const char* kBadConfig = R"(
class CfgCoreData {
  textureHalf = "..\..\etc\passwd"; textureBlack = "/abs/black.paa"; textureZero = "core\zero.paa";
  textureDefault = "core\default.paa"; textureLine = "core\line.paa"; textureLine3D = "core\line3d.paa";
  textureTrack = "core\track.paa"; textureTrackFour = "core\track4.paa";
};
class CfgWorlds { eyeFlare = "core\eye.paa"; maskTextureFlare = "core\mask_%s.paa"; heatHazeNoise = "core\haze.paa"; };
)";

class CoreDataBadNamesTest : public CoreDataTest {
 protected:
  // The text has to reach the base constructor, because config_ is built there before any test
  // body runs.
  CoreDataBadNamesTest() : CoreDataTest(kBadConfig) {}
};

TEST_F(CoreDataBadNamesTest, NamesOutsideTheDataAndABadMaskLoadNothingWithALineEach) {
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  InitCoreData(true);
  EXPECT_EQ(CoreTexture(1), nullptr);
  EXPECT_EQ(CoreTexture(2), nullptr);
  // Entry 3 follows two refused names and still loads: a bad name costs its own entry and no
  // other.
  EXPECT_NE(CoreTexture(3), nullptr);
  // One bad pattern empties all sixteen mask entries, while the haze texture right after them
  // loads.
  for (int i = 28; i <= 43; ++i) EXPECT_EQ(CoreTexture(i), nullptr) << i;
  EXPECT_NE(CoreTexture(44), nullptr);
  EXPECT_TRUE(log.Contains(Slot::LstF, "outside the data"));
  EXPECT_TRUE(log.Contains(Slot::LstF, "maskTextureFlare"));
}

}  // namespace
