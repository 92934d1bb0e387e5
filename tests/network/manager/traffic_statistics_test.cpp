// The per-frame traffic report, the network log's once-a-frame time line,
// the connection-quality levels and the indicator read from its class.

#include "network/manager/traffic_statistics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "network/formats/network_message_registry.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Keeps reported values under "parent/name", or the bare name without a parent, so a total and its
// share by type stay apart. A name reported twice keeps the last value, while the counter still
// goes up.
struct TrafficReportLog {
  TrafficStatistics::Report Sink() {
    // The function holds a pointer to this log, so the log must live as long as the sink is
    // called.
    return [this](const std::string& name, float value, const char* parent) {
      values[(parent ? std::string(parent) + "/" : std::string()) + name] = value;
      ++reports;
    };
  }
  std::map<std::string, float> values;
  int reports = 0;
};

// Fills only the sending side; the received count keeps its default. The three message counts are
// added up in the report, so 1, 2 and 3 give 6.
TypeTrafficCounters Row(int32_t type, int32_t bytesSent, int32_t urgent, int32_t guaranteed,
                        int32_t other) {
  TypeTrafficCounters row;
  row.type = type;
  row.bytesSent = bytesSent;
  row.sentUrgent = urgent;
  row.sentGuaranteed = guaranteed;
  row.sentOther = other;
  return row;
}

TEST(TrafficStatistics, WithNeitherHalfNothingIsReported) {
  TrafficStatistics statistics;
  TrafficReportLog log;
  // A null table stands for a missing half and must report nothing at all, not zeros.
  statistics.Update(nullptr, log.Sink());
  EXPECT_EQ(log.reports, 0);
}

TEST(TrafficStatistics, EachFrameReportsItsOwnTrafficTotalAndByType) {
  TrafficStatistics statistics;
  const std::string chat = GetNetworkMessageTypeName(15);
  std::vector<TypeTrafficCounters> rows = {Row(15, 100, 1, 2, 3)};
  TrafficReportLog first;
  // With no earlier frame to compare against, the first report gives the counters in full.
  statistics.Update(&rows, first.Sink());
  EXPECT_EQ(first.values["total sent B"], 100.0f);
  EXPECT_EQ(first.values["total sent count"], 6.0f);
  EXPECT_EQ(first.values["total sent B/" + chat], 100.0f);
  EXPECT_EQ(first.values["total sent count/_" + chat], 6.0f);
  EXPECT_EQ(first.values["total recv count/___" + chat], 0.0f);

  // The rows hold running totals, and a report gives the growth since the last update: 130 - 100 =
  // 30 bytes and 7 - 6 = 1 message sent.
  rows[0].bytesSent = 130;
  rows[0].sentOther += 1;
  rows[0].received = 2;
  TrafficReportLog second;
  statistics.Update(&rows, second.Sink());
  EXPECT_EQ(second.values["total sent B"], 30.0f);
  EXPECT_EQ(second.values["total sent count/_" + chat], 1.0f);
  EXPECT_EQ(second.values["total recv count"], 2.0f);

  // A frame in which nothing was sent reports 0.
  TrafficReportLog quiet;
  // The same rows again: the totals still stand at 130 bytes, but the growth is 0, and that 0 is
  // reported rather than left out.
  statistics.Update(&rows, quiet.Sink());
  EXPECT_EQ(quiet.values["total sent B"], 0.0f);
  EXPECT_EQ(quiet.values["total sent B/" + chat], 0.0f);
}

TEST(NetLog, WritesTheTimeLineOncePerArming) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  ArmNetLog();
  NetLog("Server: object %d:%lld updated", 1, 2LL);
  NetLog("Server: Object not found");
  // Two messages after one arming leave a single entry in this slot, the time line.
  ASSERT_EQ(log.Texts(Slot::LstF).size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the time itself open.
  EXPECT_EQ(log.Texts(Slot::LstF)[0].rfind("Network simulation, time = ", 0), 0u);
  ArmNetLog();
  NetLog("Server: Object not found");
  EXPECT_EQ(log.Texts(Slot::LstF).size(), 2u);
}

TEST(ConnectionQuality, LevelsFollowLossPingAndDesync) {
  struct Case {
    bool remoteObjects;
    bool serverInProcess;
    float loss;
    int32_t ping;
    float desync;
    ConnectionQuality expected;
  };
  // The limits themselves still count as good: a loss of 5.0 and a ping of 2000 give level 0,
  // while 5.5 and 2001 give level 1. Desync alone decides the bad connection here, as the third
  // row shows with loss and ping at level 2 but no desync. Without remote objects, or with the
  // server in the same process, even the worst values are ignored.
  for (const Case& c : {Case{true, false, 5.0f, 2000, 5.0f, {0, 0, false}},
                        Case{true, false, 5.5f, 2001, 5.5f, {1, 1, true}},
                        Case{true, false, 10.5f, 20001, 0.0f, {2, 2, false}},
                        Case{false, false, 50.0f, 50000, 9.0f, {0, 0, false}},
                        Case{true, true, 50.0f, 50000, 9.0f, {0, 0, false}}}) {
    const ConnectionQuality quality =
        JudgeConnectionQuality(c.remoteObjects, c.serverInProcess, c.loss, c.ping, c.desync);
    EXPECT_EQ(quality.lossLevel, c.expected.lossLevel) << c.loss;
    EXPECT_EQ(quality.pingLevel, c.expected.pingLevel) << c.ping;
    EXPECT_EQ(quality.badConnection, c.expected.badConnection) << c.desync;
  }
}

TEST(ConnectionIndicator, DesyncTexturesFallBackToTheQualityTextures) {
  TempDir dir;
  ParamFile resources;
  const auto path =
      dir.Write("resources.cpp",
                "class RscPendingInvitation { x = 0.5; y = 0.25; w = 0.1; h = 0.2;\n"
                "  textureConnectionQualityPoor = \"poor.paa\";\n"
                "  textureConnectionQualityBad = \"bad.paa\";\n"
                "  textureDesyncLow = \"low.paa\"; };\n"
                "class RscPendingInvitationInGame { x = 1;\n"
                "  textureConnectionQualityPoor = \"poor.paa\";\n"
                "  textureConnectionQualityBad = \"bad.paa\";\n"
                "  textureDesyncLow = \"low.paa\"; textureDesyncHigh = \"high.paa\"; };\n");
  ASSERT_EQ(resources.Parse(path.c_str()), LSOK);
  const auto plain = LoadConnectionIndicator(resources, "RscPendingInvitation");
  // Stops the test here, because reading through an empty optional below would be undefined.
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->x, 0.5f);
  EXPECT_EQ(plain->h, 0.2f);
  // This class names a low texture but no high one, and both are replaced: the pair is taken only
  // when complete, so "low.paa" gives way to "poor.paa".
  EXPECT_EQ(plain->desyncLow, "poor.paa");
  EXPECT_EQ(plain->desyncHigh, "bad.paa");
  const auto inGame = LoadConnectionIndicator(resources, "RscPendingInvitationInGame");
  ASSERT_TRUE(inGame.has_value());
  EXPECT_EQ(inGame->desyncLow, "low.paa");
  EXPECT_EQ(inGame->desyncHigh, "high.paa");
  EXPECT_FALSE(LoadConnectionIndicator(resources, "RscMissing").has_value());
}

}  // namespace
