// The server's statistics: the report-log lines at their intervals, the
// administrator's monitor, the statistics and session files, the players'
// platform statistics and the clients' diagnostic lines.
#include "network/server/server_statistics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/user_folders.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/formats/system/player_action_messages.h"
#include "network/messages/player_identity.h"
#include "network/server/client_diagnostics_log.h"
#include "network/server/network_server.h"
#include "network/server/platform_statistics.h"
#include "network/server/server_chat.h"
#include "network/server/server_log_lines.h"
#include "network/server/server_monitor.h"
#include "network/server/statistics_files.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace server_statistics_test {

using vorn::test::Slot;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class StatisticsLinesTest : public ::testing::Test {
 protected:
  std::vector<std::string> Lines(const char* prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : log_.Texts(Slot::LstF)) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
};

TEST_F(StatisticsLinesTest, EachLineComesAtItsIntervalWithWhatWasMeasured) {
  ServerLogLines lines({10, 30, 60}, 0, [] { return uint64_t{5} << 20; });
  // 300 frames in the first 10 s, the 301st half a second late.
  for (int i = 0; i < 300; ++i) lines.Step(i * 33, 1);
  lines.Step(10500, 1);
  ASSERT_EQ(Lines("Average server FPS").size(), 1u);
  EXPECT_EQ(Lines("Average server FPS")[0],
            "Average server FPS: 28.67 (measured interval: 10 s)");  // 301 / 10.5
  EXPECT_TRUE(Lines("Used memory").empty());
  lines.Step(30000, 1);
  ASSERT_EQ(Lines("Used memory").size(), 1u);
  EXPECT_EQ(Lines("Used memory")[0], "Used memory: 5120 KB");
  lines.Step(59999, 1);
  EXPECT_TRUE(Lines("Players").empty());
  lines.Step(60000, 1);
  lines.Step(119999, 1);
  lines.Step(120000, 1);
  // The server's own player is not counted.
  EXPECT_EQ(Lines("Players"),
            (std::vector<std::string>{"Players: 0 in total", "Players: 0 in total"}));
}

TEST_F(StatisticsLinesTest, AnIntervalOfZeroOrLessWritesNothing) {
  ServerLogLines lines({0, -1, 0}, 0, [] { return uint64_t{1}; });
  for (uint64_t now = 0; now < 1000000; now += 5000) lines.Step(now, 4);
  EXPECT_TRUE(log_.Texts(Slot::LstF).empty());
}

std::vector<float> Floats(const std::vector<uint8_t>& content) {
  std::vector<float> values;
  for (size_t at = 0; at + 4 <= content.size(); at += 4) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t{content[at + i]} << (8 * i);
    values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

uint32_t IntAt(const std::vector<uint8_t>& content, size_t index) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= uint32_t{content[index * 4 + i]} << (8 * i);
  return bits;
}

TEST(ServerMonitorTest, TheSummaryReportsRatesOverTheIntervalAndItsNotedValues) {
  ServerMonitor monitor;
  monitor.SetInterval(2.0f, 1000, {100, 200}, 3, 7);
  for (int i = 0; i < 99; ++i) EXPECT_FALSE(monitor.Step(1000 + i * 10, {100, 200}, {}));
  // Due at 3000; it comes 500 ms late.
  const auto content = monitor.Step(3500, {1100, 3200}, {123456, 40, 50});
  ASSERT_TRUE(content);
  ASSERT_EQ(content->size(), 32u);
  const std::vector<float> values = Floats(*content);
  EXPECT_FLOAT_EQ(values[0], 100.0f / 2.5f);
  EXPECT_EQ(IntAt(*content, 1), 123456u);
  EXPECT_FLOAT_EQ(values[2], 1000.0f / 2.5f);
  EXPECT_FLOAT_EQ(values[3], 3000.0f / 2.5f);
  EXPECT_EQ(IntAt(*content, 4), 3u);
  EXPECT_EQ(IntAt(*content, 5), 7u);
  EXPECT_EQ(IntAt(*content, 6), 40u);
  EXPECT_EQ(IntAt(*content, 7), 50u);
}

TEST(ServerMonitorTest, AnIntervalOfZeroOrLessStopsTheSummary) {
  for (const float seconds : {0.0f, -3.0f}) {
    ServerMonitor monitor;
    monitor.SetInterval(seconds, 0, {}, 0, 0);
    EXPECT_FALSE(monitor.Step(100000000, {}, {}));
    EXPECT_EQ(monitor.Interval(), 0.0f);
  }
}

