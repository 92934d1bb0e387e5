/*
 * Checks how a multiplayer mission gets from a name and a world to a loaded mission, whether it
 * comes from a folder, a bank or the built-in empty mission. Locate answers where a mission would
 * come from, LoadDescription selects it and reads its description.ext, and LoadMainMission then
 * makes it the mission that CurrentMission returns. The current mission, the mounted banks and
 * GlobalConfig are shared by the whole process, so the tests clear them or compare with a count
 * taken beforehand. The later tests go on to the list of missions on offer, the start scripts, the
 * difficulties and the error text.
 */
#include "missions/missions_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/difficulty.h"
#include "app/frame_functions.h"
#include "banks/bank_registry.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "missions/mission_loading.h"
#include "missions/mission_location.h"
#include "missions/scripted_mission.h"
#include "missions/start_scripts.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "world/world.h"
#include "world/world_mission_scripts.h"
#include "tests/banks/bank_fixture.h"
#include "tests/support/temp_dir.h"
#include "world/world_mission.h"

namespace {

using vorn::test::TempDir;

// Runs each test inside its own temporary directory, because the mission paths under test, such as
// "mpmissions/coop.Island", are relative to the current directory.
class MissionsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
    // The current mission outlives a test, so one left by an earlier test is dropped before the
    // body runs.
    UnloadMission();
  }
  void TearDown() override {
    UnloadMission();
    // Step out of the temporary directory before dir_ is destroyed, since Windows does not remove
    // a directory that is some process's current one.
    std::filesystem::current_path(previous_);
  }

  TempDir dir_;
  std::filesystem::path previous_;
  MissionsHost host_;
};

