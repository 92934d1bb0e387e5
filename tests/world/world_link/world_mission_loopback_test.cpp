// The mission cycle of a real server on the loopback interface brings its
// mission up on a World through the World's mission host: the World
// simulates only once the mission started and the server's own client is
// in game, and stops again when the mission ends and the world is switched.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exprscript/game_namespace.h"
#include "network/formats/system/login_and_server_state_messages.h"
#include "network/manager/network_client.h"
#include "network/messages/game_clocks.h"
#include "network/messages/network_bodies.h"
#include "tools/headless_client/headless_client.h"
#include "world/clock.h"
#include "exprscript/game_state.h"
#include "network/manager/network_manager.h"
#include "entities/entity.h"
#include "network/manager/vote_store.h"
#include "missions/locations/dynamic_location.h"
#include "missions/locations/world_locations.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/server_mission_cycle.h"
#include "tests/network/server/support/loopback_server.h"
#include "world/world.h"
#include "world/world_link/world_mission_host.h"
#include "world/world_network.h"

namespace world_mission_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;

// Notes the mission cycle's calls in order before handing them on.
class RecordingHost final : public IMissionHost {
 public:
  explicit RecordingHost(IMissionHost& next) : next_(next) {}
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return next_.EnumerateMPMissions(); }
  MissionLocation Locate(const std::string& name, const std::string& world) override {
    return next_.Locate(name, world);
  }
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override {
    return next_.LoadDescription(world, name, currentName);
  }
  const MissionDescription& Description() const override { return next_.Description(); }
  std::string CurrentBankFile() const override { return next_.CurrentBankFile(); }
  bool LoadMainMission() override { return next_.LoadMainMission(); }
  // The call is made before Note runs, as its answer is Note's argument; a repeated poll returns
  // the fresh answer even though it adds no new entry.
  bool WorldLoadingDone() override { return Note("WorldLoadingDone", next_.WorldLoadingDone()); }
  // Needs a World in place, since it asks GetWorld() directly. The switch is handed on first, so
  // the flag records the state the switch leaves behind, before the mission starts.
  void SwitchWorld(const std::string& world) override {
    next_.SwitchWorld(world);
    Note("SwitchWorld " + world, true);
    simulatingAfterSwitch.push_back(GetWorld()->IsSimulationEnabled());
  }
  void SetScriptParameters(float param1, float param2, const std::vector<float>& values) override {
    next_.SetScriptParameters(param1, param2, values);
    Note("SetScriptParameters", true);
  }
  bool StartMission() override { return Note("StartMission", next_.StartMission()); }
  void RunStartScripts() override { next_.RunStartScripts(); }
  bool MissionEnded() override { return Note("MissionEnded", next_.MissionEnded()); }
  std::string TakeErrorText(int32_t& level) override { return next_.TakeErrorText(level); }
  const std::vector<MissionDifficulty>& Difficulties() const override { return next_.Difficulties(); }
  int32_t CurrentDifficulty() const override { return next_.CurrentDifficulty(); }
  void SetDate(const ServerStartTime& date) override { next_.SetDate(date); }
  ServerStartTime Date() const override { return next_.Date(); }

  // Each call once, in the order first made.
  std::vector<std::string> firstCalls;
  // One entry for each switch, repeats included, so its size counts the switches: the test waits
  // for 2 to know that the cycle has started over.
  std::vector<bool> simulatingAfterSwitch;

 private:
  // Hands the answer back unchanged so a forwarding method can return it in one line. A call
  // already listed is not added again: the cycle can ask MissionEnded many times, and the list
  // still shows the order of the steps and not the number of polls.
  bool Note(const std::string& call, bool answer) {
    if (std::find(firstCalls.begin(), firstCalls.end(), call) == firstCalls.end()) {
      firstCalls.push_back(call);
    }
    return answer;
  }
  IMissionHost& next_;
};