class ServerStatisticsTest : public ::testing::Test {
 protected:
  ServerStatisticsTest() : sim_("vorn_server_statistics", 8) {}
  NetworkServer& Server() { return *sim_.server; }
  ServerStatistics& Statistics() { return *Server().Statistics(); }

  vorn::test::SimulatedServer sim_;
};

TEST_F(ServerStatisticsTest, TheMonitorGoesToTheAdministratorAndStopsWithoutOne) {
  NetworkPlayerInfo* admin = Server().AddPlayer(5, "Admin");
  Server().SetAdministrator(5);
  Statistics().SetMonitorInterval(1.0f);
  Statistics().PeriodicStep();
  EXPECT_EQ(admin->guaranteedQueue.Size(), 0);
  sim_.clock.Advance(1000000);
  Statistics().PeriodicStep();
  EXPECT_EQ(admin->guaranteedQueue.Size(), 1);
  EXPECT_EQ(Statistics().MonitorInterval(), 1.0f);

  // The administrator leaves: the next output time stops the monitor.
  Server().SetAdministrator(kServerPlayerId);
  sim_.clock.Advance(1000000);
  Statistics().PeriodicStep();
  EXPECT_EQ(Statistics().MonitorInterval(), 0.0f);
  EXPECT_EQ(admin->guaranteedQueue.Size(), 1);
}

TEST(StatisticsFilesTest, TheStatisticsFileIsAppendedToInAFolderMadeWhenMissing) {
  vorn::test::TempDir dir;
  const std::string folder = (dir.Path() / "user" / "data").string();
  EXPECT_TRUE(WriteStatisticsFile(folder, "first\n"));
  EXPECT_TRUE(WriteStatisticsFile(folder, "second\n"));
  EXPECT_EQ(FileText(dir.Path() / "user" / "data" / "mpStatistics.log"), "first\nsecond\n");
  EXPECT_FALSE(WriteStatisticsFile("", "lost"));
}

TEST(StatisticsFilesTest, TheInitMessageStatisticsCountEachTypeInTypeOrder) {
  EXPECT_EQ(InitMessageStatistics({211, 89, 142, 89}),
            "AddInitAndRemoveOverridden statistics ... total messages = 4\n"
            "2 ... AskForAnimationPhase\n"
            "1 ... CreateRadioChannel\n"
            "1 ... ApplyWeather\n");
}

TEST(StatisticsFilesTest, TheSessionRecordIsConfigurationTextThatReadsBack) {
  vorn::test::TempDir dir;
  const std::filesystem::path path = dir.Path() / "net.log";
  FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteSessionRecord(file, {"Survival \"A\"", "Chernarus", "Survive", 125.5f}));
  std::fclose(file);
  const std::string text = FileText(path);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

  ParamFile read;
  ASSERT_EQ(read.Parse(path.string().c_str()), LSOK);
  const ParamEntryPtr session = read.FindEntry("Session");
  ASSERT_TRUE(session && session->IsClass());
  EXPECT_STREQ(session->FindEntry("mission")->GetValueText().CStr(), "Survival \"A\"");
  EXPECT_STREQ(session->FindEntry("island")->GetValueText().CStr(), "Chernarus");
  EXPECT_STREQ(session->FindEntry("gameType")->GetValueText().CStr(), "Survive");
  EXPECT_FLOAT_EQ(session->FindEntry("duration")->GetFloat(), 125.5f);
  EXPECT_FALSE(WriteSessionRecord(nullptr, {}));
}

// A platform that records its calls and answers with handles; the answers
// queued with Answer* reach the server only through its callback pump.
class RecordingPlatformStats final : public IGamePlatformStats {
 public:
  void RunCallbacks(IGamePlatformStatsResults& results) override {
    ++pumps;
    std::vector<std::function<void(IGamePlatformStatsResults&)>> due;
    due.swap(answers);
    for (const auto& answer : due) answer(results);
  }
  void AnswerReceived(uint64_t handle, uint64_t platformId, int32_t result) {
    answers.push_back([=](IGamePlatformStatsResults& results) {
      results.OnUserStatsReceived(handle, platformId, result, false);
    });
  }
  void AnswerStored(uint64_t handle) {
    answers.push_back(
        [=](IGamePlatformStatsResults& results) { results.OnUserStatsStored(handle); });
  }
  uint64_t RequestUserStats(uint64_t) override { return ++handles, ++requests, handles; }
  bool GetUserStat(uint64_t, const char*, int32_t& value) override {
    value = stored;
    return true;
  }
  bool SetUserStat(uint64_t, const char*, int32_t value) override {
    stored = value;
    return true;
  }
  bool GetUserAchievement(uint64_t, const char* name, bool& achieved) override {
    achieved = achievements[name];
    return true;
  }
  bool SetUserAchievement(uint64_t, const char* name) override {
    achievements[name] = true;
    return true;
  }
  uint64_t StoreUserStats(uint64_t) override { return ++handles, ++stores, handles; }