// Follows one folder mission through the three steps and checks each kind of description member on
// the way: strings, numbers, arrays, flags and nested classes.
TEST_F(MissionsHostTest, AFolderBelowTheMultiplayerRootIsFoundDescribedAndLoaded) {
  // The folder is named mission, dot, world, so the name "coop" and the world "Island" lead to
  // mpmissions/coop.Island.
  dir_.Write("mpmissions/coop.Island/mission.sqf", "x = 1;\n");
  dir_.Write("mpmissions/coop.Island/description.ext",
             "class Header { gameType = \"Coop\"; maxPlayers = 8; };\n"
             "titleParam1 = \"Time\"; valuesParam1[] = {1, 2}; textsParam1[] = {\"a\", \"b\"};\n"
             "defValueParam1 = 2; defValueParam2 = 5;\n"
             "class Params { class Lives { title = \"Lives\"; values[] = {1, 3}; "
             "texts[] = {\"one\", \"three\"}; default = 3; }; };\n"
             "disableChannels[] = {0, 2}; disabledAI = 1; aiKills = 1; destroyDisconnected = 0;\n");
  const MissionLocation location = host_.Locate("coop", "Island");
  EXPECT_EQ(location.source, MissionSource::Folder);
  // The argument order differs from Locate: the world comes first, then the name to look up, then
  // the name the mission is played under. For a folder the last two are the same.
  ASSERT_TRUE(host_.LoadDescription("Island", "coop", "coop"));
  const MissionDescription& description = host_.Description();
  EXPECT_EQ(description.gameType, "Coop");
  EXPECT_EQ(description.maxPlayers, 8);
  EXPECT_EQ(description.titleParam1, "Time");
  EXPECT_EQ(description.valuesParam1, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(description.textsParam1, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(description.defValueParam1, 2.0f);
  // A default is read even for a parameter that has no title, values or texts in the file.
  EXPECT_EQ(description.defValueParam2, 5.0f);
  ASSERT_EQ(description.params.size(), 1u);
  EXPECT_EQ(description.params[0].name, "Lives");
  EXPECT_EQ(description.params[0].values, (std::vector<float>{1.0f, 3.0f}));
  EXPECT_EQ(description.params[0].texts, (std::vector<std::string>{"one", "three"}));
  // The default is one of the values and not an index: 3 is the second entry of {1, 3} and would
  // be out of range as a position.
  EXPECT_EQ(description.params[0].defaultValue, 3.0f);
  EXPECT_EQ(description.disableChannels, (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(description.disabledAI);
  EXPECT_TRUE(description.aiKills);
  EXPECT_FALSE(description.destroyDisconnected);
  // A folder mission mounts no bank, so there is no bank file to name.
  EXPECT_EQ(host_.CurrentBankFile(), "");
  ASSERT_TRUE(host_.LoadMainMission());
  // The pointer form of dynamic_cast yields null for another mission type, so a wrong type fails
  // the check instead of throwing.
  EXPECT_NE(dynamic_cast<const ScriptedMission*>(&CurrentMission()), nullptr);
}

TEST_F(MissionsHostTest, TemplatesThatWouldLeaveTheRootAreFoundNowhere) {
  // This folder really exists beside mpmissions. Joined naively, "..\secret" and "Island" would
  // give mpmissions\..\secret.Island and reach it, so a result of None comes from the name being
  // refused and not from a missing folder.
  dir_.Write("secret.Island/mission.sqf", "x = 1;\n");
  dir_.Write("mpmissions/ok.Island/mission.sqf", "x = 1;\n");
  struct Case {
    const char* name;
    const char* world;
  };
  // Covers both separators, a bare "..", a drive prefix, a climbing world name and an empty name
  // or world. The pairs with "ok" have an existing mission as their name, so there it is the world
  // that is refused.
  for (const Case& c : {Case{"..\\secret", "Island"}, Case{"../secret", "Island"},
                        Case{"..", "Island"}, Case{"C:secret", "Island"}, Case{"ok", "..\\x"},
                        Case{"", "Island"}, Case{"ok", ""}}) {
    EXPECT_EQ(host_.Locate(c.name, c.world).source, MissionSource::None) << c.name << c.world;
    EXPECT_FALSE(host_.LoadDescription(c.world, c.name, c.name)) << c.name << c.world;
  }
  // An ordinary name still resolves, which shows that the refusals above are not caused by the
  // setup.
  EXPECT_EQ(host_.Locate("ok", "Island").source, MissionSource::Folder);
}

TEST_F(MissionsHostTest, TheBuiltInEmptyMissionStandsInWhenNoFolderHasItsName) {
  // No folder was written in this test, so the answer can come from nothing on disk.
  EXPECT_EQ(host_.Locate(kBuiltInEmptyMission, "Island").source, MissionSource::BuiltIn);
  ASSERT_TRUE(host_.LoadDescription("Island", kBuiltInEmptyMission, kBuiltInEmptyMission));
  EXPECT_TRUE(host_.LoadMainMission());
  EXPECT_TRUE(CurrentMission().IsEmpty());
  EXPECT_EQ(host_.Locate("missing", "Island").source, MissionSource::None);
  EXPECT_FALSE(host_.LoadMainMission() && host_.LoadDescription("Island", "missing", "missing"));
}

// A mission bank is played from its temporary copy: the bank mounted under
// the folder "__cur_mp" names, read there for as long as it is current.
TEST(MissionsHostBank, AMissionBankIsReadThroughItsTemporaryCopyUntilTheNextSelection) {
  using namespace vorn::test;
  const BankDataFolder folder;
  // The packer's prefix names where the bank was made, not where it plays.
  folder.WriteBank("mpmissions/pack.Island",
                   ExtendedBank({{"prefix", "elsewhere\\pack"}},
                                {BankEntry("description.ext",
                                           "class Header { gameType = \"Coop\"; maxPlayers = 4; };\n"),
                                 BankEntry("mission.sqf", "x = 1;\n", true)}));
  MissionsHost host;
  UnloadMission();
  // Other banks may already be mounted in this process, so the later checks compare with this
  // count and not with zero.
  const int banksBefore = GetBankCount();
  const MissionLocation location = host.Locate("pack", "Island");
  EXPECT_EQ(location.source, MissionSource::Bank);
  // The bank name has no extension, while CurrentBankFile below gives the path with ".pbo".
  EXPECT_EQ(location.bankName, "pack.Island");
  // The third argument makes the copy's folder name differ from the bank's: "pack" is looked up,
  // but the mission directory becomes mpmissions\__cur_mp.Island\.
  ASSERT_TRUE(host.LoadDescription("Island", "pack", kCurrentMultiplayerMission));
  EXPECT_EQ(host.Description().gameType, "Coop");
  EXPECT_EQ(host.Description().maxPlayers, 4);
  EXPECT_EQ(host.CurrentBankFile(), "mpmissions\\pack.Island.pbo");
  EXPECT_EQ(GetMissionDirectory(), "mpmissions\\__cur_mp.Island\\");
  // The file opens under the copy's folder although the bank's own prefix is "elsewhere\pack", so
  // mounting has to replace that prefix.
  EXPECT_TRUE(FileExists("mpmissions\\__cur_mp.Island\\mission.sqf"));
  ASSERT_TRUE(host.LoadMainMission());
  EXPECT_NE(dynamic_cast<const ScriptedMission*>(&CurrentMission()), nullptr);

  // Selecting the same bank again mounts it once.
  ASSERT_TRUE(host.LoadDescription("Island", "pack", kCurrentMultiplayerMission));
  // One above the starting count and not two: the second selection must not leave a second mount
  // of the copy behind.
  EXPECT_EQ(GetBankCount(), banksBefore + 1);

  // The next selection forgets the copy.
  ASSERT_TRUE(host.LoadDescription("Island", kBuiltInEmptyMission, kBuiltInEmptyMission));
  // Selecting a mission that needs no bank has to unmount the previous copy, or its files would
  // still be found under "__cur_mp".
  EXPECT_EQ(GetBankCount(), banksBefore);
  EXPECT_FALSE(FileExists("mpmissions\\__cur_mp.Island\\mission.sqf"));
  EXPECT_EQ(host.CurrentBankFile(), "");
  UnloadMission();
}

TEST(MissionsHostBank, ABankThatCannotBeReadSelectsNothingAndMountsNothing) {
  using namespace vorn::test;
  const BankDataFolder folder;
  // A bank cut short: its table promises more data than the file holds.
  const std::string image = bank_writer::BuildBank(
      ExtendedBank({}, {BankEntry("mission.sqf", std::string(200, 'x'))}));
  folder.WriteFile("mpmissions/broken.Island.pbo", image.substr(0, image.size() - 50));
  MissionsHost host;
  UnloadMission();
  const int banksBefore = GetBankCount();
  // Locate still reports a bank here. The damage shows up when LoadDescription mounts it, so a
  // source other than None does not promise that the selection will succeed.
  EXPECT_EQ(host.Locate("broken", "Island").source, MissionSource::Bank);
  EXPECT_FALSE(host.LoadDescription("Island", "broken", kCurrentMultiplayerMission));
  EXPECT_EQ(host.CurrentBankFile(), "");
  // A failed mount must leave the registry as it was, with no half-read bank in it.
  EXPECT_EQ(GetBankCount(), banksBefore);
  EXPECT_FALSE(host.LoadMainMission());
  UnloadMission();
}

TEST_F(MissionsHostTest, TheMissionsOnOfferAreTheListsEntries) {
  dir_.Write("mpmissions/coop.Island/description.ext",
             "class Header { minPlayers = 2; maxPlayers = 6; bandwidthPerClient = 32; };\n");
  // The config entry gives the directory and the shown name, while the player counts and the
  // bandwidth stand in the folder's description.ext.
  const std::string config =
      "class CfgMissions { class MPMissions { class Coop { directory = "
      "\"mpmissions\\coop.Island\"; briefingName = \"Coop night\"; }; }; };";
  GlobalConfig().Clear();
  auto memory = std::make_unique<QIStrStream>(config.data(), static_cast<int32_t>(config.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  const std::vector<MPMissionEntry> offered = host_.EnumerateMPMissions();
  // Cleared before the checks, because a failing ASSERT returns at once and would leave this
  // config to the tests that follow.
  GlobalConfig().Clear();
  ASSERT_EQ(offered.size(), 1u);
  // The name is that of the config class, "Coop", and the world is the part after the dot in the
  // directory, "Island".
  EXPECT_EQ(offered[0].name, "Coop");
  EXPECT_EQ(offered[0].world, "Island");
  EXPECT_EQ(offered[0].displayName, "Coop night");
  EXPECT_EQ(offered[0].values, (std::array<int32_t, 4>{2, 2, 6, 32}));
}

TEST_F(MissionsHostTest, TheWorldsStartRunsTheLibraryScriptBeforeTheMissionsContent) {
  World world(nullptr, false);
  dir_.Write("functions/init.sqf", "stage = 1;\n");
  // The content copies stage into its own variable at the moment it runs. Had it run before the
  // library script, stageAtContent could not hold 1.
  dir_.Write("mpmissions/coop.Island/mission.sqf", "missionValue = 42; stageAtContent = stage;\n");
  const std::string config = "class CfgFunctions { init = \"functions\\init.sqf\"; };";
  GlobalConfig().Clear();
  auto memory = std::make_unique<QIStrStream>(config.data(), static_cast<int32_t>(config.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(GlobalConfig().ParseStream(in), LSOK);
  InstallMissionStartScripts();
  ASSERT_TRUE(host_.LoadDescription("Island", "coop", "coop"));
  ASSERT_TRUE(host_.LoadMainMission());
  // The server's game is the networked one, as its mission host sets it.
  CurrentMission().SetMode(World::kModeNetware);
  // The result is kept and checked after the cleanup below, so that a failed start does not leave
  // the hooks or the config installed.
  const bool started = world.StartMission(CurrentMission());
  InstallWorldMissionScripts(nullptr);
  GlobalConfig().Clear();
  EXPECT_TRUE(started);
  GameValue value;
  // The scripts wrote missionValue, but the namespace is asked in lower case.
  ASSERT_TRUE(world.MissionNamespace()->VarGet("missionvalue", value));
  EXPECT_STREQ(value.GetText().CStr(), "42");
  ASSERT_TRUE(world.MissionNamespace()->VarGet("stageatcontent", value));
  EXPECT_STREQ(value.GetText().CStr(), "1") << "the library's script ran first";
  EXPECT_FALSE(world.InitScriptsStarted()) << "the server starts the init scripts itself";
  // In the networked mode StartMission leaves the init scripts waiting, and this separate call is
  // what starts them.
  host_.RunStartScripts();
  EXPECT_TRUE(world.InitScriptsStarted());
}

TEST_F(MissionsHostTest, DifficultiesAreTheSettingsRows) {
  DifficultySettings& settings = TheDifficultySettings();
  // The host is compared with the shared settings object, so the selected index and the number of
  // rows must agree with it.
  EXPECT_EQ(host_.CurrentDifficulty(), settings.SelectedIndex());
  EXPECT_EQ(host_.Difficulties().size(), settings.Records().size());
}

TEST_F(MissionsHostTest, TheErrorTextIsTheLastWarningAndIsTakenOnce) {
  ZklFrameFunctions functions;
  AppFrameFunctions* const previous = InstallFrameFunctions(&functions);
  functions.SuppressMessageBoxes(true);
  ErrorMessageLevelF(3, "Cannot load mission");
  int32_t level = 0;
  EXPECT_EQ(host_.TakeErrorText(level), "Cannot load mission");
  EXPECT_EQ(level, 3);
  // A second take finds nothing and also sets the level back to 0, so a caller never sees the old
  // 3 beside an empty text.
  EXPECT_EQ(host_.TakeErrorText(level), "");
  EXPECT_EQ(level, 0);
  // functions is a local object, so the previous one goes back in before it is destroyed and
  // leaves a dangling pointer.
  InstallFrameFunctions(previous);
}

}  // namespace
