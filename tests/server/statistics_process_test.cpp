// The server's statistics over loopback: with a collector on 127.0.0.1
// configured and statistics switched off, the server posts one
// "statisticsDisabled" event with its machine's user id and a fresh
// session id; with statistics on, or the switch missing, it posts nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "tests/server/server_process_support.h"
#include "tests/services/statistics/stats_http_test_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace server_process_test;
using vorn::test::StatsHttpTestServer;

constexpr const char* kStatsWriteKey = "4321/89abcdef0123456789abcdef0123456789abcdef";
constexpr auto kStatsRunLimit = std::chrono::seconds(60);

// The sample configuration with its statistics switch replaced by `switchLine`
// (none when empty) and the collector's host and key added (or the ones given).
void ConfigureStatistics(const TempDir& dir, const std::string& switchLine, const StatsHttpTestServer& collector,
                         const std::string& host = {}, const std::string& key = kStatsWriteKey) {
  const fs::path config = dir.File("server.cfg");
  std::string text = TempDir::Read(config);
  const std::string sampleSwitch = "statisticsEnabled = 0;";
  const size_t at = text.find(sampleSwitch);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, sampleSwitch.size(), switchLine);
  text += "\nstatisticsHost = \"" + (host.empty() ? collector.Url("") : host) + "\";\nstatisticsWriteKey = \"" + key +
          "\";\n";
  std::ofstream(config, std::ios::trunc) << text;
}

// Starts the server in the folder, waits until players may connect and
// `collector` holds more than `posted` requests when `waitForPost`, then
// stops it with SIGTERM; true when it ended with code 0.
bool RunServerOnce(const TempDir& dir, const StatsHttpTestServer& collector, size_t posted, bool waitForPost) {
  const size_t from = ReportLogSize(dir);
  // Each run makes its own temporary folder afresh.
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArguments());
  if (!server.Started()) return false;
  if (!WaitForSampleReady(server, dir, kStatsRunLimit, {}, from)) return false;
  if (waitForPost) {
    const auto deadline = Clock::now() + vorn::test::Scaled(std::chrono::milliseconds(60000));
    while (collector.Requests().size() <= posted && Clock::now() < deadline) {
      collector.AwaitMoreThan(posted, std::chrono::milliseconds(500));
    }
  }
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(kStatsRunLimit);
  EXPECT_TRUE(status.has_value()) << "the server did not stop";
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

struct PostedIds {
  std::string user;
  std::string session;
};

// The ids of a "statisticsDisabled" body of exactly the expected shape.
std::optional<PostedIds> DisabledEventIds(const std::string& body) {
  const std::string head = R"({"name_event":"statisticsDisabled","id_user":"DS_)";
  const std::string middle = R"(","id_session":")";
  const auto isHex40 = [](const std::string& text) {
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  if (body.size() != head.size() + 40 + middle.size() + 40 + 2 || body.rfind(head, 0) != 0) return std::nullopt;
  const std::string user = body.substr(head.size(), 40);
  const size_t sessionAt = head.size() + 40 + middle.size();
  if (body.compare(head.size() + 40, middle.size(), middle) != 0 || body.compare(sessionAt + 40, 2, "\"}") != 0) {
    return std::nullopt;
  }
  const std::string session = body.substr(sessionAt, 40);
  if (!isHex40(user) || !isHex40(session)) return std::nullopt;
  return PostedIds{"DS_" + user, session};
}

