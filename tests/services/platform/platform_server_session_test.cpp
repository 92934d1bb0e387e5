/*
 * Runs a platform session against a scripted game-server API that records each call as text and
 * takes its Init answers from a queue. Init registers the server, trying raised ports when
 * refused, and writes its outcome to the console and the log. Simulate then runs queued callbacks
 * and publishes the rules when they are due, using the time passed in, so no test has to wait.
 * Publishing needs a successful registration first, and a failed one is tried again when a
 * player's identity is accepted. The last test repeats these steps over the offline API.
 */
#include "services/platform/platform_server_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/server/server_rules_source.h"
#include "services/platform/offline_game_server_api.h"
#include "tests/services/support/scripted_game_server_api.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedGameServerApi;
using vorn::test::Slot;

// Stands in for the server that owns the rules. CurrentRules returns whatever values holds at that
// moment, so a test can change them between two publications.
class SessionTestServer final : public ServerRulesSource {
 public:
  ServerRulesValues values;
  std::vector<std::string> console;
  ServerRulesValues CurrentRules() const override { return values; }
  void PlatformConsoleLine(const std::string& line) override { console.push_back(line); }
};

// The address appears in two forms below: as hex 7f000001 in the console line and as decimal
// 2130706433 in the recorded call. Retries raise platformPort and queryPort, while gamePort stays
// as it is.
PlatformStart SessionTestStart() {
  PlatformStart start;
  start.address = 0x7f000001;
  start.platformPort = 8766;
  start.gamePort = 2302;
  start.queryPort = 27016;
  start.mode = 3;
  start.version = "0.62.142963";
  start.dedicated = true;
  return start;
}

// The session works on api, so api is declared before it and outlives it.
class PlatformSessionTest : public ::testing::Test {
 protected:
  ScriptedGameServerApi api;
  SessionTestServer server;
  PlatformServerSession session{api};
  RecordingFrameFunctions log;
  ReportLinesWhileSilenced reportLines;
};

// The answers are used up one per Init call, and once none are left the scripted API accepts. An
// empty list therefore means success at the first attempt.
struct InitCase {
  const char* name;
  std::vector<bool> answers;
  bool pipeAfterInit;
  size_t expectedInitCalls;
  const char* expectedLine;
};

class PlatformSessionInitTest : public PlatformSessionTest,
                                public ::testing::WithParamInterface<InitCase> {};

// However many attempts are made, exactly one line is written, and it carries the ports of the
// last attempt.
TEST_P(PlatformSessionInitTest, TriesRaisedPortsAndWritesTheLineOfTheLastAttempt) {
  const InitCase& test = GetParam();
  api.initAnswers.assign(test.answers.begin(), test.answers.end());
  api.pipeAfterInit = test.pipeAfterInit;
  const bool registered = session.Init(SessionTestStart(), server);

  EXPECT_EQ(api.CallsNamed("Init").size(), test.expectedInitCalls);
  ASSERT_EQ(server.console.size(), 1u);
  EXPECT_EQ(server.console[0], test.expectedLine);
  EXPECT_TRUE(log.Contains(Slot::LstF, test.expectedLine));
  const bool success = std::string(test.expectedLine).starts_with("SUCCESS");
  EXPECT_EQ(registered, success);
  // SetModDir stands for the naming steps, which must follow a success and be left out after a
  // failure.
  EXPECT_EQ(api.CallsNamed("SetModDir").size(), success ? 1u : 0u);
}

// Each retry adds 13 to the platform port and 1 to the query port. Two refusals give 8766 + 26 =
// 8792 and 27018; the fifteenth and last attempt has been raised fourteen times, to 8766 + 182 =
// 8948 and 27030. An accepted Init that leaves no pipe counts as a failure and is not retried.
INSTANTIATE_TEST_SUITE_P(
    Attempts, PlatformSessionInitTest,
    ::testing::Values(
        InitCase{"FirstAccepted", {}, true, 1,
                 "SUCCESS: game-server platform init(7f000001,8766,2302,27016,3,0.62.142963)"},
        InitCase{"RefusedTwice", {false, false}, true, 3,
                 "SUCCESS: game-server platform init(7f000001,8792,2302,27018,3,0.62.142963)"},
        InitCase{"FifteenRefusals", std::vector<bool>(15, false), true, 15,
                 "FAILED: game-server platform init(7f000001,8948,2302,27030,3,0.62.142963)"},
        InitCase{"AcceptedWithoutPipe", {}, false, 1,
                 "FAILED: game-server platform init(7f000001,8766,2302,27016,3,0.62.142963)"}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return info.param.name; });

