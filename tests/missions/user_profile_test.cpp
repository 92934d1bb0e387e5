// The user profile: its parse and save round trip, the settings applied at
// the world start-up, the player-name filter and the default voice type.

#include "missions/user_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/difficulty.h"
#include "app/startup_data.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "missions/multiplayer_launcher.h"
#include "tests/missions/user_profile_folder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Runs the profile code against real files in a temporary user folder, from the profile name
// through parsing to the settings it applies and back to the saved text. UseProfile has to come
// before WriteProfile or a load, because the name decides the path. The language and the profile
// options are process-wide, so the fixture keeps the values it found and puts them back; the
// folder base does the same for the user folder and the launch settings. Two further groups of
// tests cover the name filter and the default voice type and need no profile.
class UserProfileTest : public ::testing::Test, public vorn::test::UserProfileFolder {
 protected:
  UserProfileTest() : previousLanguage_(CurrentLanguage()), previousState_(TheAddonWorldState().options) {}
  ~UserProfileTest() override {
    TheAddonWorldState().options = previousState_;
    SetCurrentLanguage(previousLanguage_);
  }

  RString previousLanguage_;
  ProfileOptions previousState_;
};

TEST_F(UserProfileTest, AMissingProfileIsCreatedWhereItsTreeIsNamedAndReadsBack) {
  UseProfile("Round Trip");
  ParamFile tree;
  // The parse fails, but it still gives the empty tree the path of the missing file, so the caller
  // can fill the tree and save it there.
  EXPECT_FALSE(ParseUserProfile(tree));
  EXPECT_EQ(tree.GetEntryCount(), 0);
  ASSERT_EQ(std::string(tree.GetName().CStr()), UserProfilePath());
  std::filesystem::create_directories(std::filesystem::path(UserProfilePath()).parent_path());
  tree.Add("playerName", "Bob <3>");
  ASSERT_TRUE(SaveToOwnFile(tree));
  const std::string text = TempDir::Read(UserProfilePath());
  // The saved form has no spaces around the equals sign and ends its lines with CR and LF.
  EXPECT_NE(text.find("playerName=\"Bob <3>\";\r\n"), std::string::npos) << text;

  ParamFile again;
  // Reads by an explicit name instead of the one in the launch settings, and has to arrive at the
  // same file.
  ASSERT_TRUE(ParseProfileOf(again, "Round Trip"));
  EXPECT_EQ(std::string(again.GetEntry("playerName")->GetValueString().CStr()), "Bob <3>");
}

TEST_F(UserProfileTest, NoProfileNameMeansNoFileAndNoWrite) {
  ParamFile tree;
  EXPECT_FALSE(ParseProfileOf(tree, ""));
  EXPECT_TRUE(tree.GetName().IsEmpty());
  // Gives the tree something to write, so an empty folder afterwards is not just the result of an
  // empty tree.
  tree.AddInt("x", 1);
  const RecordingFrameFunctions recorded;
  // The tree got no name from the failed parse, so there is no path to save to.
  EXPECT_FALSE(SaveToOwnFile(tree));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

TEST_F(UserProfileTest, ABrokenProfileIsReportedNotFatalAndLeftInPlace) {
  UseProfile("Broken");
  // The mask has no value and the class is never closed, while the first entry is valid.
  WriteProfile("blood = 0;\nclass Identity { mask = ;\n");
  const ReportLinesWhileSilenced reported;
  const RecordingFrameFunctions recorded;
  ParamFile tree;
  EXPECT_FALSE(ParseUserProfile(tree));
  // Even the valid blood entry is dropped: a broken profile gives an empty tree, not the part
  // before the error.
  EXPECT_EQ(tree.GetEntryCount(), 0);
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "cannot be read"));
  // The report goes to the log only, and no error message is raised.
  EXPECT_TRUE(recorded.Texts(Slot::ErrorMessage).empty());
  // The file keeps its plain LF line ends, which a save would have turned into CR and LF.
  EXPECT_EQ(TempDir::Read(UserProfilePath()), "blood = 0;\nclass Identity { mask = ;\n");
}

TEST_F(UserProfileTest, SettingsTakeTheProfilesValuesOrTheirDefaults) {
  // The order of the classes gives the indices: Recruit 0, Regular 1, Veteran 2. The default is
  // therefore 1.
  const GlobalConfigText config(
      "class CfgDifficulties { default = \"Regular\";"
      " class Recruit { displayName = \"Recruit\"; };"
      " class Regular { displayName = \"Regular\"; };"
      " class Veteran { displayName = \"Veteran\"; }; };");
  TheDifficultySettings().LoadDifficulties(GlobalConfig());
  struct Case {
    const char* profileName;
    const char* language;
    const char* profile;  // null: no file
    int blood;
    float headBob;
    int imperial;
    int difficulty;
  };
  // Blood defaults to 0 in Korean and to 1 in English, and a value in the profile overrides
  // either. Difficulty names match in any case, so "VETERAN" selects index 2, while the unknown
  // "Insane" falls back to the default index 1.
  const Case cases[] = {
      {"Korean Default", "Korean", nullptr, 0, 1.0f, 0, 1},
      {"Korean Blood", "korean", "blood = 1;", 1, 1.0f, 0, 1},
      {"English Default", "English", "other = 2;", 1, 1.0f, 0, 1},
      {"Capitals", "English", "difficulty = \"VETERAN\"; headBob = 0.5; useImperialSystem = 1;", 1,
       0.5f, 1, 2},
      {"Unknown Difficulty", "English", "difficulty = \"Insane\"; blood = 0;", 0, 1.0f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profileName);
    UseProfile(c.profileName);
    // Has to come before the load, since the default for blood depends on the language.
    SetCurrentLanguage(c.language);
    if (c.profile != nullptr) WriteProfile(c.profile);
    // No case expects index 0, so the index found afterwards must have been set by the load.
    TheDifficultySettings().SetSelectedIndex(0);
    LoadUserProfileSettings();
    const ProfileOptions& options = TheAddonWorldState().options;
    EXPECT_EQ(options.blood, c.blood);
    EXPECT_EQ(options.headBob, c.headBob);
    EXPECT_EQ(options.useImperialSysteme, c.imperial);
    EXPECT_EQ(TheDifficultySettings().SelectedIndex(), c.difficulty);
  }
}

