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
#include "textures/texture.h"

namespace in_game_ui_config_test {
namespace {

using Keys = std::map<std::string, std::string>;

// Every mandatory key with a plain value; a test overrides or drops some.
std::map<std::string, Keys> MandatoryClasses() {
  std::map<std::string, Keys> classes;
  classes[""] = {{"colorText", "{1, 1, 1, 1}"},
                 {"colorBackground", "{0, 0, 0, 0.5}"},
                 {"colorBackgroundCommand", "{0, 0, 0, 0.5}"},
                 {"colorBackgroundHelp", "{0, 0, 0, 0.5}"}};
  classes["Capture"] = {{"colorBackground", "{0, 0, 0, 1}"},
                        {"colorText", "{1, 1, 1, 1}"},
                        {"colorLine", "{1, 1, 1, 1}"},
                        {"shadow", "0"}};
  classes["TankDirection"] = {{"left", "0.1"},
                              {"top", "0.2"},
                              {"width", "0.3"},
                              {"height", "0.4"},
                              {"color", "{0, 1, 0, 1}"},
                              {"colorHalfDammage", "{1, 1, 0, 1}"},
                              {"colorFullDammage", "{1, 0, 0, 1}"},
                              {"shadow", "1"},
                              {"imageTurret", "\"ui\\Turret\""},
                              {"imageGun", "\"ui\\gun\""},
                              {"imageObsTurret", "\"ui\\obs\""},
                              {"imageHull", "\"ui\\Hull.PAC\""},
                              {"imageEngine", "\"ui\\engine\""},
                              {"imageLTrack", "\"ui\\ltrack\""},
                              {"imageRTrack", "\"ui\\rtrack\""}};
  classes["FLIRModeNames"] = {{"FLIRModeName[]", "{\"WHOT\", \"BHOT\"}"}};
  classes["Compass"] = {{"left", "0.5"},
                        {"top", "0"},
                        {"width", "0.4"},
                        {"height", "0.05"},
                        {"shadow", "0"},
                        {"color", "{1, 1, 1, 1}"},
                        {"dirColor", "{1, 1, 1, 1}"},
                        {"turretDirColor", "{1, 1, 1, 1}"}};
  classes["PlayerInfo"] = {{"top", "0"}, {"dimmStartTime", "5"}, {"dimmEndTime", "10"}};
  classes["PlayerInfo/HealthBar"] = {{"stallWarning", "0.5"}};
  classes["Cursor"] = {{"activeWidth", "0.02"},
                       {"activeHeight", "0.03"},
                       {"activeMinimum", "0.5"},
                       {"activeMaximum", "1"},
                       {"colorBackground", "{0, 0, 0, 0}"},
                       {"dimm", "0.5"},
                       {"colorLocked", "{1, 0, 0, 1}"},
                       {"freeLookActionColor", "{1, 1, 1, 1}"},
                       {"freeLookActionColorSelected", "{1, 1, 1, 1}"},
                       {"freeLookActionColorAvailable", "{1, 1, 1, 1}"},
                       {"color", "{1, 0.5, 0, 1}"},
                       {"shadow", "2"},
                       {"infoTextShadow", "1"},
                       {"mission", "\"UI\\Mission\""},
                       {"customMark", "\"UI\\CustomMark\""},
                       {"missionFade", "0.2"},
                       {"missionColor1", "{1, 1, 1, 1}"},
                       {"missionColor2", "{0.5, 0.5, 0.5, 1}"},
                       {"customMarkColor", "{0, 0, 1, 1}"},
                       {"blinkingPeriod", "0.5"},
                       {"dimmCmdStartTime", "3"},
                       {"dimmCmdEndTime", "6"},
                       {"font", "\"NoSuchFont\""},
                       {"size", "0.03"},
                       {"throwCursorMinScale", "1.2"},
                       {"throwCursorMaxScale", "1.7"},
                       {"throwCursorFadeSpeed", "2.5"}};
  classes["Bar"] = {{"colorBackground", "{0, 0, 0, 1}"}, {"colorGreen", "{0, 1, 0, 1}"},
                    {"colorYellow", "{1, 1, 0, 1}"},     {"colorRed", "{1, 0, 0, 1}"},
                    {"colorBlinkOn", "{1, 1, 1, 1}"},    {"colorBlinkOff", "{0, 0, 0, 1}"}};
  classes["Hint"] = {
      {"dimmStartTime", "5"}, {"dimmEndTime", "10"}, {"sound[]", "{\"sounds\\hint\", 0.5, 1.2}"}};
  classes["TaskHint"] = {{"dimmStartTime", "5"}, {"dimmEndTime", "10"}, {"dimShowTime", "2"}};
  classes["ConnectionLost"] = {{"left", "0.3"},
                               {"top", "0.4"},
                               {"width", "0.4"},
                               {"height", "0.1"},
                               {"font", "\"NoSuchFont\""},
                               {"size", "0.04"},
                               {"color", "{1, 0, 0, 1}"},
                               {"shadow", "1"}};
  classes["PeripheralVision"] = {{"cueTexture", "\"ui\\cue\""},
                                 {"bloodTexture", "\"ui\\blood\""},
                                 {"cueColor", "{1, 1, 1, 1}"},
                                 {"cueEnemyColor", "{1, 0, 0, 1}"},
                                 {"cueFriendlyColor", "{0, 1, 0, 1}"},
                                 {"bloodColor", "{0.5, 0, 0, 1}"},
                                 {"shadow", "0"}};
  classes["Rsc"] = {{"colorReady", "{0, 1, 0, 1}"},
                    {"colorPrepare", "{1, 1, 0, 1}"},
                    {"colorUnload", "{1, 0, 0, 1}"}};
  return classes;
}

std::string Members(const Keys& keys) {
  std::string text;
  for (const auto& [name, value] : keys) {
    const bool array = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    const bool braces = !value.empty() && value[0] == '{';
    text += " " + name + (braces && !array ? "[]" : "") + " = " + value + ";";
  }
  return text;
}

std::string ConfigText(const std::map<std::string, Keys>& classes, const std::string& extra = "") {
  std::string text = "class CfgInGameUI {" + Members(classes.at("")) + extra;
  for (const auto& [name, keys] : classes) {
    if (name.empty() || name == "Rsc" || name.find('/') != std::string::npos) continue;
    text += " class " + name + " {" + Members(keys);
    for (const auto& [inner, innerKeys] : classes) {
      if (inner.rfind(name + "/", 0) == 0)
        text += " class " + inner.substr(name.size() + 1) + " {" + Members(innerKeys) + " };";
    }
    text += " };";
  }
  return text + " }; class RscInGameUI {" + Members(classes.at("Rsc")) + " };";
}

class InGameUIConfigTest : public testing::Test {
 protected:
  InGameUIConfigTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~InGameUIConfigTest() override { SetLogsSilenced(silenced_); }
  InGameUIConfig Read(const std::string& text) {
    recorder_.Clear();
    config_ = std::make_unique<ParamFile>();
    entities_test::ParseConfig(*config_, text);
    return ReadInGameUIConfig(*config_, nullptr);
  }
  bool NoEntryReported() const {
    return recorder_.Contains(vorn::test::Slot::ErrorMessageLevel, "No entry");
  }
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
  EXPECT_EQ(std::string(InGameUITextureName("a.b\\c", false).CStr()), "a.b\\c.paa")
      << "only the last part's extension counts";