// Compares the whole call list, so an added, missing or reordered step fails the test.
TEST_F(PlatformSessionTest, SuccessNamesTheServerInOrder) {
  ASSERT_TRUE(session.Init(SessionTestStart(), server));
  const std::vector<std::string> expected = {
      "Init(2130706433,8766,2302,27016,3,0.62.142963)",
      "SetDedicatedServer(1)", "SetModDir(vorn)", "SetProduct(vorn)",
      "SetGameDescription(Vorn)", "LogOnAnonymous()", "EnableHeartbeats(1)"};
  EXPECT_EQ(api.calls, expected);
}

TEST_F(PlatformSessionTest, EveryInitStartsAgainFromTheConfiguredPorts) {
  api.initAnswers = std::deque<bool>(15, false);
  // The first registration uses up fifteen refusals. This sixteenth meets the retry's first
  // attempt, so the retry succeeds on its second, at 8779 and 27017, and shows that the ports did
  // not go on from 8948.
  api.initAnswers.push_back(false);
  EXPECT_FALSE(session.Init(SessionTestStart(), server));
  api.calls.clear();
  // A failed registration is tried again when a player's identity is taken.
  session.PlayerIdentityAccepted();
  const std::vector<std::string> inits = api.CallsNamed("Init");
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_EQ(inits[0], "Init(2130706433,8766,2302,27016,3,0.62.142963)");
  EXPECT_EQ(inits[1], "Init(2130706433,8779,2302,27017,3,0.62.142963)");
  ASSERT_EQ(server.console.size(), 2u);
  EXPECT_TRUE(server.console[1].starts_with("SUCCESS"));

  api.calls.clear();
  session.PlayerIdentityAccepted();
  EXPECT_TRUE(api.CallsNamed("Init").empty()) << "a registered server does not register again";
}

TEST_F(PlatformSessionTest, RulesGoOutOnTheFirstFrameEveryMinuteAndOnRequest) {
  ASSERT_TRUE(session.Init(SessionTestStart(), server));
  // Each publication calls SetMaxPlayerCount once, so counting that call counts publications.
  const auto rulesSent = [&] { return api.CallsNamed("SetMaxPlayerCount").size(); };
  session.Simulate(1000);
  EXPECT_EQ(rulesSent(), 1u);
  // This is 59999 ms after the first update and too early; at 61000 the full 60000 ms have passed
  // and the rules go out.
  session.Simulate(60999);
  EXPECT_EQ(rulesSent(), 1u);
  session.Simulate(61000);
  EXPECT_EQ(rulesSent(), 2u);
  session.RepublishServerRules();
  session.Simulate(61001);
  EXPECT_EQ(rulesSent(), 3u);
  session.Simulate(61002);
  EXPECT_EQ(rulesSent(), 3u) << "a request is served once";
  // The requested update at 61001 restarted the minute, so 121000 is one millisecond short and
  // 121001 is due.
  session.Simulate(121000);
  EXPECT_EQ(rulesSent(), 3u) << "the minute counts from the last update";
  session.Simulate(121001);
  EXPECT_EQ(rulesSent(), 4u);
}

