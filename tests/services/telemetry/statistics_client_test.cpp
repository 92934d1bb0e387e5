// The telemetry client over a stand-in collector on 127.0.0.1: the user id
// of the machine, the switch-off event, the new-player event with a
// consent file, and nothing posted without a configured host.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "services/statistics/stats_api/statistics_api.h"
#include "services/telemetry/statistics_manager.h"
#include "tests/services/statistics/stats_http_test_server.h"
#include "tests/support/temp_dir.h"

namespace statistics_client_test {

using vorn::test::StatsHttpTestServer;
using vorn::test::TempDir;

// Goes into the target and is expected back unchanged as the X-TD-Write-Key header.
constexpr const char* kKey = "1234/0123456789abcdef0123456789abcdef01234567";

StatisticsMachine ServerMachine(const std::string& folder = "/srv/vorn/profile/") {
  return {StatisticsUserKind::DedicatedServer, folder, "vorn-host"};
}

// Passes the server's address with an empty path; the path the posts arrive at is added on the
// client's side. A refused address is reported with its reason, but does not stop the test at this
// point.
TelemetryTarget LocalTarget(const StatsHttpTestServer& server) {
  std::string refusal;
  TelemetryTarget target = MakeTelemetryTarget(server.Url(""), kKey, &refusal);
  EXPECT_TRUE(refusal.empty()) << refusal;
  return target;
}

bool IsHex40(const std::string& text) {
  // Lower case only: an id with the digits A to F in capitals does not pass.
  return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Steps the manager until the endpoint holds `count` posts or 60 s pass.
void StepUntilPosted(StatisticsManager& manager, const StatsHttpTestServer& server, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (server.Requests().size() < count && std::chrono::steady_clock::now() < deadline) {
    manager.Simulate();
    // Waits until the count is reached, not just for a next post. With a count of 0 the
    // subtraction would wrap, but the loop condition is then false from the start and this line is
    // not reached.
    server.AwaitMoreThan(count - 1, std::chrono::milliseconds(2));
  }
}

TEST(StatisticsUserId, TheServersIdIsItsPrefixAndAStableHashOfTheMachine) {
  const std::string id = MakeStatisticsUserId(ServerMachine());
  ASSERT_EQ(id.substr(0, 3), "DS_");
  EXPECT_TRUE(IsHex40(id.substr(3))) << id;
  // Equal machine data must give an equal id, as a user is recognised by it on later runs. Below,
  // a change of the folder or of the computer name alone already gives another id.
  EXPECT_EQ(MakeStatisticsUserId(ServerMachine()), id);
  EXPECT_NE(MakeStatisticsUserId(ServerMachine("/srv/other/")), id);
  StatisticsMachine renamed = ServerMachine();
  renamed.computerName = "other-host";
  EXPECT_NE(MakeStatisticsUserId(renamed), id);
  // The prefix is hashed too: a headless client on the same machine differs
  // in more than its prefix.
  StatisticsMachine client = ServerMachine();
  client.kind = StatisticsUserKind::HeadlessClient;
  const std::string clientId = MakeStatisticsUserId(client);
  EXPECT_EQ(clientId.substr(0, 3), "HC_");
  EXPECT_NE(clientId.substr(3), id.substr(3));
  StatisticsMachine unknown = ServerMachine();
  unknown.kind = StatisticsUserKind::Unknown;
  // This prefix has six characters, not three, so code that cuts a fixed length off an id would go
  // wrong here.
  EXPECT_EQ(MakeStatisticsUserId(unknown).substr(0, 6), "NO_ID_");
}

TEST(StatisticsClientSwitch, SwitchingOffFromOnPostsOneStatisticsDisabledEvent) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatisticsManager manager;
  manager.Init("-config=server.cfg -port=2302", false, ServerMachine(), LocalTarget(server));
  EXPECT_TRUE(manager.IsEnabled());
  // SetEnabled returns true both for a change and for a call that changes nothing. Of the four
  // calls in this test, the first and the last go from on to off, which makes two posts.
  EXPECT_TRUE(manager.SetEnabled(false));
  EXPECT_FALSE(manager.IsEnabled());
  // Already off, and switching back on, send nothing.
  EXPECT_TRUE(manager.SetEnabled(false));
  EXPECT_TRUE(manager.SetEnabled(true));
  EXPECT_TRUE(manager.SetEnabled(false));
  StepUntilPosted(manager, server, 2);
  manager.Destroy();
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 2u);
  const std::string expectedUser = MakeStatisticsUserId(ServerMachine());
  // Ends with the quote that opens the session id, so the next 40 characters are the id and what
  // remains must be just the closing quote and brace.
  const std::string prefix = R"({"name_event":"statisticsDisabled","id_user":")" + expectedUser + R"(","id_session":")";
  ASSERT_EQ(posted[0].body.substr(0, prefix.size()), prefix) << posted[0].body;
  const std::string session = posted[0].body.substr(prefix.size(), 40);
  EXPECT_TRUE(IsHex40(session)) << posted[0].body;
  EXPECT_EQ(posted[0].body.substr(prefix.size() + 40), R"("})");
  EXPECT_EQ(posted[0].path, "/postback/v3/event/vorn/stable");
  EXPECT_EQ(posted[0].headers.at("Content-Type"), "application/json");
  EXPECT_EQ(posted[0].headers.at("X-TD-Write-Key"), kKey);
  // Equal bodies mean that switching off and on again does not start a new session.
  EXPECT_EQ(posted[1].body, posted[0].body);
}

