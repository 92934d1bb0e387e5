// Difficulty levels from the configuration, the profile's changes and their
// saving.

#include "app/difficulty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/identity.h"
#include "config/param_file.h"
#include "tests/app/data_folder.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::DataFolder;

const char* const kDifficulties =
    "class CfgDifficulties {\n"
    "  default = \"Veteran\";\n"
    "  class Recruit {\n"
    "    displayName = \"Recruit\"; description = \"Easy\";\n"
    "    class Flags { Armor[] = {1, 0}; HUD[] = {0, 1}; ExtendetInfoType[] = {1, 1}; };\n"
    "    skillFriendly = 1.0; skillEnemy = 0.3; myArmorCoef = 2; autoAimAngle = 180;\n"
    "    recoilCoef = 0.5; autoreload = 1; animSpeedCoef = 1.5; showCadetHints = 1;\n"
    "  };\n"
    "  class Veteran { displayName = \"Veteran\"; class Flags {}; skillEnemy = 0.7; };\n"
    "  class NotADifficulty { skillEnemy = 1; };\n"
    "};\n"
    "class CfgAISkill { AimingSpeed[] = {0, 0, 1, 0.5, 7}; General[] = {0, 0.2}; };\n";

class DifficultyTest : public ::testing::Test {
 protected:
  DifficultyTest() {
    folder_.Write("config.cpp", kDifficulties);
    EXPECT_EQ(config_.Parse(folder_.DiskPath("config.cpp").c_str()), LSOK);
  }

  void Load() {
    // Keys a difficulty lacks are reported by the configuration.
    vorn::test::RecordingFrameFunctions recorder;
    settings_.LoadDifficulties(config_);
  }

  DataFolder folder_;
  ParamFile config_;
  DifficultySettings settings_;
};

TEST(DifficultyPrecision, FromSkill) {
  struct Case {
    float skill;
    float precision;
  };
  for (const Case& c : {Case{0.3f, 0.1f}, Case{1.0f, 1.0f}, Case{0.7f, 0.46f}, Case{0.0f, 0.1f},
                        Case{2.0f, 1.0f}}) {
    EXPECT_NEAR(PrecisionOfSkill(c.skill), c.precision, 1e-6f) << c.skill;
  }
}

TEST_F(DifficultyTest, RecordsFromTheConfiguration) {
  Load();
  ASSERT_EQ(settings_.Records().size(), 2u) << "a class without displayName is no difficulty";
  EXPECT_EQ(settings_.FindDifficulty("NotADifficulty"), -1);
  EXPECT_EQ(settings_.FindDifficulty("VETERAN"), 1);
  EXPECT_EQ(settings_.DefaultIndex(), 1);

  const DifficultyRecord& recruit = settings_.Records()[0];
  EXPECT_EQ(recruit.description, "Easy");
  EXPECT_TRUE(recruit.flags[0]);
  EXPECT_FALSE(recruit.flagChangeable[0]);
  EXPECT_FALSE(recruit.flags[3]);
  EXPECT_TRUE(recruit.flagChangeable[3]);
  EXPECT_TRUE(recruit.flags[20]);
  EXPECT_NEAR(recruit.precisionEnemy, 0.1f, 1e-6f);
  EXPECT_NEAR(recruit.precisionFriendly, 1.0f, 1e-6f);
  EXPECT_NEAR(settings_.Records()[1].precisionEnemy, 0.46f, 1e-6f);
  EXPECT_NEAR(recruit.autoAimAngle, static_cast<float>(M_PI), 1e-5f);

  EXPECT_EQ(settings_.SkillMapping(0).inputs, (std::vector<float>{0, 1}));
  EXPECT_EQ(settings_.SkillMapping(0).outputs, (std::vector<float>{0, 0.5f}));
  EXPECT_EQ(settings_.SkillMapping(9).outputs, std::vector<float>{0.2f});
  EXPECT_TRUE(settings_.SkillMapping(1).inputs.empty());
}

TEST_F(DifficultyTest, AccessorsOfTheCurrentDifficulty) {
  EXPECT_FLOAT_EQ(settings_.GetAnimSpeedCoef(), 1.0f) << "no current difficulty";
  EXPECT_FLOAT_EQ(settings_.GetMyArmorCoef(), 1.0f);
  EXPECT_FLOAT_EQ(settings_.GetRecoilCoef(), 1.0f);
  EXPECT_FALSE(settings_.GetAutoReload());
  EXPECT_FALSE(settings_.GetDifficultyFlag(0));

  Load();
  EXPECT_FLOAT_EQ(settings_.GetAnimSpeedCoef(), 1.5f);
  EXPECT_FLOAT_EQ(settings_.GetMyArmorCoef(), 2.0f);
  EXPECT_TRUE(settings_.GetAutoReload());
  EXPECT_TRUE(settings_.GetShowCadetHints());
  EXPECT_TRUE(settings_.GetDifficultyFlag(0));

  DifficultySettings::SetHooks([] { return true; }, nullptr);
  EXPECT_EQ(settings_.GetCurrentDifficulty(), &settings_.Records()[1]) << "the mission's default";
  static const uint8_t sessionFlags[kDifficultyFlagCount] = {0, 0, 0, 1};
  DifficultySettings::SetHooks(nullptr, [] { return &sessionFlags[0]; });
  EXPECT_FALSE(settings_.GetDifficultyFlag(0)) << "the session's flags win";
  EXPECT_TRUE(settings_.GetDifficultyFlag(3));
  DifficultySettings::SetHooks(nullptr, nullptr);
}