// Puts recorder_ between the cycle and the World's host, and that in front of the built-in host.
// The members are declared in the order they depend on one another: loop_ comes last because
// Options() hands out the address of recorder_, and it is destroyed first, while the hosts it
// calls still exist.
class WorldMissionLoopbackTest : public ::testing::Test {
 protected:
  LoopbackServerOptions Options() {
    LoopbackServerOptions options;
    // With persistent set, the one mission comes into play in the test although no client has
    // joined.
    options.config =
        "persistent = 1;\n"
        "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
        "difficulty = \"Regular\"; }; };\n";
    options.adjust = [this](ServerEnvironment& environment) { environment.game.missions = &recorder_; };
    return options;
  }
  bool Playing() {
    return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
  }

  WorldMissionHost worldHost_{TheBuiltInMissionHost()};
  RecordingHost recorder_{worldHost_};
  LoopbackServer loop_{Options()};
};

TEST_F(WorldMissionLoopbackTest, TheWorldSimulatesFromTheMissionsStartUntilTheNextSwitch) {
  ASSERT_TRUE(loop_.Create());
  WorldNetwork network(&loop_.Manager());
  WorldNetwork* const previousNetwork = InstallWorldNetwork(&network);
  {
    // The block ends the World's life before the network is uninstalled and destroyed, so the
    // World does not outlive the network it works with.
    World world(nullptr, false);
    EXPECT_FALSE(world.IsSimulationEnabled());
    // The server's state and its own client's state are waited for one after the other: Playing
    // alone does not yet mean that the client is in game, and the simulation is tied to both.
    ASSERT_TRUE(loop_.PumpUntil([&] { return Playing(); }));
    // The mission started and the server's own client is in game.
    ASSERT_TRUE(loop_.PumpUntil([&] { return network.ClientState() == WorldNetwork::kClientInGame; }));
    EXPECT_EQ(world.Mode(), World::kModeNetware);
    EXPECT_TRUE(world.IsSimulationEnabled());
    EXPECT_EQ(recorder_.simulatingAfterSwitch, std::vector<bool>{false});
    ASSERT_NE(world.MissionNamespace(), nullptr);
    GameValue param1;
    // The config sets no parameters, yet both names exist: the cycle calls SetScriptParameters for
    // a mission without any as well.
    EXPECT_TRUE(world.MissionNamespace()->VarGet("param1", param1));
    GameValue values;
    EXPECT_TRUE(world.MissionNamespace()->VarGet("paramsarray", values));

    // The World ends the mission: the cycle sees it and starts over.
    world.SetEndMode(1);
    // The first round left one entry, so size 2 means that the cycle noticed the end and has
    // switched the world again.
    ASSERT_TRUE(loop_.PumpUntil([&] { return recorder_.simulatingAfterSwitch.size() == 2; }));
    EXPECT_FALSE(recorder_.simulatingAfterSwitch[1]);
    // Five entries after two switches: the second SwitchWorld has the same text as the first and
    // is not added.
    EXPECT_EQ(recorder_.firstCalls,
              (std::vector<std::string>{"WorldLoadingDone", "SwitchWorld SampleIsland",
                                        "SetScriptParameters", "StartMission", "MissionEnded"}));
  }
  InstallWorldNetwork(previousNetwork);
}

