// The in-game UI's configuration: a configuration of the mandatory keys
// alone reads without a report, the optional pad style and hit zones
// absent; colours packed and clamped, texture names completed and
// lower-cased (the two marker images as written), names beyond the cap
// refused, the blink rate of the period, at most 16 FLIR names, and a
// missing key reported and read as empty.

#include "ui/ingame/in_game_ui_config.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/ui/ingame/in_game_ui_fixtures.h"
#include "textures/texture.h"

namespace in_game_ui_config_test {
namespace {

using in_game_ui_fixtures::ConfigText;
using in_game_ui_fixtures::Keys;
using in_game_ui_fixtures::MandatoryClasses;

// Gives each test a reader that parses configuration text and hands back the resulting
// InGameUIConfig, while a recorder collects the reports made on the way. Tests check both sides:
// the values read and whether a missing entry was reported.
class InGameUIConfigTest : public testing::Test {
 protected:
  // silenced_ takes the log switch's value before the body turns silencing off, so the destructor
  // can put back what it found for tests that run later in the same process.
  InGameUIConfigTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~InGameUIConfigTest() override { SetLogsSilenced(silenced_); }
  // The recorder is cleared first, so NoEntryReported speaks of the latest read alone. The old
  // ParamFile is destroyed here, while the returned configuration is a value of its own.
  InGameUIConfig Read(const std::string& text) {
    recorder_.Clear();
    config_ = std::make_unique<ParamFile>();
    entities_test::ParseConfig(*config_, text);
    return ReadInGameUIConfig(*config_, nullptr);
  }
  bool NoEntryReported() const {
    return recorder_.Contains(vorn::test::Slot::ErrorMessageLevel, "No entry");
  }
  // A null texture yields "(none)", so a texture that is absent fails a name comparison instead of
  // being dereferenced.
  static std::string NameOf(const Ref<Texture>& texture) {
    return texture ? texture->GetName().CStr() : "(none)";
  }
  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  std::unique_ptr<ParamFile> config_;
};

TEST_F(InGameUIConfigTest, TheMandatoryKeysAloneReadWithoutAReport) {
  const InGameUIConfig config = Read(ConfigText(MandatoryClasses()));
  EXPECT_FALSE(NoEntryReported()) << "every mandatory key is there";
  EXPECT_FALSE(config.padStyle);
  EXPECT_FALSE(config.hitZonesTexture);
  EXPECT_EQ(config.hitZonesShadow, 0);
  // The fixture's cursor colour {1, 0.5, 0, 1} packed as alpha, red, green, blue: FF, FF, 80, 00.
  EXPECT_EQ(config.cursor.color.value, 0xFFFF8000u);
  EXPECT_EQ(config.colorUnload.value, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(config.tankDirection.rect.height, 0.4f);
  EXPECT_FLOAT_EQ(config.cursor.throwCursorMaxScale, 1.7f);
  EXPECT_NE(std::string(config.hintSound.name.CStr()).find("hint"), std::string::npos);
  EXPECT_FLOAT_EQ(config.hintSound.volume, 0.5f);
  EXPECT_EQ(config.flirModeNames.size(), 2u);

  // With both optional entries.
  const InGameUIConfig both = Read(ConfigText(
      MandatoryClasses(),
      " xboxStyle = 1; class HitZones { hitZonesTexture = \"ui\\Zones\"; Shadow = 2; };"));
  EXPECT_TRUE(both.padStyle);
  // The text holds ui\Zones, so this one name shows both steps: lower-casing and the added ".paa".
  EXPECT_EQ(NameOf(both.hitZonesTexture), "ui\\zones.paa");
  EXPECT_EQ(both.hitZonesShadow, 2);
}

TEST_F(InGameUIConfigTest, TextureNamesAreCompletedAndLowerCasedExceptTheMarkers) {
  const InGameUIConfig config = Read(ConfigText(MandatoryClasses()));
  EXPECT_EQ(NameOf(config.tankDirection.turret), "ui\\turret.paa");
  EXPECT_EQ(NameOf(config.tankDirection.hull), "ui\\hull.pac") << "an extension is kept";
  EXPECT_TRUE(config.cursor.mission && config.cursor.customMark);
  EXPECT_EQ(std::string(InGameUITextureName("UI\\Mission", true).CStr()), "UI\\Mission.paa")
      << "the markers are asked for as written";
  // The dot in "a.b" belongs to a folder; a search over the whole path would take it for an
  // extension and leave ".paa" off.
  EXPECT_EQ(std::string(InGameUITextureName("a.b\\c", false).CStr()), "a.b\\c.paa")
      << "only the last part's extension counts";

  std::map<std::string, Keys> classes = MandatoryClasses();
  // One character more than the cap even before an extension is added, so the gun image stays
  // empty and the report names its key.
  classes["TankDirection"]["imageGun"] = "\"" + std::string(kMaxInGameUIName + 1, 'g') + "\"";
  // Four characters below the cap leave room for ".paa", which brings the completed name exactly
  // to the limit.
  classes["TankDirection"]["imageEngine"] = "\"" + std::string(kMaxInGameUIName - 4, 'e') + "\"";
  const InGameUIConfig capped = Read(ConfigText(classes));
  EXPECT_FALSE(capped.tankDirection.gun);
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "imageGun"));
  EXPECT_TRUE(capped.tankDirection.engine) << "a name at the cap is used";
}

TEST_F(InGameUIConfigTest, ColoursArePackedByRoundingAndClamped) {
  struct Case {
    const char* value;
    uint32_t packed;
  };
  // Components are scaled by 255 and rounded: 0.5 gives 127.5, hence 128 or 80; 0.2, 0.4 and 0.6
  // give 51, 102 and 153, or 33, 66 and 99. Three components imply full alpha, and values outside
  // 0 to 1 are clamped before packing, so -1 becomes 00 and 2 becomes FF.
  const Case cases[] = {
      {"{1, 0.5, 0, 1}", 0xFFFF8000u},
      {"{0.2, 0.4, 0.6}", 0xFF336699u},
      {"{-1, 0, 0, 0.5}", 0x80000000u},
      {"{2, 0, 0, 1}", 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    std::map<std::string, Keys> classes = MandatoryClasses();
    classes[""]["colorText"] = c.value;
    EXPECT_EQ(Read(ConfigText(classes)).colorText.value, c.packed) << c.value;
  }
}

TEST_F(InGameUIConfigTest, TheBlinkRateIsThePeriodsInverseAndNoneForNoPeriod) {
  struct Case {
    const char* period;
    float rate;
  };
  // Periods of 0.5 and 4 invert to 2 and 0.25. Zero and a negative period both mean no blinking
  // and give a rate of 0, so no division by zero or negative rate comes out.
  for (const Case& c : {Case{"0.5", 2.0f}, Case{"-1", 0.0f}, Case{"0", 0.0f}, Case{"4", 0.25f}}) {
    std::map<std::string, Keys> classes = MandatoryClasses();
    classes["Cursor"]["blinkingPeriod"] = c.period;
    EXPECT_FLOAT_EQ(Read(ConfigText(classes)).cursor.blinkRate, c.rate) << c.period;
  }
}

TEST_F(InGameUIConfigTest, AtMostSixteenFlirNamesAreKeptInOrder) {
  std::map<std::string, Keys> classes = MandatoryClasses();
  std::string names = "{";
  for (int i = 0; i < 20; ++i)
    names += std::string(i == 0 ? "" : ", ") + "\"M" + std::to_string(i) + "\"";
  // The key already ends in "[]", so the fixture writes it unchanged. Twenty names, M0 to M19, go
  // in, and the last four are dropped.
  classes["FLIRModeNames"]["FLIRModeName[]"] = names + "}";
  const InGameUIConfig config = Read(ConfigText(classes));
  // An assertion that ends the test on a wrong size, because front and back below need a list that
  // is not empty.
  ASSERT_EQ(config.flirModeNames.size(), kMaxFlirModeNames);
  EXPECT_EQ(std::string(config.flirModeNames.front().CStr()), "M0");
  EXPECT_EQ(std::string(config.flirModeNames.back().CStr()), "M15");
}

TEST_F(InGameUIConfigTest, AMissingKeyOrClassIsReportedAndReadsEmpty) {
  std::map<std::string, Keys> classes = MandatoryClasses();
  // One plain number and one colour array are dropped, so both kinds of missing value are covered.
  classes["Cursor"].erase("missionFade");
  classes["Cursor"].erase("color");
  const InGameUIConfig config = Read(ConfigText(classes));
  EXPECT_TRUE(NoEntryReported());
  EXPECT_EQ(config.cursor.missionFade, 0.0f);
  EXPECT_EQ(config.cursor.color.value, 0u);
  EXPECT_FLOAT_EQ(config.cursor.activeWidth, 0.02f) << "the rest is read";

  // Here even CfgInGameUI is absent, and the read still returns a complete, empty configuration.
  // Read cleared the recorder, so the report expected next comes from this text.
  const InGameUIConfig nothing = Read("class Other {};");
  EXPECT_TRUE(NoEntryReported());
  EXPECT_TRUE(nothing.flirModeNames.empty());
  EXPECT_FALSE(nothing.tankDirection.turret);
  EXPECT_EQ(nothing.cursor.blinkRate, 0.0f);
}

}  // namespace
}  // namespace in_game_ui_config_test
