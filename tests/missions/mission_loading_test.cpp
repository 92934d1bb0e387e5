/*
 * Checks how a mission is selected, how its description and string table are read and how its main
 * part, intro and script are loaded. A selection comes first: SelectMission or
 * LoadMissionDescription sets the directory and reads the folder, and LoadMainMission or LoadIntro
 * then makes the mission that CurrentMission returns. The selection, the loaded mission and the
 * script state belong to the process, so the fixture empties the first two before and after each
 * test. Several tests compare the depth of the script contexts around a load, since a context left
 * open would stay for whatever runs next.
 */
#include "missions/mission_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/frame_functions.h"
#include "banks/bank_registry.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "exprscript/game_var_space.h"
#include "missions/mission_location.h"
#include "missions/mission_world_progress.h"
#include "missions/mission_list.h"
#include "missions/scripted_mission.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/temp_dir.h"
#include "exprscript/game_namespace.h"
#include "world/world.h"
#include "world/world_mission.h"

namespace {

using vorn::test::TempDir;

// Runs each test inside a folder of its own, which stands for the server's
// data root: mission paths are relative to it.
class MissionFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    // Another test in the same process may have left a mission or a root behind. The empty root
    // makes the directories start at the working directory.
    UnloadMission();
    SetCurrentMission(false, "", false);
  }
  void TearDown() override {
    UnloadMission();
    SetCurrentMission(false, "", false);
    std::filesystem::current_path(previous_);
  }

  TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(MissionFolders, DirectoryFollowsTheNameWorldAndParametersRules) {
  struct Case {
    const char* mission;
    const char* parameters;
    const char* expected;
  };
  // Without a parameters file the folder is name and world; with one the world is dropped. The
  // names __CUR_MP and __cur_sp keep the world in both cases, and an empty name gives no directory
  // at all.
  const Case cases[] = {
      {"abc", "", "mpmissions\\abc.w\\"},
      {"abc", "params.hpp", "mpmissions\\abc\\"},
      {"__CUR_MP", "", "mpmissions\\__CUR_MP.w\\"},
      {"__CUR_MP", "params.hpp", "mpmissions\\__CUR_MP.w\\"},
      {"__cur_sp", "params.hpp", "mpmissions\\__cur_sp.w\\"},
      {"", "", ""},
      {"", "params.hpp", ""},
  };
  for (const Case& c : cases) {
    // No params.hpp is written in this test, so the call succeeds even when the named parameters
    // file can't be found.
    EXPECT_TRUE(LoadMissionDescription("w", c.mission, kMultiplayerMissionsDirectory, c.parameters,
                                       "", false));
    EXPECT_EQ(GetMissionDirectory(), c.expected) << c.mission << " / " << c.parameters;
  }
  // The root set here goes in front of both directories, that of the mission and that of its
  // parent.
  SetCurrentMission(false, "root\\", false);
  SelectMission("w", "abc", kMultiplayerMissionsDirectory, false);
  EXPECT_EQ(GetMissionParentDirectory(), "root\\mpmissions\\");
  EXPECT_EQ(GetMissionDirectory(), "root\\mpmissions\\abc.w\\");
}

