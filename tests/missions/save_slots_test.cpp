// Save slots: their file names, the save directory's rules and its safe
// creation, the deletion of a mission's saves, and the saving rule.

#include "missions/save_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup_options.h"
#include "app/user_folders.h"
#include "missions/mission_location.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;
namespace fs = std::filesystem;

// Types 0 to 2 have fixed names; in the numbered cases the digit is one below the type, so 5 gives
// save4.fps and 7 gives save6.fps. The multiplayer twin puts "mp" in front, and the roles file
// keeps the base name and changes only the extension.
TEST(SaveSlotNames, EachSlotHasItsFileTwinAndRolesFile) {
  struct Case {
    int32_t type;
    const char* file;
    const char* multiplayer;
    const char* roles;
  };
  const Case cases[] = {
      {0, "autosave.fps", "mpautosave.fps", "autosave.rolesfps"},
      {1, "save.fps", "mpsave.fps", "save.rolesfps"},
      {2, "continue.fps", "mpcontinue.fps", "continue.rolesfps"},
      {5, "save4.fps", "mpsave4.fps", "save4.rolesfps"},
      {7, "save6.fps", "mpsave6.fps", "save6.rolesfps"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSaveFileName(c.type), c.file);
    EXPECT_EQ(GetSaveGameName(c.type), c.file);
    EXPECT_EQ(GetMultiplayerSaveFileName(c.type), c.multiplayer);
    EXPECT_EQ(GetRolesFileName(c.type), c.roles);
  }
}

TEST(SaveSlotNames, ATypeOutsideTheSlotsIsReportedAndNamesNothing) {
  // -1 and 8 sit just outside the valid range 0 to 7, so an off-by-one in the bounds check shows
  // here.
  for (const int32_t type : {-1, 8, 1000}) {
    // Made anew for each type, so the list compared below holds just this pass's reports: one line
    // from each of the two calls.
    const RecordingFrameFunctions recorded;
    EXPECT_EQ(GetSaveFileName(type), "");
    EXPECT_EQ(GetSaveGameName(type), "");
    EXPECT_EQ(recorded.Texts(Slot::ErrF), (std::vector<std::string>{"Save game type", "Save game type"}));
  }
}

// Points the process-wide user data folder at a temporary folder. The destructor body puts the
// globals back before the members, dir_ among them, are destroyed.
class SaveDirectoryTest : public ::testing::Test {
 protected:
  // The old folder and launch settings are copied in the initializer list, before the body
  // replaces the folder. previousFolder_ and previousLaunch_ must stay initialized there, or the
  // destructor would restore the test's own values.
  SaveDirectoryTest() : previousFolder_(UserDataFolder()), previousLaunch_(TheLaunchSettings()) {
    SetUserDataFolder(dir_.Path().string());
    user_ = dir_.Path().string() + "/Users/Server";
  }
  ~SaveDirectoryTest() override {
    SetCurrentMission(false, "", false);
    ClearMissionLocation();
    TheLaunchSettings() = previousLaunch_;
    SetUserDataFolder(previousFolder_);
  }

  // The user-mission flag is set first and the description loaded after it; GetSaveDirectory then
  // depends on both. ASSERT_TRUE needs a void function and on failure leaves only Select, not the
  // calling test.
  static void Select(bool userMission, const std::string& mission, const std::string& parameters) {
    SetCurrentMission(userMission, "", false);
    ASSERT_TRUE(LoadMissionDescription("w", mission, "mpmissions\\", parameters, "", false));
  }
  // The save directory as a disk folder.
  static fs::path OnDisk(std::string directory) {
    // GetSaveDirectory answers with backslashes, which are ordinary name characters on POSIX
    // systems. "\Saved\abc.w\" becomes "/Saved/abc.w/"; the parameter is a copy, so the caller's
    // string keeps its form.
    for (char& c : directory) c = c == '\\' ? '/' : c;
    return directory;
  }

  TempDir dir_;
  // Target of the symbolic link in the folder-creation test; it has to stay empty there.
  TempDir outside_;
  std::string previousFolder_;
  LaunchSettings previousLaunch_;
  std::string user_;
  const ReportLinesWhileSilenced reported_;
};