// Keeps the last mask name handed over, so a test can see which one a profile load chose.
class RecordingReaders : public ProfileSettingsReaders {
 public:
  void UseVoiceMask(const std::string& name) override { mask = name; }
  std::string mask;
};

TEST_F(UserProfileTest, TheVoiceMaskIsTheProfilesElseTheFirstConfiguredOne) {
  const GlobalConfigText config("class CfgVoiceMask { class Low {}; class High {}; };");
  RecordingReaders readers;
  ProfileSettingsReaders* const previous = InstallProfileSettingsReaders(&readers);
  UseProfile("Masked");
  WriteProfile("class Identity { mask = \"High\"; };");
  LoadUserProfileSettings();
  EXPECT_EQ(readers.mask, "High");
  UseProfile("Unmasked");
  // This profile has no file, so the first class of CfgVoiceMask is used. The mask was "High"
  // before, so "Low" shows that the load passed a new one.
  LoadUserProfileSettings();
  EXPECT_EQ(readers.mask, "Low");
  // The reader is a local object, so the global pointer must be put back before it goes out of
  // scope.
  InstallProfileSettingsReaders(previous);
}

TEST_F(UserProfileTest, ArchivesLoadExtendAndSaveTheCurrentProfile) {
  UseProfile("Archive");
  {
    ParamArchiveLoad load;
    EXPECT_FALSE(LoadProfileArchive(load)) << "no file yet";
  }
  WriteProfile("blood = 0;\n");
  {
    ParamArchiveSave save(3);
    // Opening for save takes in the existing file first, which is why blood is still there after
    // the archive is written.
    ASSERT_TRUE(OpenProfileArchiveForSave(save));
    // The value differs from the default 0 given to SerializeInt, so reading back 7 shows that it
    // really came from the file.
    int32_t menus = 7;
    ASSERT_EQ(save.SerializeInt("menus", menus, 0), LSOK);
    ASSERT_TRUE(SaveProfileArchive(save));
  }
  const std::string text = TempDir::Read(UserProfilePath());
  EXPECT_NE(text.find("blood=0;"), std::string::npos) << "what the file held stays: " << text;
  EXPECT_NE(text.find("menus=7;"), std::string::npos) << text;
  ParamArchiveLoad load;
  ASSERT_TRUE(LoadProfileArchive(load));
  int32_t menus = 0;
  EXPECT_EQ(load.SerializeInt("menus", menus, 0), LSOK);
  EXPECT_EQ(menus, 7);
}

TEST_F(UserProfileTest, TheLastMissionGoesOnlyIntoAProfileThatParses) {
  UseProfile("Launcher");
  SaveLastMPMission("demo.SampleIsland");
  // A missing profile is not created just to hold the last mission.
  EXPECT_FALSE(std::filesystem::exists(UserProfilePath()));
  WriteProfile("blood = 1;\n");
  SaveLastMPMission("demo.SampleIsland");
  const std::string text = TempDir::Read(UserProfilePath());
  // The original line ended in a plain LF and had spaces, so this shows the whole file being
  // written anew with its old entry kept.
  EXPECT_NE(text.find("blood=1;\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("lastMPMission=\"demo.SampleIsland\";\r\n"), std::string::npos) << text;
}

TEST(ProfileNameFilter, KeepsAllowedCharactersAndNoLeadingBlank) {
  struct Case {
    std::string name;
    std::string expected;
  };
  // Leading blanks go but inner ones stay, so a name of blanks becomes empty. The two bytes of the
  // accented letter are both dropped, giving "Jrgen", as are tabs, quotes, commas, semicolons and
  // underscores.
  const Case cases[] = {
      {"  Bob <3>", "Bob <3>"},
      {"   ", ""},
      {"J\xc3\xbcrgen", "Jrgen"},
      {"a\tb\"c'd,e_f;g", "abcdefg"},
      {"~!@#$%^&*()+-=<>/?.:[]{}|\\", "~!@#$%^&*()+-=<>/?.:[]{}|\\"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The filter edits its argument in place, so it works on a copy and the original is left for
    // the failure message.
    std::string name = c.name;
    SanitizeProfileName(name);
    EXPECT_EQ(name, c.expected) << c.name;
  }
}

TEST(DefaultVoiceType, IsTheFirstMemberThatIsAClass) {
  {
    // The plain value comes first but does not count, so the answer is "Second". The block ends
    // this config's life before the next one is set up.
    const GlobalConfigText config("class CfgVoiceTypes { first = 1; class Second {}; class Third {}; };");
    EXPECT_EQ(GetDefaultVoiceType(), "Second");
  }
  {
    const GlobalConfigText config("class CfgVoiceTypes { only = 1; };");
    // With no class among the members the answer is an empty string.
    EXPECT_EQ(GetDefaultVoiceType(), "");
  }
}

}  // namespace