// A server started at "2010/6/15/12/0" with its date clock 64 times as fast
// sends a client the World's clocks: 15 s of game time later the date
// clock has moved 960 game seconds.
TEST(WorldServerTimeLoopbackTest, ServerTimeCarriesTheConfiguredDateAndItsAcceleration) {
  WorldMissionHost worldHost(TheBuiltInMissionHost());
  LoopbackServerOptions options;
  options.config =
      "persistent = 1;\nserverTime = \"2010/6/15/12/0\";\nserverTimeAcceleration = 64;\n"
      "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
      "difficulty = \"Regular\"; }; };\n";
  options.adjust = [&worldHost](ServerEnvironment& environment) {
    environment.game.missions = &worldHost;
  };
  LoopbackServer loop(options);
  ASSERT_TRUE(loop.Create());
  WorldNetwork network(&loop.Manager());
  WorldNetwork* const previousNetwork = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    ASSERT_TRUE(loop.PumpUntil([&] { return network.ClientState() == WorldNetwork::kClientInGame; }));
    ASSERT_TRUE(world.IsSimulationEnabled());
    HeadlessClient& client = loop.Join("Timer");
    // Unpacks in two stages: the message body from the record, then the clocks from the body's
    // time content. The result is a value, so the first reading stays usable while later messages
    // arrive.
    const auto clocksOf = [&client](const RecordedMessage* message) {
      ServerTimeMessage time;
      EXPECT_LT(ReceiveNetworkBody(*message->record, client.Client(), time), 2);
      GameClocks clocks;
      ReadGameClocks(std::span<const uint8_t>(time.timeContent.Data(), time.timeContent.Size()),
                     clocks);
      return clocks;
    };
    const RecordedMessage* first = loop.PumpUntilReceived(client, ServerTimeMessage::kType);
    ASSERT_NE(first, nullptr);
    const GameClocks before = clocksOf(first);
    // 15 s of frames for the World's clocks.
    for (int i = 0; i < 300; ++i) world.SimulateLandscape(0.05f);
    // The 300 frames of 0.05 s above moved the World's clocks by 15 s; the server's frame clock is
    // moved by the same 15000 ms, after which the next time message is waited for.
    loop.AdvanceFrameClock(15000);
    const RecordedMessage* second = loop.PumpUntilNext(client, ServerTimeMessage::kType);
    ASSERT_NE(second, nullptr);
    const GameClocks after = clocksOf(second);

    Clock shown;
    // Index 1 is the date clock and index 0 the saved clock.
    shown.FromRecord(before[1]);
    std::tm tm{};
    shown.GetTm(tm);
    EXPECT_EQ(tm.tm_year + 1900, 2010);
    EXPECT_EQ(tm.tm_mon + 1, 6);
    EXPECT_EQ(tm.tm_mday, 15);
    EXPECT_EQ(tm.tm_hour, 12);
    // Puts both parts of a record on one scale, with changeTime brought to ticks by the ticks in a
    // year. The year is not part of the sum, so two results can be subtracted only when they fall
    // in the same year, which the check of 2010 below confirms.
    const auto ticks = [](const GameClockRecord& clock) {
      return static_cast<double>(clock.timeInYear32) +
             static_cast<double>(clock.changeTime) * kGameClockTicksPerYear;
    };
    EXPECT_EQ(after[1].year, 2010);
    // 15 s at 64 times the pace are 960 game seconds, and at 50 ticks a second that is 48000
    // ticks; the tolerance of one tick is 0.02 s.
    EXPECT_NEAR(ticks(after[1]) - ticks(before[1]), 960.0 * 50.0, 1.0);
    EXPECT_FLOAT_EQ(after[1].timeMultiplier, 64.0f);
    // The saved clock keeps the game's own pace.
    EXPECT_NEAR(ticks(after[0]) - ticks(before[0]), 15.0 * 50.0, 1.0);
  }
  InstallWorldNetwork(previousNetwork);
  EXPECT_FALSE(loop.ReportHas("World game clocks"));
}

// The World reads the running server's settings; a frame limit outside
// 10..1000 is brought into it with one report line naming the key.
TEST(WorldComponentSettings, AreTheRunningServersWithTheFrameLimitClamped) {
  struct Case {
    const char* config;
    int32_t maxFps;
    bool reported;
  };
  // 0 is outside 10..1000 too but passes through unreported, since it means no limit. An empty
  // config gives the default of 100; 5 rises to 10 and 5000 falls to 1000, with a report line for
  // each.
  const Case cases[] = {{"", 100, false},
                        {"maxFps = 0;", 0, false},
                        {"maxFps = 5;", 10, true},
                        {"maxFps = 250;", 250, false},
                        {"maxFps = 5000;", 1000, true}};
  for (const Case& c : cases) {
    LoopbackServerOptions options;
    options.config = std::string(c.config) + "\ndisable3rdPerson = 1;\nserverTimeAcceleration = 4;\n";
    LoopbackServer loop(options);
    ASSERT_TRUE(loop.Create()) << c.config;
    WorldNetwork network(&loop.Manager());
    const std::optional<NetworkComponentSettings> settings = network.GetComponentSettings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->maxFps, c.maxFps) << c.config;
    EXPECT_EQ(settings->disable3rdPerson, 1);
    EXPECT_EQ(settings->serverTimeAcceleration, 4.0f);
    // The key is in the config in four of the five cases, but a report line appears in two: 5 and
    // 5000.
    EXPECT_EQ(loop.ReportLinesWith("maxFps"), c.reported ? 1u : 0u) << c.config;
  }
  // Without a server there are none.
  NetworkManager manager;
  EXPECT_FALSE(WorldNetwork(&manager).GetComponentSettings().has_value());
}

}  // namespace world_mission_loopback_test