TEST_F(DifficultyTest, UnknownDefaultKeepsTheFirst) {
  folder_.Write("other.cpp",
                "class CfgDifficulties { default = \"Nobody\"; class A { displayName = \"A\"; }; "
                "class B { displayName = \"B\"; }; };\n");
  ParamFile other;
  ASSERT_EQ(other.Parse(folder_.DiskPath("other.cpp").c_str()), LSOK);
  vorn::test::RecordingFrameFunctions recorder;
  settings_.LoadDifficulties(other);
  EXPECT_EQ(settings_.DefaultIndex(), 0);
}

TEST_F(DifficultyTest, ProfileChangesOnlyChangeableFlags) {
  folder_.Write("profile.cpp",
                "class Difficulties { class recruit {\n"
                "  class Flags { Armor = 0; HUD = 1; };\n"
                "  skillEnemy = 0.9; precisionEnemy = 0.25;\n"
                "}; };\n"
                "showTitles = 0; showRadio = 0;\n");
  ParamFile profile;
  ASSERT_EQ(profile.Parse(folder_.DiskPath("profile.cpp").c_str()), LSOK);
  {
    vorn::test::RecordingFrameFunctions recorder;
    settings_.LoadDifficultySettings(profile, config_);
  }
  const DifficultyRecord& recruit = settings_.Records()[0];
  EXPECT_TRUE(recruit.flags[0]) << "Armor is not changeable";
  EXPECT_TRUE(recruit.flags[3]) << "HUD is";
  EXPECT_FLOAT_EQ(recruit.skillEnemy, 0.9f);
  EXPECT_FLOAT_EQ(recruit.precisionEnemy, 0.25f) << "no derivation from a profile";
  EXPECT_FALSE(settings_.ShowTitles());
  EXPECT_FALSE(ShowRadioMessages());

  ParamFile saved;
  ProfileOptions options;
  options.useImperialSysteme = 1;
  settings_.SaveDifficultySettings(saved, options);
  const ParamEntryPtr flags = saved.GetEntry("Difficulties")->GetEntry("recruit")->GetEntry("Flags");
  EXPECT_FALSE(flags->FindEntry("Armor")) << "a flag that cannot change is not saved";
  EXPECT_EQ(flags->GetEntry("HUD")->GetInt(), 1);
  EXPECT_EQ(flags->GetEntry("ExtendetInfoType")->GetInt(), 1);
  EXPECT_EQ(saved.GetEntry("showRadio")->GetInt(), 0);

  // What is saved reads back the same.
  ProfileIdentity identity;
  ProfileOptions readBack;
  ApplyProfile(saved, identity, readBack);
  EXPECT_EQ(readBack.useImperialSysteme, 1);
  SetShowRadioMessages(true);
}

TEST(DifficultyRecordsTest, TheRecordArrayGrowsZeroFilledAndRefusesANegativeCount) {
  vorn::test::RecordingFrameFunctions recorder;
  DifficultySettings settings;
  EXPECT_EQ(settings.AppendRecord(), 0);
  EXPECT_EQ(settings.AppendRecord(), 1);
  const DifficultyRecord& added = settings.Records()[1];
  EXPECT_TRUE(added.name.empty());
  EXPECT_EQ(added.skillEnemy, 0.0f);
  EXPECT_FALSE(added.flags[0]);
  settings.ResizeRecords(5);
  ASSERT_EQ(settings.Records().size(), 5u);
  EXPECT_TRUE(settings.Records()[4].scoreImage.empty());
  settings.ResizeRecords(-1);
  settings.ReserveRecords(-3);
  EXPECT_EQ(settings.Records().size(), 5u) << "a negative count changes nothing";
  EXPECT_EQ(recorder.Texts(vorn::test::Slot::ErrF),
            (std::vector<std::string>(2, "Error: can't resize AutoArray to negative size!")));
  settings.ResizeRecords(1);
  EXPECT_EQ(settings.Records().size(), 1u);
}

}  // namespace