TEST_F(SaveDirectoryTest, TheThreeRulesAndTheFoldersTheyCreate) {
  struct Case {
    bool userMission;
    const char* mission;
    const char* parameters;
    std::string expected;  // below the user folder; empty: none
  };
  const Case cases[] = {
      {false, "abc", "", "\\Saved\\mpmissions\\abc.w\\"},
      {false, "abc", "C:\\x\\y\\params.cfg", "\\Saved\\params.cfg\\"},
      {true, "abc", "C:\\x\\y\\params.cfg", "\\Saved\\params.cfg\\"},
      {true, "abc", "", "\\UserSaved\\mpmissions\\abc.w\\"},
      {true, "", "", ""},
      {false, "", "", "\\Saved\\mpmissions\\.w\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mission) + " " + c.parameters);
    Select(c.userMission, c.mission, c.parameters);
    const std::string directory = GetSaveDirectory();
    if (c.expected.empty()) {
      EXPECT_EQ(directory, "");
      continue;
    }
    EXPECT_EQ(directory, user_ + c.expected);
    // The string alone is not enough: asking for the directory must also have created the whole
    // chain of folders on disk.
    EXPECT_TRUE(fs::is_directory(OnDisk(directory)));
  }
}

TEST_F(SaveDirectoryTest, WithoutAProfilesFolderThereIsNoSaveDirectory) {
  SetUserDataFolder("");
  Select(false, "abc", "");
  EXPECT_EQ(GetSaveDirectory(), "");
  // With no save directory there is nothing to delete, and that counts as success.
  EXPECT_TRUE(DeleteSaveGames());
}

TEST_F(SaveDirectoryTest, FoldersAreMadeOnlyBelowTheUserFolder) {
  // A parameters file named ".." would climb out of "Saved".
  Select(false, "abc", "x\\..");
  // The last component of "x\.." is "..", so the result would be Saved\.., which is the user
  // folder itself. The answer is the empty string instead.
  EXPECT_EQ(GetSaveDirectory(), "");
  // A link in a folder's place is not followed.
  fs::create_directories(user_);
  // The parent must exist before the link can be made, and "Saved" must not: this overload throws
  // if the name is taken, so the refused call above may not have left that folder behind.
  fs::create_directory_symlink(outside_.Path(), user_ + "/Saved");
  Select(false, "abc", "");
  const RecordingFrameFunctions recorded;
  EXPECT_EQ(GetSaveDirectory(), "");
  // An empty target proves that no mission folder was created through the link before the refusal.
  EXPECT_TRUE(fs::is_empty(outside_.Path()));
  EXPECT_TRUE(recorded.Contains(Slot::LstF, "Cannot create the save folder"));
  // Saves of a mission without a save directory are gone already.
  EXPECT_TRUE(DeleteSaveGames());
  EXPECT_TRUE(DeleteWeaponsFile());
}

// Eight slots with three files each (single, multiplayer, roles) plus weapons.cfg make the 25
// names. The list is written out rather than built with the name functions, so a mistake in those
// cannot hide itself here.
TEST_F(SaveDirectoryTest, DeletingTheSavesRemovesAllTwentyFiveAndNothingElse) {
  Select(false, "abc", "");
  const fs::path folder = OnDisk(GetSaveDirectory());
  const char* names[] = {"autosave.fps",      "save.fps",        "continue.fps",    "save2.fps",
                         "save3.fps",         "save4.fps",       "save5.fps",       "save6.fps",
                         "mpautosave.fps",    "mpsave.fps",      "mpcontinue.fps",  "mpsave2.fps",
                         "mpsave3.fps",       "mpsave4.fps",     "mpsave5.fps",     "mpsave6.fps",
                         "autosave.rolesfps", "save.rolesfps",   "continue.rolesfps", "save2.rolesfps",
                         "save3.rolesfps",    "save4.rolesfps",  "save5.rolesfps",  "save6.rolesfps",
                         "weapons.cfg"};
  for (const char* name : names) {
    // The temporary stream closes at the end of this statement, so the file is complete and closed
    // before its permissions change and before it is deleted.
    std::ofstream(folder / name) << "x";
    // Replaces the permissions with read-only ones. Windows refuses to delete a read-only file
    // until that attribute is cleared, so deletion has to cope with it.
    fs::permissions(folder / name, fs::perms::owner_read);
  }
  std::ofstream(folder / "notes.txt") << "kept";
  EXPECT_TRUE(DeleteSaveGames());
  for (const char* name : names) EXPECT_FALSE(fs::exists(folder / name)) << name;
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));

  // The first deletion removed both files, so they are written again. Deleting the weapons file
  // must leave the slot files alone.
  std::ofstream(folder / "weapons.cfg") << "x";
  std::ofstream(folder / "autosave.fps") << "x";
  EXPECT_TRUE(DeleteWeaponsFile());
  EXPECT_FALSE(fs::exists(folder / "weapons.cfg"));
  EXPECT_TRUE(fs::exists(folder / "autosave.fps"));
}