TEST_F(MissionFolders, NamesThatWouldLeaveTheMissionRootSelectNothing) {
  const std::string tooLong(kMaxMissionNameLength + 1, 'a');
  struct Case {
    std::string world;
    std::string mission;
    std::string subdirectory;
  };
  // Two dots are refused anywhere in a name, even in "a..b", which is no step upwards. A
  // subdirectory must be relative and end in a backslash: "mpmissions" without one would run into
  // the name as mpmissionsabc.w.
  const Case cases[] = {
      {"w", "..", kMultiplayerMissionsDirectory},
      {"w", "a..b", kMultiplayerMissionsDirectory},
      {"w", "..\\..\\etc", kMultiplayerMissionsDirectory},
      {"w", "sub/abc", kMultiplayerMissionsDirectory},
      {"w", "C:abc", kMultiplayerMissionsDirectory},
      {"..", "abc", kMultiplayerMissionsDirectory},
      {"w\\x", "abc", kMultiplayerMissionsDirectory},
      {"w", tooLong, kMultiplayerMissionsDirectory},
      {tooLong, "abc", kMultiplayerMissionsDirectory},
      {"w", "abc", "..\\"},
      {"w", "abc", "\\mpmissions\\"},
      {"w", "abc", "C:\\mpmissions\\"},
      {"w", "abc", "mpmissions"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(LoadMissionDescription(c.world, c.mission, c.subdirectory, "", "", false))
        << c.world << " " << c.mission << " " << c.subdirectory;
    EXPECT_EQ(GetMissionDirectory(), "") << c.mission;
  }
  // The longest name that fits is taken whole.
  const std::string longest(kMaxMissionNameLength, 'a');
  // Exactly the limit is accepted, and the world and the separators are not counted in it.
  EXPECT_TRUE(SelectMission("w", longest, kMultiplayerMissionsDirectory, false));
  EXPECT_EQ(GetMissionDirectory(), "mpmissions\\" + longest + ".w\\");
}

TEST(ConfigMissionDirectory, SplitsAtTheLastBackslashAndTheLastDot) {
  struct Case {
    const char* directory;
    bool selects;
    const char* subdirectory;
    const char* mission;
    const char* world;
  };
  // Only a dot after the last backslash counts, so my.folder\abc has no world, while intro.a.b
  // gives the mission "intro.a" and the world "b". A name without a backslash has no subdirectory
  // and is refused.
  const Case cases[] = {
      {"mpmissions\\abc.w", true, "mpmissions\\", "abc", "w"},
      {"anims\\intro.a.b", true, "anims\\", "intro.a", "b"},
      {"x\\y\\m.w", true, "x\\y\\", "m", "w"},
      {"abc.w", false, "", "", ""},
      {"mpmissions\\abc", false, "", "", ""},
      {"my.folder\\abc", false, "", "", ""},
      {"..\\abc.w", false, "", "", ""},
      {"\\abc.w", false, "", "", ""},
      {"C:\\m\\abc.w", false, "", "", ""},
  };
  for (const Case& c : cases) {
    ConfigMissionDirectory split;
    EXPECT_EQ(SplitConfigMissionDirectory(c.directory, split), c.selects) << c.directory;
    // After a refusal the fields are not looked at; callers have to go by the result.
    if (!c.selects) continue;
    EXPECT_EQ(split.subdirectory, c.subdirectory);
    EXPECT_EQ(split.mission, c.mission);
    EXPECT_EQ(split.world, c.world);
  }
}

TEST_F(MissionFolders, DescriptionIsReadFromTheSelectedFolderAndEmptiedByTheNext) {
  dir_.Write("mpmissions/abc.w/description.ext", "onLoadName = \"Abc\";\n");
  ASSERT_TRUE(SelectMission("w", "abc", kMultiplayerMissionsDirectory, false));
  const ParamEntryPtr name = CurrentMissionDescription().FindEntry("onLoadName");
  ASSERT_TRUE(name);
  EXPECT_STREQ(name->GetValueText().CStr(), "Abc");
  // No folder "other" exists and the selection still succeeds, so a true result doesn't mean that
  // there are mission files. What it does ensure is that the description of "abc" is gone.
  ASSERT_TRUE(SelectMission("w", "other", kMultiplayerMissionsDirectory, false));
  EXPECT_FALSE(CurrentMissionDescription().FindEntry("onLoadName"));
  EXPECT_STREQ(CurrentMissionDescription().GetName().CStr(), "") << "no description file";
}

// Each file is checked on disk once per selection, never once for all of
// them: a mission folder rewritten between two selections is read anew, and
// a folder without a string table keeps none of the previous mission's.
TEST_F(MissionFolders, EachSelectionReadsItsFolderAnew) {
  const auto writeMission = [this](const std::string& title, const std::string& text) {
    dir_.Write("mpmissions/abc.w/description.ext", "onLoadName = \"" + title + "\";\n");
    // The text is quoted because the second one contains a comma, which would otherwise end the
    // field.
    dir_.Write("mpmissions/abc.w/stringtable.csv", "LANGUAGE,English\nSTR_ABC_TEXT,\"" + text + "\"\n");
  };
  // Joins the title and the table's text, so that one comparison shows whether both files were
  // read anew. It uses EXPECT because ASSERT can't be used in a function that returns a value.
  const auto selected = [] {
    EXPECT_TRUE(SelectMission("w", "abc", kMultiplayerMissionsDirectory, false));
    const ParamEntryPtr name = CurrentMissionDescription().FindEntry("onLoadName");
    return std::string(name ? name->GetValueText().CStr() : "") + "/" +
           FindLocalizedText("STR_ABC_TEXT").CStr();
  };
  writeMission("First", "one");
  EXPECT_EQ(selected(), "First/one");
  writeMission("Second title", "two, longer");
  EXPECT_EQ(selected(), "Second title/two, longer");
  // A mission without a table keeps none of the one selected before.
  dir_.Write("mpmissions/bare.w/description.ext", "onLoadName = \"Bare\";\n");
  ASSERT_TRUE(SelectMission("w", "bare", kMultiplayerMissionsDirectory, false));
  EXPECT_STREQ(FindLocalizedText("STR_ABC_TEXT").CStr(), "");
}

// A mission received or installed as a bank is mounted below its folder's
// name: its description and mission file are the bank's entries, as the
// preprocessor that reads them finds them.
TEST(MissionBank, TheMountedBanksDescriptionAndMissionFileAreRead) {
  using namespace vorn::test;
  // This test has no fixture, so it unloads the mission and sets the root itself, both before the
  // selection and at the end.
  const BankDataFolder folder;
  folder.WriteBank("mpmissions/packed.w",
                   ExtendedBank({}, {BankEntry("description.ext",
                                               "onLoadName = \"Packed\";\n"
                                               "class Header { gameType = \"CTI\"; };\n"),
                                     BankEntry("mission.sqm", "briefingName = \"In a bank\";\n")}));
  const Ref<QFBank> bank = folder.Open("mpmissions/packed.w");
  ASSERT_TRUE(bank);
  // The prefix puts the entries at mpmissions\packed.w\description.ext and so on, the same paths
  // that the selection below builds from name and world.
  bank->SetPrefix(RString("mpmissions\\packed.w\\"));
  AddBank(bank.Get());
  UnloadMission();
  // The bank's folder is below the data root itself, whatever root an
  // earlier start chose.
  SetCurrentMission(false, "", false);
  ASSERT_TRUE(SelectMission("w", "packed", kMultiplayerMissionsDirectory, false));
  const ParamEntryPtr name = CurrentMissionDescription().FindEntry("onLoadName");
  EXPECT_TRUE(name && std::string(name->GetValueText().CStr()) == "Packed");
  MissionList list;
  AddMissionEntry("packed.w", "mpmissions\\packed.w", kConfiguredMissionPlacement, list, nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].gameType, "CTI");
  EXPECT_STREQ(list[0].displayName.text.CStr(), "In a bank");
  // The mission is unloaded while its bank is still mounted, and only then is the bank removed.
  UnloadMission();
  RemoveBank(bank.Get());
}