TEST(StatisticsProcess, SwitchedOffTheServerPostsOneDisabledEventWithAStableUserId) {
  StatsHttpTestServer collector;
  ASSERT_TRUE(collector.Running());
  TempDir dir;
  CopySample(dir);
  ConfigureStatistics(dir, "statisticsEnabled = false;", collector);

  ASSERT_TRUE(RunServerOnce(dir, collector, 0, true)) << TempDir::Read(ReportLog(dir));
  auto posted = collector.Requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].path, "/postback/v3/event/vorn/stable");
  EXPECT_EQ(posted[0].headers["Content-Type"], "application/json");
  EXPECT_EQ(posted[0].headers["X-TD-Write-Key"], kStatsWriteKey);
  const std::optional<PostedIds> first = DisabledEventIds(posted[0].body);
  ASSERT_TRUE(first.has_value()) << posted[0].body;
  const std::string report = TempDir::Read(ReportLog(dir));
  EXPECT_NE(report.find("Initializing stats manager."), std::string::npos);
  EXPECT_NE(report.find("Stats config disabled."), std::string::npos);
  // The key is the server's secret: no log line carries it.
  EXPECT_EQ(report.find(kStatsWriteKey), std::string::npos);

  // The same machine and profile: the same user, a new session.
  ASSERT_TRUE(RunServerOnce(dir, collector, 1, true));
  posted = collector.Requests();
  ASSERT_EQ(posted.size(), 2u);
  const std::optional<PostedIds> second = DisabledEventIds(posted[1].body);
  ASSERT_TRUE(second.has_value()) << posted[1].body;
  EXPECT_EQ(second->user, first->user);
  EXPECT_NE(second->session, first->session);
}

class StatisticsProcessOn : public ::testing::TestWithParam<const char*> {};

TEST_P(StatisticsProcessOn, StatisticsOnPostNothingDuringTheServersLife) {
  StatsHttpTestServer collector;
  ASSERT_TRUE(collector.Running());
  TempDir dir;
  CopySample(dir);
  ConfigureStatistics(dir, GetParam(), collector);
  ASSERT_TRUE(RunServerOnce(dir, collector, 0, false));
  EXPECT_TRUE(collector.Requests().empty()) << collector.Requests()[0].body;
}

INSTANTIATE_TEST_SUITE_P(Switches, StatisticsProcessOn,
                         ::testing::Values("statisticsEnabled = true;", "statisticsEnabled = 1;", ""));

// A host that would reach the collector over plain http by name, and a key
// not of its form: each is refused with a line naming why, and nothing is
// posted although statistics are switched off.
struct RefusedTargetCase {
  const char* name;
  bool byName;
  const char* key;
  const char* line;
};

class StatisticsProcessRefused : public ::testing::TestWithParam<RefusedTargetCase> {};

TEST_P(StatisticsProcessRefused, ARefusedTargetIsNamedAndNothingIsPosted) {
  StatsHttpTestServer collector;
  ASSERT_TRUE(collector.Running());
  TempDir dir;
  CopySample(dir);
  std::string host = collector.Url("");
  if (GetParam().byName) host.replace(host.find("127.0.0.1"), 9, "localhost");
  ConfigureStatistics(dir, "statisticsEnabled = 0;", collector, host, GetParam().key);
  ASSERT_TRUE(RunServerOnce(dir, collector, 0, false));
  EXPECT_TRUE(collector.Requests().empty());
  const std::string report = TempDir::Read(ReportLog(dir));
  const size_t at = report.find("Statistics are not posted: ");
  ASSERT_NE(at, std::string::npos) << report;
  const std::string line = report.substr(at, report.find('\n', at) - at);
  EXPECT_NE(line.find(GetParam().line), std::string::npos) << line;
  if (GetParam().byName) {
    EXPECT_NE(line.find(host), std::string::npos) << line;
  }
  EXPECT_EQ(report.find(GetParam().key), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, StatisticsProcessRefused,
    ::testing::Values(RefusedTargetCase{"PlainHttpByName", true, kStatsWriteKey,
                                        "is refused: only https is accepted (http only to 127.0.0.1)."},
                      RefusedTargetCase{"KeyNotOfItsForm", false, "operator-secret-42",
                                        "the statisticsWriteKey is not four digits, a slash and 40 lower-case "
                                        "hex digits."}),
    [](const ::testing::TestParamInfo<RefusedTargetCase>& info) { return std::string(info.param.name); });

}  // namespace