// Baseline in which saving is allowed; fields not set here keep their defaults, and the "all hold"
// case proves that those defaults permit saving too.
SavingState Allowed() {
  SavingState state;
  state.savingEnabled = true;
  state.gameMode = 1;
  state.missionName = "abc";
  state.hasRealPlayer = true;
  return state;
}

// Each case changes at most one field of the baseline, so a wrong answer points at one condition.
// The damage limit is exclusive: 0.999 still allows saving, 1.0 does not. Any tested nonzero end
// mode forbids it, even the unknown 42.
TEST(SavingRule, EveryConditionMustHold) {
  struct Case {
    const char* what;
    void (*change)(SavingState&);
    bool allowed;
  };
  const Case cases[] = {
      {"all hold", [](SavingState&) {}, true},
      {"saving disabled", [](SavingState& s) { s.savingEnabled = false; }, false},
      {"multiplayer", [](SavingState& s) { s.gameMode = 0; }, false},
      {"intro", [](SavingState& s) { s.gameMode = 2; }, true},
      {"parameters file", [](SavingState& s) { s.missionParameters = "p.cfg"; }, false},
      {"no mission name", [](SavingState& s) { s.missionName.clear(); }, false},
      {"no player", [](SavingState& s) { s.hasRealPlayer = false; }, false},
      {"player destroyed", [](SavingState& s) { s.realPlayerDestroyed = true; }, false},
      {"damage just below 1", [](SavingState& s) { s.realPlayerDamage = 0.999f; }, true},
      {"damage exactly 1", [](SavingState& s) { s.realPlayerDamage = 1.0f; }, false},
      {"mission ended", [](SavingState& s) { s.endMode = 1; }, false},
      {"unknown end state", [](SavingState& s) { s.endMode = 42; }, false},
      {"saving = 0", [](SavingState& s) { s.descriptionSaving = 0; }, false},
      {"saving = 1", [](SavingState& s) { s.descriptionSaving = 1; }, true},
  };
  for (const Case& c : cases) {
    // A fresh baseline for each case keeps one change from leaking into the next.
    SavingState state = Allowed();
    c.change(state);
    EXPECT_EQ(IsSavingAllowed(state), c.allowed) << c.what;
  }
}

TEST(SavingRule, TheQuitCheckSetsTheExitSaveFlagOnceAndAlwaysAnswersTrue) {
  // The exit-save flag outlives a single test, so it is cleared at the start and again at the end.
  ResetExitSave();
  SavingState forbidden = Allowed();
  forbidden.gameMode = 0;
  // The answer is true even when saving is forbidden, so only ExitSaveDone tells whether the check
  // passed the saving rule.
  EXPECT_TRUE(QuitSaveCheck(forbidden));
  EXPECT_FALSE(ExitSaveDone());
  EXPECT_TRUE(QuitSaveCheck(Allowed()));
  EXPECT_TRUE(ExitSaveDone());
  EXPECT_TRUE(QuitSaveCheck(Allowed()));
  EXPECT_TRUE(ExitSaveDone());
  ResetExitSave();
  // The running server plays in the multiplayer mode: never allowed.
  EXPECT_FALSE(CanSaveGame());
}

}  // namespace