TEST_F(MissionFolders, AFolderWithAScriptLoadsTheScriptedMission) {
  // Both kinds of mission file are present, which shows that the script is preferred to
  // mission.sqm.
  dir_.Write("mpmissions/abc.w/mission.sqf", "x = 1;\n");
  dir_.Write("mpmissions/abc.w/mission.sqm", "class Mission {};\n");
  ASSERT_TRUE(SelectMission("w", "abc", kMultiplayerMissionsDirectory, false));
  const int depth = GlobalGameState().ContextDepth();
  ASSERT_TRUE(LoadMainMission());
  // The cast tells which kind of mission was made; the load's result alone would be true for both.
  const auto* scripted = dynamic_cast<const ScriptedMission*>(&CurrentMission());
  ASSERT_NE(scripted, nullptr);
  EXPECT_STREQ(scripted->ScriptPath().CStr(), "mpmissions\\abc.w\\mission.sqf");
  EXPECT_FALSE(scripted->IsEmpty());
  // The intro is not a part of a scripted mission.
  EXPECT_FALSE(LoadIntro());
  // The failed intro doesn't leave the main mission in place: the current mission is empty
  // afterwards.
  EXPECT_TRUE(CurrentMission().IsEmpty());
  EXPECT_EQ(GlobalGameState().ContextDepth(), depth);
}