namespace world_mission_loopback_test {

// Notes the World's date when the world is switched and each date the
// cycle sets, and counts the mission starts.
class DateRecordingHost final : public IMissionHost {
 public:
  explicit DateRecordingHost(IMissionHost& next) : next_(next) {}
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return next_.EnumerateMPMissions(); }
  MissionLocation Locate(const std::string& name, const std::string& world) override {
    return next_.Locate(name, world);
  }
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override {
    return next_.LoadDescription(world, name, currentName);
  }
  const MissionDescription& Description() const override { return next_.Description(); }
  std::string CurrentBankFile() const override { return next_.CurrentBankFile(); }
  bool LoadMainMission() override { return next_.LoadMainMission(); }
  bool WorldLoadingDone() override { return next_.WorldLoadingDone(); }
  // The date is read back through next_ after the switch, so the entry shows what the clean-up
  // left in the World.
  void SwitchWorld(const std::string& world) override {
    next_.SwitchWorld(world);
    dates.push_back("switch " + Text(next_.Date()));
  }
  void SetScriptParameters(float param1, float param2, const std::vector<float>& values) override {
    next_.SetScriptParameters(param1, param2, values);
  }
  // Counted before the call is handed on, and whatever it returns.
  bool StartMission() override {
    ++starts;
    return next_.StartMission();
  }
  void RunStartScripts() override { next_.RunStartScripts(); }
  bool MissionEnded() override { return next_.MissionEnded(); }
  std::string TakeErrorText(int32_t& level) override { return next_.TakeErrorText(level); }
  const std::vector<MissionDifficulty>& Difficulties() const override { return next_.Difficulties(); }
  int32_t CurrentDifficulty() const override { return next_.CurrentDifficulty(); }
  // Notes the date reported after it is set, not the one passed in, so a date that did not take
  // would show.
  void SetDate(const ServerStartTime& date) override {
    next_.SetDate(date);
    dates.push_back("set " + Text(next_.Date()));
  }
  ServerStartTime Date() const override { return next_.Date(); }

  std::vector<std::string> dates;
  int starts = 0;

 private:
  // Numbers are written without padding and stop at the hour: 2010/6/15/12/0 becomes "2010/6/15
  // 12".
  static std::string Text(const ServerStartTime& date) {
    return std::to_string(date.year) + "/" + std::to_string(date.month) + "/" + std::to_string(date.day) + " " +
           std::to_string(date.hour);
  }
  IMissionHost& next_;
};

