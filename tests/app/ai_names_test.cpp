// The AI feature and skill names, and the one skill table that the
// difficulty reader and a person's saved skills both name skills by.

#include "app/ai_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application_settings.h"
#include "app/difficulty.h"
#include "config/param_file.h"
#include "tests/app/data_folder.h"

namespace {

TEST(AINamesTest, EachTableNamesItsValuesInOrder) {
  const char* const features[] = {"AwareFormationSoft", "CombatFormationSoft"};
  // The position in this array is the expected value, so "Endurance" must come back as 3 and
  // "General" as 9. Reordering either the array or the table makes the loop fail.
  const char* const skills[] = {"AimingSpeed", "AimingAccuracy", "AimingShake", "Endurance", "SpotDistance",
                                "SpotTime",    "Courage",        "ReloadSpeed", "Commanding", "General"};
  for (int32_t i = 0; i < kAIFeatureCount; ++i) {
    EXPECT_EQ(GetAIFeatureNames()[i].value, i);
    EXPECT_STREQ(GetAIFeatureNames()[i].name.CStr(), features[i]);
    EXPECT_EQ(GetAIFeatureValue(features[i]), i);
  }
  EXPECT_EQ(GetAIFeatureNames()[kAIFeatureCount].value, -1) << "the closing row";
  // The table holds one row more than the count, with value -1 and a null name, so a walk over the
  // rows can stop without knowing the count.
  EXPECT_TRUE(GetAIFeatureNames()[kAIFeatureCount].name.IsNull());
  for (int32_t i = 0; i < kAISkillCount; ++i) {
    EXPECT_EQ(GetAISkillNames()[i].value, i);
    EXPECT_STREQ(GetAISkillName(i), skills[i]);
    EXPECT_EQ(GetAISkillValue(skills[i]), i);
  }
  EXPECT_EQ(GetAISkillNames()[kAISkillCount].value, -1);
}

TEST(AINamesTest, LookupsIgnoreCaseButNotBlanks) {
  struct Case {
    const char* name;
    int32_t skill;
  };
  // Case is folded, but the whole text must match: "Aiming Speed" with its blank and
  // "AimingSpeedX" with its extra letter both miss. Empty and null names give the same not-found
  // value.
  const Case cases[] = {
      {"aimingspeed", 0},      {"GENERAL", 9},          {"Aiming Speed", kAINameNotFound},
      {"", kAINameNotFound},   {nullptr, kAINameNotFound}, {"AimingSpeedX", kAINameNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(GetAISkillValue(c.name), c.skill) << (c.name ? c.name : "null");
  EXPECT_EQ(GetAIFeatureValue("combatformationsoft"), 1);
  EXPECT_EQ(GetAIFeatureValue("AimingSpeed"), kAINameNotFound) << "a skill is no feature";
  // Valid values run from 0 to 9. One past either end gives an empty string, not null, so the
  // result can be compared as text.
  EXPECT_STREQ(GetAISkillName(10), "");
  EXPECT_STREQ(GetAISkillName(-1), "");
}

TEST(AINamesTest, DifficultyReaderAndSavedSkillsNameSkillsAlike) {
  vorn::test::DataFolder folder;
  // The array alternates input and output: 0 maps to 0.25 and 1 maps to 0.75. The outputs alone
  // are therefore 0.25 and 0.75.
  folder.Write("config.cpp", "class CfgAISkill { SpotTime[] = {0, 0.25, 1, 0.75}; };\n");
  ParamFile config;
  ASSERT_EQ(config.Parse(folder.DiskPath("config.cpp").c_str()), LSOK);
  DifficultySettings settings;
  settings.LoadDifficulties(config);
  const int32_t spotTime = GetAISkillValue("spottime");
  // Stops here on a wrong value, since the next line looks up the mapping with it.
  ASSERT_EQ(spotTime, 5);
  EXPECT_EQ(settings.SkillMapping(spotTime).outputs, (std::vector<float>{0.25f, 0.75f}));
}

TEST(ApplicationSettingsTest, StartUpDefaultsFollowTheProcessorCount) {
  for (const auto& [processors, mode] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 2}, std::pair{16, 2}}) {
    ApplicationSettings settings;
    // Set beforehand so that the check below shows the call clearing it.
    settings.overridden = true;
    ApplyStartUpApplicationSettings(settings, processors);
    EXPECT_TRUE(settings.enabled);
    EXPECT_FALSE(settings.overridden);
    EXPECT_TRUE(settings.modeSet);
    EXPECT_EQ(settings.mode, mode) << processors;
  }
}

}  // namespace