  std::vector<std::function<void(IGamePlatformStatsResults&)>> answers;
  int pumps = 0;
  uint64_t handles = 0;
  int requests = 0;
  int stores = 0;
  int32_t stored = 0;
  std::map<std::string, bool> achievements;
};

class PlatformStatisticsTest : public ::testing::Test {
 protected:
  PlatformStatisticsTest()
      : table_{{"Hour", "characterTimeAlive", 3600.9f, 0},
               {"Other", "somethingElse", 1.0f, -1},
               {"Empty", "", 0.0f, -1}},
        statistics_(
            platform_, table_, [this] { return now_; }, [] { return 0.5f; }) {}

  RecordingPlatformStats platform_;
  std::vector<AchievementEntry> table_;
  uint64_t now_ = 1000;
  PlayerPlatformStatistics statistics_;
};

TEST_F(PlatformStatisticsTest, TimeAliveGrowsByWholeSecondsAndUnlocksAtTheTruncatedValue) {
  platform_.stored = 3590;
  statistics_.Start(77);
  statistics_.OnUserStatsReceived(statistics_.PendingRequest(), 77, 1, false);
  ASSERT_TRUE(statistics_.Loaded());
  now_ += 9500;
  statistics_.Update();
  EXPECT_EQ(statistics_.TimeAlive(), 3599);
  EXPECT_FALSE(statistics_.Achieved(0));
  now_ += 500;  // the half second carried over makes the 3600th
  statistics_.Update();
  EXPECT_EQ(statistics_.TimeAlive(), 3600);
  EXPECT_EQ(platform_.stored, 3600);
  EXPECT_TRUE(statistics_.Achieved(0));
  EXPECT_TRUE(platform_.achievements["Hour"]);
  EXPECT_EQ(platform_.stores, 1);  // due at once
  EXPECT_FALSE(statistics_.Achieved(1));
  EXPECT_FALSE(statistics_.Achieved(2));
}

TEST_F(PlatformStatisticsTest, AnswersForAnotherUserOrAnotherRequestChangeNothing) {
  statistics_.Start(77);
  const uint64_t request = statistics_.PendingRequest();
  statistics_.OnUserStatsReceived(request + 5, 77, 1, false);
  EXPECT_FALSE(statistics_.Loaded());
  statistics_.OnUserStatsReceived(request, 78, 1, false);
  EXPECT_FALSE(statistics_.Loaded());
}

TEST_F(PlatformStatisticsTest, AUserWithoutStatisticsStartsAtZeroAndAFailedRequestIsRetried) {
  platform_.stored = 55;
  statistics_.Start(77);
  statistics_.OnUserStatsReceived(statistics_.PendingRequest(), 77, kPlatformStatsNoUserStats,
                                  false);
  EXPECT_TRUE(statistics_.Loaded());
  EXPECT_EQ(platform_.stored, 0);
  EXPECT_EQ(platform_.stores, 1);

  PlayerPlatformStatistics retried(
      platform_, table_, [this] { return now_; }, [] { return 0.5f; });
  retried.Start(78);
  EXPECT_EQ(platform_.requests, 2);
  retried.OnUserStatsReceived(retried.PendingRequest(), 78, 1, true);
  EXPECT_FALSE(retried.Loaded());
  EXPECT_EQ(retried.PendingRequest(), 0u);
}