// A passed mission vote restarts the running mission: the World's mission
// ends, the clean-up empties the lists and puts the clocks back to day 130
// of 1985, and the new mission takes the configured date again.
TEST(WorldMissionRestartLoopbackTest, ARestartEmptiesTheWorldAndSetsTheConfiguredDateAgain) {
  // The order of these locals matters: recorder refers to worldHost, and loop to recorder, so each
  // is destroyed before what it refers to.
  WorldMissionHost worldHost(TheBuiltInMissionHost());
  DateRecordingHost recorder(worldHost);
  LoopbackServerOptions options;
  options.config =
      "persistent = 1;\nserverTime = \"2010/6/15/12/0\";\n"
      "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
      "difficulty = \"Regular\"; }; };\n";
  options.adjust = [&recorder](ServerEnvironment& environment) { environment.game.missions = &recorder; };
  LoopbackServer loop(options);
  ASSERT_TRUE(loop.Create());
  WorldNetwork network(&loop.Manager());
  WorldNetwork* const previousNetwork = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    const auto playing = [&] {
      return loop.Server().State() == static_cast<int32_t>(NetworkServerState::Playing) &&
             network.ClientState() == WorldNetwork::kClientInGame;
    };
    ASSERT_TRUE(loop.PumpUntil(playing));
    ASSERT_EQ(recorder.starts, 1);
    world.MissionNamespace()->VarSet("cheat3", GameValue(true), false);
    world.AddMissionEventHandler(0, "ended = true");
    // A location the mission's script made.
    ASSERT_TRUE(TheWorldLocations().Add(Ref<Location>(new DynamicLocation())));

    // The vote is applied to the cycle directly, with no client voting, and names the mission
    // already running.
    loop.Server().MissionCycle()->Cycle().ApplyVote(VoteKindKey(kVoteKindMission), "Empty.SampleIsland");
    // Neither half is enough: playing() can still be true of the first mission, and starts rises
    // before the second start has finished.
    ASSERT_TRUE(loop.PumpUntil([&] { return recorder.starts == 2 && playing(); }));
    // Day 130 counted from 0 is 11 May: January to April have 120 days in 1985, which leaves 10
    // full days of May before it. The pair appears twice, as each round switches first and sets
    // the date afterwards.
    EXPECT_EQ(recorder.dates, (std::vector<std::string>{"switch 1985/5/11 8", "set 2010/6/15 12",
                                                        "switch 1985/5/11 8", "set 2010/6/15 12"}));
    GameValue cheat;
    // The test set only cheat3, yet all ten names must exist and be false: the clean-up leaves the
    // whole row defined, not just the one that was changed.
    for (int i = 0; i < 10; ++i) {
      const std::string name = "cheat" + std::to_string(i);
      ASSERT_TRUE(world.MissionNamespace()->VarGet(name.c_str(), cheat)) << name;
      EXPECT_FALSE(cheat.GetBool()) << name;
    }
    int listed = 0;
    world.ForEachEntity(World::kEveryEntity, [&](Entity&) { ++listed; });
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(world.Scripts().Count(), 0);
    EXPECT_TRUE(world.VehicleInits().Empty());
    EXPECT_EQ(TheWorldLocations().Size(), 0) << "the script's locations outlived the restart";
  }
  InstallWorldNetwork(previousNetwork);
}

// A script's restart reaches the running server's cycle through the World's
// network: refused while no mission plays, then the same mission is loaded
// and started again on a cleaned World.
TEST(WorldMissionRestartLoopbackTest, AScriptsRestartPlaysTheRunningMissionAgain) {
  WorldMissionHost worldHost(TheBuiltInMissionHost());
  DateRecordingHost recorder(worldHost);
  LoopbackServerOptions options;
  options.config =
      "persistent = 1;\n"
      "class Missions { class Empty { template = \"Empty.SampleIsland\"; "
      "difficulty = \"Regular\"; }; };\n";
  options.adjust = [&recorder](ServerEnvironment& environment) { environment.game.missions = &recorder; };
  LoopbackServer loop(options);
  ASSERT_TRUE(loop.Create());
  WorldNetwork network(&loop.Manager());
  WorldNetwork* const previousNetwork = InstallWorldNetwork(&network);
  {
    World world(nullptr, false);
    EXPECT_FALSE(network.RestartRunningMission()) << "nothing plays yet";
    const auto playing = [&] {
      return loop.Server().State() == static_cast<int32_t>(NetworkServerState::Playing) &&
             network.ClientState() == WorldNetwork::kClientInGame;
    };
    ASSERT_TRUE(loop.PumpUntil(playing));
    ASSERT_EQ(recorder.starts, 1);
    world.MissionNamespace()->VarSet("cheat3", GameValue(true), false);
    // True means the request was accepted; the restart itself takes place while the loop is
    // pumped, so the second start has to be waited for.
    ASSERT_TRUE(network.RestartRunningMission());
    ASSERT_TRUE(loop.PumpUntil([&] { return recorder.starts == 2 && playing(); }));
    EXPECT_EQ(loop.Server().MissionCycle()->Cycle().CurrentMission(), "");
    GameValue cheat;
    // The name has to exist as well: a clean-up that merely removed it would fail here before its
    // value is looked at.
    ASSERT_TRUE(world.MissionNamespace()->VarGet("cheat3", cheat));
    EXPECT_FALSE(cheat.GetBool()) << "the World was cleaned up between the two starts";
  }
  InstallWorldNetwork(previousNetwork);
}

}  // namespace world_mission_loopback_test
