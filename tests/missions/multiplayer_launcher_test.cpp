/*
 * Drives the multiplayer launcher's client through pairs of client and server states and checks
 * what it asks of the network. A recording network is installed in place of the real one: it
 * answers from plain fields the test sets and keeps the launcher's requests as text in order.
 * OnStateChanged is called by hand with the client's state first and the server's second, and may
 * be repeated with the same pair. The checks read both the recorded calls and the launcher's own
 * status.
 */
#include "missions/multiplayer_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value.h"
#include "network/messages/network_object.h"
#include "world/world.h"

namespace {

// A network part that answers as told and notes what the launcher did.
class RecordingNetwork final : public LauncherNetwork {
 public:
  bool HasServer() override { return hosting; }
  int32_t ClientState() override { return clientState; }
  int32_t ServerState() override { return serverState; }
  // The state is stored as well as noted, so a later ClientState answers with what the launcher
  // set. SetServerState below just notes the call and leaves serverState as the test set it.
  void SetClientState(int32_t state) override {
    clientState = state;
    calls.push_back("client state " + std::to_string(state));
  }
  void SetClientLoadingStage(int32_t stage) override {
    calls.push_back("loading stage " + std::to_string(stage));
  }
  void SetServerState(int32_t state) override {
    calls.push_back("server state " + std::to_string(state));
  }
  // Fixed byte counts: 2048 of 10240 is 2 of 10 in units of 1024, which is how the status text
  // shows it.
  bool MissionFileProgress(int32_t& received, int32_t& total) override {
    received = 2048;
    total = 10240;
    return true;
  }
  bool PrepareProgress(int32_t& remaining, int32_t& total) override {
    remaining = prepareRemaining;
    total = prepareTotal;
    // With the default total of 0 there is no preparation to report.
    return prepareTotal > 0;
  }
  void DestroyAllObjects() override { calls.push_back("destroy all"); }
  void Close() override { calls.push_back("close"); }
  void StartHostedMission() override { calls.push_back("start hosted mission"); }
  void PublicVariable(const char* name) override { calls.push_back(std::string("publish ") + name); }
  float Param1() override { return 5.0f; }
  float Param2() override { return 7.0f; }
  std::vector<std::pair<float, float>> ParamValuesWithFlags() override {
    // Each pair is a value and its flag. The flags 1, 0 and 2 keep the values 1 and 3 and drop 2.
    return {{1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 2.0f}};
  }
  bool LocalPlayerPresent() override { return playerPresent; }

  bool hosting = false;
  bool playerPresent = false;
  int32_t clientState = 0;
  int32_t serverState = 0;
  int32_t prepareRemaining = 0;
  int32_t prepareTotal = 0;
  std::vector<std::string> calls;
};

class MultiplayerLauncherTest : public ::testing::Test {
 protected:
  // The installed network is shared by the process, so the previous one is kept and put back in
  // TearDown while network_ still exists.
  void SetUp() override { previous_ = InstallLauncherNetwork(&network_); }
  void TearDown() override { InstallLauncherNetwork(previous_); }

  RecordingNetwork network_;
  LauncherNetwork* previous_ = nullptr;
  const ReportLinesWhileSilenced reported_;
};

// A game clock standing at a time the test sets.
class FixedGameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 0;
};

TEST_F(MultiplayerLauncherTest, LeavingWithoutForceBeforeTheGameWasEnteredDoesNothing) {
  FixedGameClock clock;
  clock.now = 73000;
  InstallNetworkGameClock(&clock);
  MultiplayerLauncherClient launcher;
  launcher.LeaveSession(false);
  // Without force nothing is sent and no end time is noted, so the session stays as it was.
  EXPECT_TRUE(network_.calls.empty());
  EXPECT_EQ(launcher.SessionEndTime(), 0);
  launcher.LeaveSession(true);
  // The order matters to this check: the state change goes out and the objects are destroyed
  // before the connection is closed.
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"client state 6", "destroy all", "close"}));
  EXPECT_EQ(launcher.SessionEndTime(), 73000) << "the game time the session ended at";
  // The clock is a local object and must be taken out before it goes out of scope.
  InstallNetworkGameClock(nullptr);
}