TEST_F(PlatformSessionTest, PublishesTheRulesInOrderAndEveryPlayerInListOrder) {
  server.values.playerLimit = 12;
  server.values.serverName = "Host";
  // The ids are out of numeric order on purpose, so that sorting the players would show.
  server.values.players = {{5, "Eve"}, {3, "Al"}};
  ASSERT_TRUE(session.Init(SessionTestStart(), server));
  api.calls.clear();
  session.Simulate(0);
  ASSERT_GE(api.calls.size(), 4u);
  EXPECT_EQ(api.calls[0], "SetMaxPlayerCount(12)");
  EXPECT_EQ(api.calls[1], "SetPasswordProtected(0)");
  EXPECT_EQ(api.calls[2], "SetServerName(Host)");
  // Only the start and the last six calls are pinned, the players coming after all the rules. The
  // calls between them may change without breaking this test.
  const std::vector<std::string> tail(api.calls.end() - 6, api.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SetGameTags(shard,lqs0,00:00)",
                                            "SetGameData(shard,lqs0,00:00)",
                                            "SetKeyValue(platform=win)", "SetKeyValue(timeLeft=0)",
                                            "BUpdateUserData(5,Eve,0)", "BUpdateUserData(3,Al,0)"}));

  // An empty player list leaves out the user updates but not the rules themselves.
  server.values.players.clear();
  api.calls.clear();
  session.RepublishServerRules();
  session.Simulate(1);
  EXPECT_TRUE(api.CallsNamed("BUpdateUserData").empty());
  EXPECT_FALSE(api.CallsNamed("SetGameTags").empty());
}

TEST_F(PlatformSessionTest, NoRulesWithoutAPipe) {
  api.pipeAfterInit = false;
  EXPECT_FALSE(session.Init(SessionTestStart(), server));
  session.Simulate(0);
  EXPECT_TRUE(api.CallsNamed("SetMaxPlayerCount").empty());
}

TEST_F(PlatformSessionTest, CallbacksWriteTheirLinesAndAConnectionSendsTheRules) {
  ASSERT_TRUE(session.Init(SessionTestStart(), server));
  // Uses up the first-frame publication, so the one counted at the end can only come from the new
  // connection.
  session.Simulate(0);
  server.console.clear();
  api.calls.clear();
  api.QueueCallback([](GameServerCallbacks& callbacks) { callbacks.OnServerConnectFailure(); });
  api.QueueCallback([](GameServerCallbacks& callbacks) { callbacks.OnServersDisconnected(); });
  api.QueueCallback([](GameServerCallbacks& callbacks) { callbacks.OnServersConnected(); });
  // The queued callbacks run inside this frame, and the rules asked for by the connection leave in
  // the same frame.
  session.Simulate(1);
  ASSERT_EQ(server.console.size(), 3u);
  EXPECT_EQ(server.console[0], "Failed to connect to the game-server platform");
  EXPECT_EQ(server.console[1], "Disconnected from the game-server platform");
  EXPECT_EQ(api.CallsNamed("SetMaxPlayerCount").size(), 1u);
}

TEST_F(PlatformSessionTest, ShutdownLogsOffOnlyWithAPipe) {
  // Before Init there is no pipe, so there is nothing to log off from. The session can still be
  // started after this shutdown.
  session.Shutdown();
  EXPECT_EQ(api.calls, std::vector<std::string>{"Shutdown()"});

  ASSERT_TRUE(session.Init(SessionTestStart(), server));
  api.calls.clear();
  session.Shutdown();
  EXPECT_EQ(api.calls, (std::vector<std::string>{"LogOff()", "Shutdown()"}));
}

TEST(OfflinePlatformSessionTest, SkipsEveryStepAndReportsOnce) {
  RecordingFrameFunctions log;
  ReportLinesWhileSilenced reportLines;
  OfflineGameServerApi api;
  PlatformServerSession session(api);
  SessionTestServer server;
  EXPECT_FALSE(session.Init(SessionTestStart(), server));
  // Each step here would normally act: the first frame publishes, an accepted player retries the
  // registration, and 70000 is past the minute. Offline they all do nothing, and the log gets a
  // single line for the whole run.
  session.Simulate(0);
  session.PlayerIdentityAccepted();
  session.Simulate(70000);
  session.Shutdown();
  EXPECT_TRUE(server.console.empty());
  const std::vector<std::string> lines = log.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("not present"), std::string::npos);
}

}  // namespace