  std::map<std::string, Keys> classes = MandatoryClasses();
  classes["TankDirection"]["imageGun"] = "\"" + std::string(kMaxInGameUIName + 1, 'g') + "\"";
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
  classes["FLIRModeNames"]["FLIRModeName[]"] = names + "}";
  const InGameUIConfig config = Read(ConfigText(classes));
  ASSERT_EQ(config.flirModeNames.size(), kMaxFlirModeNames);
  EXPECT_EQ(std::string(config.flirModeNames.front().CStr()), "M0");
  EXPECT_EQ(std::string(config.flirModeNames.back().CStr()), "M15");
}

TEST_F(InGameUIConfigTest, AMissingKeyOrClassIsReportedAndReadsEmpty) {
  std::map<std::string, Keys> classes = MandatoryClasses();
  classes["Cursor"].erase("missionFade");
  classes["Cursor"].erase("color");
  const InGameUIConfig config = Read(ConfigText(classes));
  EXPECT_TRUE(NoEntryReported());
  EXPECT_EQ(config.cursor.missionFade, 0.0f);
  EXPECT_EQ(config.cursor.color.value, 0u);
  EXPECT_FLOAT_EQ(config.cursor.activeWidth, 0.02f) << "the rest is read";

  const InGameUIConfig nothing = Read("class Other {};");
  EXPECT_TRUE(NoEntryReported());
  EXPECT_TRUE(nothing.flirModeNames.empty());
  EXPECT_FALSE(nothing.tankDirection.turret);
  EXPECT_EQ(nothing.cursor.blinkRate, 0.0f);
}

}  // namespace
}  // namespace in_game_ui_config_test
