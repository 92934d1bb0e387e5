/*
 * Checks how WorldMissionHost divides the mission cycle's steps between an inner host and the
 * World. RecordingInnerHost notes steps it receives and gives fixed answers, so an answer that
 * differs must come from the World's side. Without a World the steps fall through to the inner
 * host; with one, starting and switching reach both, while the inner host's reply does not decide
 * whether the mission has ended or loading is done. The script parameters land in the World's
 * mission namespace, or in the default one when there is no World.
 */
#include "world/world_link/world_mission_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "exprscript/game_value.h"
#include "tests/support/recording_frame_functions.h"
#include "world/world.h"
#include "world/world_mission.h"

namespace world_mission_host_test {

// The inner host as the mission cycle's steps reach it.
class RecordingInnerHost final : public IMissionHost {
 public:
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return {}; }
  MissionLocation Locate(const std::string&, const std::string&) override { return {}; }
  bool LoadDescription(const std::string&, const std::string&, const std::string&) override {
    return true;
  }
  const MissionDescription& Description() const override { return description_; }
  std::string CurrentBankFile() const override { return {}; }
  bool LoadMainMission() override { return true; }
  // False here against true from a host with a World: a true from host_ cannot be this answer
  // passed on.
  bool WorldLoadingDone() override {
    calls.push_back("WorldLoadingDone");
    return false;
  }
  void SwitchWorld(const std::string& world) override { calls.push_back("SwitchWorld " + world); }
  void SetScriptParameters(float, float, const std::vector<float>&) override {
    calls.push_back("SetScriptParameters");
  }
  bool StartMission() override {
    calls.push_back("StartMission");
    return loaded;
  }
  void RunStartScripts() override {}
  // True, so a running mission's false must come from the World.
  bool MissionEnded() override {
    calls.push_back("MissionEnded");
    return true;
  }
  std::string TakeErrorText(int32_t& level) override {
    level = 0;
    return {};
  }
  const std::vector<MissionDifficulty>& Difficulties() const override { return difficulties_; }
  int32_t CurrentDifficulty() const override { return 0; }
  void SetDate(const ServerStartTime&) override {}
  ServerStartTime Date() const override { return {}; }
  void DeleteSaveGames() override { calls.push_back("DeleteSaveGames"); }

  // What StartMission returns; false stands for a mission that could not be loaded.
  bool loaded = true;
  std::vector<std::string> calls;

 private:
  MissionDescription description_;
  std::vector<MissionDifficulty> difficulties_;
};

// A missing variable fails the test but does not stop it, since a function that returns a value
// cannot use ASSERT_TRUE.
float NumberIn(GameDataNamespace& space, const char* name) {
  GameValue value;
  EXPECT_TRUE(space.VarGet(name, value)) << name;
  return value.GetScalar();
}

class WorldMissionHostTest : public ::testing::Test {
 protected:
  vorn::test::RecordingFrameFunctions log_;
  RecordingInnerHost inner_;
  // Built from inner_, so it has to be declared after it.
  WorldMissionHost host_{inner_};
};

TEST_F(WorldMissionHostTest, WithoutAWorldEveryStepIsTheInnerHosts) {
  ASSERT_EQ(GetWorld(), nullptr);
  EXPECT_FALSE(host_.WorldLoadingDone());
  host_.SwitchWorld("SampleIsland");
  EXPECT_TRUE(host_.StartMission());
  EXPECT_TRUE(host_.MissionEnded());
  host_.DeleteSaveGames();
  EXPECT_EQ(inner_.calls, (std::vector<std::string>{"WorldLoadingDone", "SwitchWorld SampleIsland",
                                                    "StartMission", "MissionEnded",
                                                    "DeleteSaveGames"}));
}

