/*
 * Checks how a mission's intel record is read from and written to archive text, and how it is set
 * up from a world's configuration. The text's version decides which members are read, and a
 * missing member takes the file format's default even where the record already held another value.
 * FromWorld is the other source of defaults and reads CfgWorlds from the shared GlobalConfig,
 * which the fixture clears after each test.
 */
#include "missions/records/arcade_intel.h"

#include <gtest/gtest.h>

#include <string>

#include "config/global_config.h"
#include "tests/missions/records/archive_text_support.h"

namespace {

using vorn::test::LoadClass;
using vorn::test::SaveClass;
using vorn::test::UseConfig;

// The version stands outside the class, because the archive takes it from the top of the text.
std::string IntelText(int version, const std::string& members) {
  return "version = " + std::to_string(version) + ";\nclass Intel {\n" + members + "\n};\n";
}

class ArcadeIntelTest : public ::testing::Test {
 protected:
  void TearDown() override { GlobalConfig().Clear(); }
};

TEST_F(ArcadeIntelTest, TheRelationsOfGuerrillasRebuildTheWholeMatrix) {
  struct Case {
    int version;
    const char* members;
    float westGuer;
    float eastGuer;
  };
  // In version 9 one number gives both relations: 0.25 towards the west leaves 1 - 0.25 = 0.75
  // towards the east, and a missing number counts as 1, giving 1 and 0. Version 10 ignores that
  // member, so the third row ends with the defaults 1 and 0.
  const Case cases[] = {
      {9, "resistance = 0.25;", 0.25f, 0.75f},
      {9, "", 1.0f, 0.0f},
      // From version 10 each relation has its own member.
      {10, "resistance = 0.25;", 1.0f, 0.0f},
      {10, "resistanceWest = 0; resistanceEast = 1;", 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    ArcadeIntel intel;
    // A value that loading must overwrite: the check for 0 between east and west below fails if
    // the matrix is only partly rebuilt.
    intel.sideRelations[kIntelEast][kIntelWest] = 0.5f;
    ASSERT_EQ(LoadClass(IntelText(c.version, c.members), "Intel", intel), LSOK);
    // Each relation is read in both directions, because the matrix has to stay symmetric.
    EXPECT_EQ(intel.Relation(kIntelWest, kIntelGuer), c.westGuer) << c.members;
    EXPECT_EQ(intel.Relation(kIntelGuer, kIntelWest), c.westGuer) << c.members;
    EXPECT_EQ(intel.Relation(kIntelEast, kIntelGuer), c.eastGuer) << c.members;
    EXPECT_EQ(intel.Relation(kIntelGuer, kIntelEast), c.eastGuer) << c.members;
    EXPECT_EQ(intel.Relation(kIntelEast, kIntelWest), 0.0f);
    for (int side = 0; side < 3; ++side) EXPECT_EQ(intel.Relation(side, side), 1.0f);
  }
}

TEST_F(ArcadeIntelTest, FloatsAreComparedWithTheirDefaultsInDoublePrecision) {
  ArcadeIntel intel;
  // 0 and 0.5 are exact in both float and double, so these members equal their defaults and are
  // left out of the text. The winds hold 0.1f, which differs from the double 0.1, so they are
  // written although nobody changed them.
  intel.startFog = 0.0f;
  intel.startWeather = 0.5f;
  const std::string saved = SaveClass(intel, 11, "Intel");
  // The float nearest 0.1 is not the double 0.1.
  EXPECT_NE(saved.find("startWind=0.1"), std::string::npos) << saved;
  EXPECT_NE(saved.find("forecastWind=0.1"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("startFog"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("startWeather"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("year"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("briefingName"), std::string::npos) << saved;
}

TEST_F(ArcadeIntelTest, AbsentMembersTakeTheFileFormatsDefaultsNotTheWorlds) {
  UseConfig("class CfgWorlds { class Isle { startWeather = 0.9; startDate = \"1/2/2003\"; }; };\n");
  ArcadeIntel intel = ArcadeIntel::FromWorld("Isle");
  // Makes sure the world's value did arrive, since otherwise the 0.5 below would prove nothing
  // about loading.
  ASSERT_EQ(intel.startWeather, 0.9f);
  ASSERT_EQ(LoadClass(IntelText(11, "briefingName = \"Dawn\"; day = 3;"), "Intel", intel), LSOK);
  EXPECT_EQ(intel.startWeather, 0.5f);
  EXPECT_EQ(intel.year, 1985);
  EXPECT_EQ(intel.day, 3);
  EXPECT_STREQ(intel.briefingName.CStr(), "Dawn");
  // The briefing texts are newer than version 1.
  ArcadeIntel old;
  ASSERT_EQ(LoadClass(IntelText(1, "briefingName = \"Dawn\";"), "Intel", old), LSOK);
  EXPECT_STREQ(old.briefingName.CStr(), "");
}

TEST_F(ArcadeIntelTest, TheWorldsStartDateAndWeatherAreTheDefaults) {
  struct Case {
    const char* date;
    const char* time;
    int year, month, day, hour, minute;
  };
  // Dates are day, month and year, so "5/6/99" is 5 June 1999, with 1900 added to a two-digit
  // year. Missing parts keep their defaults: "12/3" stays in 1985, "9" means 9:30, and empty texts
  // give 10 May 1985 at 7:30.
  const Case cases[] = {
      {"5/6/99", "14:30", 1999, 6, 5, 14, 30},
      {"12/3", "9", 1985, 3, 12, 9, 30},
      {"1/1/2010", "", 2010, 1, 1, 7, 30},
      {"", "", 1985, 5, 10, 7, 30},
  };
  for (const Case& c : cases) {
    UseConfig(std::string("class CfgWorlds { class Base { startWind = 0.3; forecastFog = 0.2; };\n"
                          "class Isle : Base { startDate = \"") +
              c.date + "\"; startTime = \"" + c.time + "\"; }; };\n");
    // The lookup ignores case, and the wind and fog checked below come from the parent class Base.
    const ArcadeIntel intel = ArcadeIntel::FromWorld("isle");
    EXPECT_EQ(intel.year, c.year) << c.date;
    EXPECT_EQ(intel.month, c.month) << c.date;
    EXPECT_EQ(intel.day, c.day) << c.date;
    EXPECT_EQ(intel.hour, c.hour) << c.time;
    EXPECT_EQ(intel.minute, c.minute) << c.time;
    EXPECT_EQ(intel.startWind, 0.3f);
    EXPECT_EQ(intel.forecastFog, 0.2f);
  }
  // A world CfgWorlds does not know keeps the fixed defaults.
  const ArcadeIntel unknown = ArcadeIntel::FromWorld("Nowhere");
  EXPECT_EQ(unknown.startWind, 0.1f);
  EXPECT_EQ(unknown.year, 1985);
  EXPECT_EQ(unknown.Relation(kIntelWest, kIntelGuer), 1.0f);
}

TEST_F(ArcadeIntelTest, ACopySharesItsTexts) {
  ArcadeIntel intel;
  intel.briefingName = "Shared";
  const ArcadeIntel copy = intel;
  // EXPECT_EQ on two char pointers compares the addresses and not the characters, so it holds only
  // if both records use the same buffer.
  EXPECT_EQ(copy.briefingName.CStr(), intel.briefingName.CStr());
}

}  // namespace