TEST_F(MissionFolders, WithoutAMissionNameTheBareFileNamesAreTried) {
  dir_.Write("mission.sqf", "x = 1;\n");
  // An empty name makes the directory empty, so the script's path is the bare file name, found in
  // the working directory.
  ASSERT_TRUE(SelectMission("w", "", kMultiplayerMissionsDirectory, false));
  ASSERT_TRUE(LoadMainMission());
  const auto* scripted = dynamic_cast<const ScriptedMission*>(&CurrentMission());
  ASSERT_NE(scripted, nullptr);
  EXPECT_STREQ(scripted->ScriptPath().CStr(), "mission.sqf");
}

TEST_F(MissionFolders, AFolderWithoutMissionFilesLoadsNothing) {
  ASSERT_TRUE(SelectMission("w", "none", kMultiplayerMissionsDirectory, false));
  const int depth = GlobalGameState().ContextDepth();
  EXPECT_FALSE(LoadMainMission());
  EXPECT_TRUE(CurrentMission().IsEmpty());
  // The failing path has to close its context as well.
  EXPECT_EQ(GlobalGameState().ContextDepth(), depth);
}

TEST_F(MissionFolders, ParametersBecomeLocalVariablesOfTheLoad) {
  dir_.Write("params.hpp",
             "weather = 0.5; weatherForecast = 0.25; fog = 0.125; fogForecast = 1;\n"
             "year = 2010; month = 6; day = 7; hour = 8; minute = 9;\n"
             "class Positions { spawn[] = {1,2,3}; short[] = {1,2}; };\n"
             "class Params { lives = 3; };\n");
  ParamFile parameters;
  ASSERT_EQ(parameters.Parse("params.hpp"), LSOK);
  GameVarSpace locals;
  // Each value becomes a variable with "_" in front, also those inside Params. A position becomes
  // three: spawn, with 1, 2 and 3, gives _X_spawn, _Y_spawn and _Z_spawn.
  DeclareMissionParameters(parameters, locals);
  struct Case {
    const char* name;
    float value;
  };
  // The file holds no viewDistance, so 900 is the value used when it is absent.
  const Case cases[] = {
      {"_weather", 0.5f}, {"_weatherForecast", 0.25f}, {"_fog", 0.125f}, {"_fogForecast", 1.0f},
      {"_viewDistance", 900.0f}, {"_year", 2010.0f}, {"_month", 6.0f}, {"_day", 7.0f},
      {"_hour", 8.0f}, {"_minute", 9.0f}, {"_X_spawn", 1.0f}, {"_Y_spawn", 2.0f},
      {"_Z_spawn", 3.0f}, {"_lives", 3.0f},
  };
  for (const Case& c : cases) {
    GameValue value;
    ASSERT_TRUE(locals.VarGet(c.name, value)) << c.name;
    EXPECT_FLOAT_EQ(value.GetScalar(), c.value) << c.name;
  }
  // A position without three numbers gives no variables.
  GameValue missing;
  // "short" has two numbers, and even its first one must not appear.
  EXPECT_FALSE(locals.VarGet("_X_short", missing));
}

TEST_F(MissionFolders, TheIntroNeverReadsTheParametersAddonsAndContextsStayBalanced) {
  // The folder has no world in its name because a parameters file is given below.
  dir_.Write("mpmissions/abc/mission.sqf", "x = 1;\n");
  dir_.Write("params.hpp", "addons[] = {\"someAddon\"};\n");
  ASSERT_TRUE(LoadMissionDescription("w", "abc", kMultiplayerMissionsDirectory, "params.hpp", "",
                                     false));
  const int depth = GlobalGameState().ContextDepth();
  // The intro is tried first, so its failure is also shown not to spoil the selection: the main
  // mission loads from it right after.
  EXPECT_FALSE(LoadIntro());
  EXPECT_EQ(GlobalGameState().ContextDepth(), depth);
  ASSERT_TRUE(LoadMainMission());
  EXPECT_EQ(GlobalGameState().ContextDepth(), depth);
  const auto* scripted = dynamic_cast<const ScriptedMission*>(&CurrentMission());
  ASSERT_NE(scripted, nullptr);
  // The parameters file's addons stay with the common part.
  ASSERT_EQ(scripted->DeclaredAddons().Size(), 1);
  EXPECT_STREQ(scripted->DeclaredAddons()[0].CStr(), "someAddon");
  EXPECT_EQ(scripted->GetAddons().Size(), 0);
}