TEST_F(MultiplayerLauncherTest, AHostedMissionIsBroughtUpOnceWithThePositiveParameters) {
  // The hosted mission's parameters are written into this world's mission namespace, which is read
  // back below.
  World world(nullptr, false);
  network_.hosting = true;
  MultiplayerLauncherClient launcher;
  launcher.OnStateChanged(0, kLauncherSendingMission);
  EXPECT_EQ(network_.calls, std::vector<std::string>{"server state 5"});
  network_.calls.clear();
  launcher.OnStateChanged(0, kLauncherLoadingGame);
  // The same pair of states is given twice on purpose: the second call must neither start the
  // mission nor publish the parameters again.
  launcher.OnStateChanged(0, kLauncherLoadingGame);
  EXPECT_TRUE(launcher.HostedMissionStarted());
  EXPECT_EQ(std::count(network_.calls.begin(), network_.calls.end(), "start hosted mission"), 1);
  EXPECT_EQ(std::count(network_.calls.begin(), network_.calls.end(), "publish paramsArray"), 1);
  GameValue params;
  ASSERT_TRUE(world.MissionNamespace()->VarGet("paramsarray", params));
  EXPECT_STREQ(params.GetText().CStr(), "[1,3]") << "only parameters flagged above 0";
  GameValue param1;
  ASSERT_TRUE(world.MissionNamespace()->VarGet("param1", param1));
  EXPECT_STREQ(param1.GetText().CStr(), "5");
  // Playing: the client plays once the local player is there.
  network_.calls.clear();
  launcher.OnStateChanged(0, kLauncherServerPlaying);
  // The server plays but no local player is present, so nothing is sent. The same states given
  // again below do send the change, so the launcher relies on being called repeatedly while it
  // waits.
  EXPECT_TRUE(network_.calls.empty());
  network_.playerPresent = true;
  launcher.OnStateChanged(0, kLauncherServerPlaying);
  EXPECT_EQ(network_.calls, std::vector<std::string>{"client state 10"});
}

TEST_F(MultiplayerLauncherTest, AClientShowsItsProgressAndEntersOnlyAPlayingServer) {
  MultiplayerLauncherClient launcher;
  launcher.OnStateChanged(kLauncherMissionReceiving, kLauncherSendingMission);
  EXPECT_EQ(launcher.StatusValue(), 2048);
  EXPECT_EQ(launcher.StatusMaximum(), 10240);
  EXPECT_NE(launcher.StatusText().find("2 of 10"), std::string::npos) << launcher.StatusText();
  network_.prepareRemaining = 1;
  network_.prepareTotal = 4;
  launcher.OnStateChanged(kLauncherPreparing, kLauncherLoadingGame);
  // With 1 of 4 steps remaining, 3 of 4 are done, shown as 750000 of 1000000.
  EXPECT_EQ(launcher.StatusValue(), 750000);
  EXPECT_EQ(launcher.StatusMaximum(), 1000000);
  network_.calls.clear();
  launcher.OnStateChanged(kLauncherGameLoaded, kLauncherLoadingGame);
  // The client has loaded before the server plays, so it goes to state 6, clears its objects and
  // waits instead of entering.
  EXPECT_FALSE(launcher.ClientMissionStarted());
  EXPECT_EQ(network_.calls,
            (std::vector<std::string>{"loading stage 5", "client state 6", "destroy all"}));
  network_.calls.clear();
  launcher.OnStateChanged(kLauncherGameLoaded, kLauncherServerPlaying);
  EXPECT_TRUE(launcher.ClientMissionStarted());
  EXPECT_EQ(network_.calls, (std::vector<std::string>{"loading stage 5", "client state 10"}));
  // Entering the game also clears the progress text.
  EXPECT_EQ(launcher.StatusText(), "");
  // Falling back to asking for a mission clears the started flag, so that the next mission can be
  // entered anew.
  launcher.OnStateChanged(kLauncherMissionAsked, 0);
  EXPECT_FALSE(launcher.ClientMissionStarted());
}

}  // namespace