TEST_F(WorldMissionHostTest, TheMissionStartsInTheNetworkedModeAndRunsUntilTheWorldEndsIt) {
  World world(nullptr, false);
  ASSERT_EQ(world.Mode(), World::kModeArcade);
  // An end mode left from before makes the mission count as ended; a start has to clear it, or the
  // cycle would find the new mission over at once.
  world.SetEndMode(3);
  ASSERT_TRUE(host_.MissionEnded());

  ASSERT_TRUE(host_.StartMission());
  EXPECT_EQ(world.Mode(), World::kModeNetware);
  EXPECT_FALSE(host_.MissionEnded());
  EXPECT_TRUE(world.SavingEnabled());
  // The World, not the inner host, answers whether it has ended.
  world.SetEndMode(1);
  EXPECT_TRUE(host_.MissionEnded());
  EXPECT_EQ(std::count(inner_.calls.begin(), inner_.calls.end(), "MissionEnded"), 0);
}

TEST_F(WorldMissionHostTest, AMissionTheInnerHostDidNotLoadLeavesTheWorldAsItWas) {
  World world(nullptr, false);
  world.SetEndMode(2);
  // A failed load must leave the World untouched: the arcade mode and the end mode of 2 both
  // survive it.
  inner_.loaded = false;
  EXPECT_FALSE(host_.StartMission());
  EXPECT_EQ(world.Mode(), World::kModeArcade);
  EXPECT_TRUE(world.MissionEnded());
}

TEST_F(WorldMissionHostTest, ASwitchCleansTheMissionStateUpAndNeedsALandscapeForMore) {
  World world(nullptr, false);
  ASSERT_TRUE(host_.StartMission());
  world.SetSavingEnabled(false);
  host_.SwitchWorld("SampleIsland");
  EXPECT_EQ(inner_.calls.back(), "SwitchWorld SampleIsland");
  // StartMission put the World in netware mode; the switch takes it back to arcade and leaves
  // simulation off, even though there is no landscape to go on with.
  EXPECT_EQ(world.Mode(), World::kModeArcade);
  EXPECT_FALSE(world.IsSimulationEnabled());
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrF, "No landscape"));
  EXPECT_TRUE(host_.WorldLoadingDone());
}

TEST_F(WorldMissionHostTest, TheScriptParametersAreReadableWhereTheMissionsScriptsLookThemUp) {
  World world(nullptr, false);
  ASSERT_NE(world.MissionNamespace(), nullptr);
  GameDataNamespace& mission = *world.MissionNamespace();
  host_.SetScriptParameters(2.0f, -1.0f, {4.0f, 8.0f});
  EXPECT_EQ(NumberIn(mission, "param1"), 2.0f);
  EXPECT_EQ(NumberIn(mission, "param2"), -1.0f);
  GameValue values;
  ASSERT_TRUE(mission.VarGet("paramsarray", values));
  const GameArrayType& array = values.GetArray();
  ASSERT_EQ(array.Size(), 2);
  EXPECT_EQ(array[0].GetScalar(), 4.0f);
  EXPECT_EQ(array[1].GetScalar(), 8.0f);
  // A script of the mission reads them by name.
  const GameValue sum =
      GlobalGameState().EvaluateExpression("param1 + (paramsArray select 1)", nullptr, &mission, "", "");
  // param1 is 2 and select counts from 0, so element 1 is 8: 2 + 8 = 10.
  EXPECT_EQ(sum.GetScalar(), 10.0f);
  // A later mission with fewer parameters leaves none of the earlier ones.
  host_.SetScriptParameters(0.0f, 0.0f, {});
  ASSERT_TRUE(mission.VarGet("paramsarray", values));
  // The array is replaced by an empty one, not removed, so a script can still read paramsarray.
  EXPECT_EQ(values.GetArray().Size(), 0);
}

TEST_F(WorldMissionHostTest, WithoutAWorldTheScriptParametersGoToTheDefaultNamespace) {
  host_.SetScriptParameters(3.0f, 1.0f, {});
  EXPECT_EQ(NumberIn(DefaultNamespace(), "param1"), 3.0f);
}

}  // namespace world_mission_host_test