// The whole road over the server's frames: a player's statistics are
// requested on the first frame, the platform's answer comes back through
// the pump of the frame's platform step, and the time alive then counts on
// every tenth frame.
TEST(ServerPlatformStatisticsTest, AnswersReachThePlayerThroughTheFramesCallbackPump) {
  RecordingPlatformStats platform;
  platform.stored = 100;
  ServerGameServices game;
  game.platformStats = &platform;
  vorn::test::SimulatedServer sim("vorn_server_platform_statistics", 8, game);
  NetworkServer& server = *sim.server;
  server.AddPlayer(5, "Survivor");
  PlayerIdentity identity;
  identity.dpnid = 5;
  identity.platformUserId = 765;
  server.Identities().push_back(identity);
  ServerStatistics& statistics = *server.Statistics();

  server.OnSimulate();
  PlayerPlatformStatistics* player = statistics.PlatformStatistics(5);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(platform.requests, 1);
  EXPECT_GE(platform.pumps, 1);
  EXPECT_FALSE(player->Loaded());

  platform.AnswerReceived(player->PendingRequest(), 765, 1);
  server.OnSimulate();
  EXPECT_TRUE(player->Loaded());
  EXPECT_EQ(player->TimeAlive(), 100);

  // Frames 3 to 10 leave the statistics alone; frame 11 counts the
  // seconds that passed.
  sim.clock.Advance(5'000'000);
  for (int frame = 3; frame <= 10; ++frame) server.OnSimulate();
  EXPECT_EQ(player->TimeAlive(), 100);
  server.OnSimulate();
  EXPECT_EQ(player->TimeAlive(), 105);

  // A store answered through the pump schedules the next one.
  player->StoreStats();
  ASSERT_NE(player->PendingStore(), 0u);
  platform.AnswerStored(player->PendingStore());
  server.OnSimulate();
  EXPECT_EQ(player->PendingStore(), 0u);
}

// When the mission's objects are destroyed the join-in-progress list's
// make-up goes to "mpStatistics.log" before the list is emptied; an empty
// list writes nothing. The administrator's "jipPerf" shows the same text.
TEST_F(ServerStatisticsTest, TheJoinListsMakeUpGoesToTheStatisticsFileWhenObjectsAreDestroyed) {
  vorn::test::TempDir dir;
  SetUserDataFolder(dir.Path().string());
  const std::filesystem::path file = dir.Path() / "mpStatistics.log";
  Server().DestroyAllObjects();
  EXPECT_FALSE(std::filesystem::exists(file));

  ServerChat& chat = *Server().Chat();
  Ref<NetworkMessageWeatherStorm> storm(new NetworkMessageWeatherStorm);
  chat.AddInitAndRemoveOverridden(214, *storm);
  for (int64_t object = 1; object <= 2; ++object) {
    Ref<NetworkMessageAskForAnimationPhase> phase(new NetworkMessageAskForAnimationPhase);
    phase->vehicle = NetworkRef{1, object};
    phase->animation = "door";
    chat.AddInitAndRemoveOverridden(89, *phase);
  }
  const std::string expected = InitMessageStatistics({214, 89, 89});
  EXPECT_EQ(ServerStatistics::InitMessageStatistics(chat.JoinList()), expected);
  EXPECT_NE(expected.find("total messages = 3\n2 ... AskForAnimationPhase\n"), std::string::npos)
      << expected;
  std::vector<std::string> debugLines;
  Server().AddPlayer(5, "Admin");
  Server().SetAdministrator(5);
  Server().DebugSink() = [&](int32_t, const std::string& text) { debugLines.push_back(text); };
  Server().DebugCommand("jipPerf");
  EXPECT_EQ(debugLines, std::vector<std::string>{expected});

  Server().DestroyAllObjects();
  SetUserDataFolder("");
  EXPECT_EQ(FileText(file), expected);
  EXPECT_TRUE(chat.JoinList().Entries().empty());
}

TEST_F(StatisticsLinesTest, ClientDiagnosticsAreCleanedCutAndOneLinePerTenSeconds) {
  ClientDiagnosticsLog diagnostics;
  EXPECT_TRUE(diagnostics.Log(3, "line\r\n" + std::string(300, 'x'), 1000));
  EXPECT_FALSE(diagnostics.Log(3, "again", 10999));
  EXPECT_TRUE(diagnostics.Log(4, "other player", 10999));
  EXPECT_TRUE(diagnostics.Log(3, "later", 11000));
  EXPECT_EQ(Lines("DiagClient"),
            (std::vector<std::string>{"DiagClient(3): line" + std::string(252, 'x'),
                                      "DiagClient(4): other player", "DiagClient(3): later"}));
}

}  // namespace server_statistics_test