TEST(ScriptedMissionTest, OnlyTheMainPartLoadsWhateverItsLetterCase) {
  struct Case {
    const char* part;
    bool loads;
  };
  for (const Case& c : {Case{"Mission", true}, Case{"mission", true}, Case{"MISSION", true},
                        Case{"Intro", false}, Case{"", false}}) {
    // The test writes no m.sqf, so the result depends on the part's name and not on the script
    // being there.
    ScriptedMission mission(0.0f);
    EXPECT_EQ(mission.Load("m.sqf", c.part), c.loads) << c.part;
    EXPECT_EQ(mission.IsEmpty(), !c.loads) << c.part;
  }
}

TEST(MissionWithParamsTest, TheSeedIsTheNearestIntegerOfTheDrawScaledPlusThree) {
  struct Case {
    float uniform;
    int32_t seed;
  };
  // The draw is multiplied by 16777216: 0.5 gives 8388608 and, plus 3, 8388611; the smallest step
  // shown, 1 / 16777216, gives 1 + 3 = 4. These draws are powers of two or zero, so the products
  // are exact.
  for (const Case& c : {Case{0.0f, 3}, Case{0.5f, 8388611}, Case{0.25f, 4194307},
                        Case{1.0f / 16777216.0f, 4}}) {
    EXPECT_EQ(ScriptedMission(c.uniform).GetId(), c.seed) << c.uniform;
  }
}

}  // namespace

namespace {

TEST_F(MissionFolders, StartingTheScriptedMissionRunsItsScriptInTheMissionNamespace) {
  // The world owns the mission namespace that is read at the end, so it has to live through the
  // whole test.
  World world(nullptr, false);
  // The define proves that the script goes through the preprocessor. The loop includes both ends
  // and so runs three times: 42 + 3 = 45.
  dir_.Write("mpmissions/abc.w/mission.sqf",
             "#define VALUE 42\n"
             "_local = VALUE;\n"
             "started = _local;\n"
             "for \"_i\" from 1 to 3 do { started = started + 1; };\n");
  ASSERT_TRUE(SelectMission("w", "abc", kMultiplayerMissionsDirectory, false));
  ASSERT_TRUE(LoadMainMission());
  const int depth = GlobalGameState().ContextDepth();
  AutoArray<VehicleInit> inits;
  // Loading only prepares the mission; the script runs in this call.
  CurrentMission().CreateVehicles(inits, 0);
  EXPECT_EQ(GlobalGameState().ContextDepth(), depth);
  GameValue started;
  ASSERT_TRUE(world.MissionNamespace()->VarGet("started", started));
  EXPECT_FLOAT_EQ(started.GetScalar(), 45.0f);
  // The script's locals went with its context.
  GameValue local;
  EXPECT_FALSE(world.MissionNamespace()->VarGet("_local", local));
}

}  // namespace

namespace {

TEST(MissionWorldProgressTest, TheWorldsCleanUpResetsTheWarnings) {
  InstallMissionWorldProgress();
  ZklFrameFunctions functions;
  AppFrameFunctions* const previous = InstallFrameFunctions(&functions);
  // Keeps the error below from opening a message box.
  functions.SuppressMessageBoxes(true);
  ErrorMessageLevelF(3, "bad mission");
  // Makes sure the level was raised, since a level of 0 at the end would otherwise prove nothing.
  EXPECT_EQ(GetMaxWarningLevel(), 3);
  {
    // The world's own scope ends before the hooks are taken out below, so it is destroyed while
    // they are still installed.
    World world(nullptr, false);
    world.CleanUp();
  }
  EXPECT_EQ(GetMaxWarningLevel(), 0);
  EXPECT_EQ(GetLastWarningMessage(), "");
  // The installed functions are a local object, so the previous ones must be back before the test
  // returns, or a pointer to a dead object would stay.
  InstallFrameFunctions(previous);
  InstallWorldProgress(nullptr);
}

}  // namespace