TEST(StatisticsClientSwitch, DisabledStatisticsSendNoOtherEvent) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  StatisticsManager manager;
  // Before Init the manager refuses both an event and a switch, and neither may turn up among the
  // posts counted at the end.
  EXPECT_FALSE(manager.SendEvent(StatisticsLib::StatItemEvent("appClosed")));
  EXPECT_FALSE(manager.SetEnabled(false));
  manager.Init("", false, ServerMachine(), LocalTarget(server));
  ASSERT_TRUE(manager.SetEnabled(false));
  EXPECT_FALSE(manager.SendEvent(StatisticsLib::StatItemEvent("appClosed")));
  manager.Destroy();
  // Nothing was stepped here, so Destroy has to deliver the queued statisticsDisabled event before
  // it returns.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].body.find("statisticsDisabled"), std::string::npos);
}

TEST(StatisticsClientSwitch, WithoutAHostNoServiceIsMadeAndNothingLeaves) {
  StatisticsManager manager;
  manager.Init("", false, ServerMachine(), TelemetryTarget{});
  // The client and its API exist even without a host; only the list of services is empty. Callers
  // therefore need no special case, and the switch below still succeeds with nobody to send to.
  ASSERT_NE(manager.Client(), nullptr);
  auto* api = dynamic_cast<StatisticsLib::StatisticsAPI*>(manager.Client()->Api());
  ASSERT_NE(api, nullptr);
  EXPECT_TRUE(api->Services()->Services().empty());
  EXPECT_TRUE(manager.SetEnabled(false));
  manager.Destroy();
}

TEST(StatisticsClientNewPlayer, ANewUserIsReportedOnceAndRemembered) {
  StatsHttpTestServer server;
  ASSERT_TRUE(server.Running());
  TempDir profile;
  // The folder is part of the user id, so both starts must use the same machine for the second to
  // be the same user. The trailing slash matches the form of the default folder.
  const StatisticsMachine machine = ServerMachine(profile.Path().string() + "/");
  // Each pass makes and destroys its own manager, so what the second start knows about the user
  // comes from what the first left on disk. Posts from both passes are counted together.
  for (int start = 0; start < 2; ++start) {
    StatisticsManager manager;
    manager.Init("", true, machine, LocalTarget(server));
    manager.Destroy();
  }
  const auto posted = server.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body.find(R"({"name_event":"newPlayer","id_user":"DS_)"), 0u) << posted[0].body;
}

TEST(StatisticsOptionTokens, SplitsOnBlanksAndKeepsQuotedTextsWhole) {
  // A quote that is not closed runs to the end of the line, so "open still gives a token. The
  // quotes themselves are dropped.
  EXPECT_EQ(StatisticsOptionTokens(R"(  -config=a.cfg  "-profiles=my folder"  -port=2302 "open)"),
            (std::vector<std::string>{"-config=a.cfg", "-profiles=my folder", "-port=2302", "open"}));
  EXPECT_TRUE(StatisticsOptionTokens("   ").empty());
  // An empty quoted text is one empty token, while blanks alone give none.
  EXPECT_EQ(StatisticsOptionTokens(R"("")"), (std::vector<std::string>{""}));
}

}  // namespace statistics_client_test
