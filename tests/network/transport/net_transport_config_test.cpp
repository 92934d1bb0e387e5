/*
 * Parses short configuration texts into transport settings and checks the result against the
 * defaults, the clamped values and the lines reported. Most tests go through LoadFrom, which runs
 * the text through the preprocessing stream and the parameter file before Load reads the sockets
 * class. The clamping test also records the report output, so both the value and its message are
 * fixed. The last test changes the process-wide tunables and must put them back, since other tests
 * in the process share them.
 */
#include "network/transport/net_transport_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace {

NetTransportConfig LoadFrom(const std::string& text) {
  ParamFile file;
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  // Prints the text on failure, as many tests pass through this one helper.
  EXPECT_EQ(file.ParseStream(in), LSOK) << text;
  NetTransportConfig config;
  config.maxPacketSize = -1;  // Load must start from the defaults
  NetTransportConfig::Load(config, file);
  return config;
}

TEST(NetTransportConfigTest, NoSocketsClassGivesTheDefaults) {
  EXPECT_EQ(LoadFrom("language = \"English\";\n"), NetTransportConfig());
  // An entry named sockets that is a plain value, not a class, counts as no class at all.
  EXPECT_EQ(LoadFrom("sockets = 3;\n"), NetTransportConfig());
  const NetTransportConfig defaults;
  EXPECT_EQ(defaults.MaxDataSize(), 1348);
  EXPECT_FLOAT_EQ(defaults.grow[8], 1.1f);
}

TEST(NetTransportConfigTest, ReadsEachKeyAsItsType) {
  const auto config = LoadFrom(
      "class sockets {\n"
      "  minLatencyAdd = 2500.7;\n"
      "  minLatencyMul = 1;\n"
      "  maxPacketSize = 1200.9;\n"
      "  dropGap = -7.9;\n"
      "  rcvBufSize = 131072;\n"
      "  latencyOkAdd = 12345.5;\n"
      "};\n");
  // This key is read as a whole number although the field is a float, so 2500.7 loses its
  // fraction; latencyOkAdd below keeps its own.
  EXPECT_EQ(config.minLatencyAdd, 2500.0f);
  EXPECT_EQ(config.minLatencyMul, 1.0f);
  EXPECT_EQ(config.maxPacketSize, 1200);
  EXPECT_EQ(config.dropGap, 1);  // -7, then clamped
  EXPECT_EQ(config.rcvBufSize, 131072);
  EXPECT_EQ(config.latencyOkAdd, 12345.5f);
  // A key absent from the class keeps its default.
  EXPECT_EQ(config.ackTimeoutB, NetTransportConfig().ackTimeoutB);
}

TEST(NetTransportConfigTest, GrowIsTakenOnlyWithExactlyTwelveValues) {
  const NetTransportConfig defaults;
  for (const int count : {10, 11, 13, 14}) {
    std::string values;
    // The values run 2, 3, 4 and so on, unlike the defaults, so a list of the wrong length that
    // was taken even in part would show up in the comparison.
    for (int n = 0; n < count; ++n) values += (n > 0 ? "," : "") + std::to_string(n + 2);
    const auto config = LoadFrom("class sockets { grow[] = {" + values + "}; };\n");
    EXPECT_EQ(config, defaults) << count << " values";
  }
  const auto config =
      LoadFrom("class sockets { grow[] = {0.5, 1, 0.75, 2, 1, 3, 1.25, 4, 1.5, 5, 2, 6}; };\n");
  const float expected[12] = {0.5f, 1, 0.75f, 2, 1, 3, 1.25f, 4, 1.5f, 5, 2, 6};
  for (int n = 0; n < 12; ++n) EXPECT_EQ(config.grow[n], expected[n]) << n;
}

TEST(NetTransportConfigTest, ValuesOutOfRangeAreClampedAndReported) {
  struct Case {
    const char* setting;
    std::vector<std::string> lines;
    bool (*check)(const NetTransportConfig&);
  };
  // A bad value is not always moved to the nearest limit: ackWindow = 0 and outWindow = -5 both
  // become 100000. For maxChannelBitMask, lying between the limits is not enough either, as 20010
  // becomes 20000. In grow only the bad elements are replaced, so -1.5 at index 8 turns into the
  // default 1.1 while its neighbours stay.
  const Case cases[] = {
      {"maxPacketSize = 100;",
       {"sockets.maxPacketSize out of range, using 576"},
       [](const NetTransportConfig& c) { return c.maxPacketSize == 576; }},
      {"maxPacketSize = 9000;",
       {"sockets.maxPacketSize out of range, using 1472"},
       [](const NetTransportConfig& c) { return c.maxPacketSize == 1472; }},
      {"ackRedundancy = 0;",
       {"sockets.ackRedundancy out of range, using 1"},
       [](const NetTransportConfig& c) { return c.ackRedundancy == 1; }},
      {"ackRedundancy = 1000;",
       {"sockets.ackRedundancy out of range, using 254"},
       [](const NetTransportConfig& c) { return c.ackRedundancy == 254; }},
      {"ackWindow = 0;",
       {"sockets.ackWindow out of range, using 100000"},
       [](const NetTransportConfig& c) { return c.ackWindow == 100000; }},
      {"outWindow = -5;",
       {"sockets.outWindow out of range, using 100000"},
       [](const NetTransportConfig& c) { return c.outWindow == 100000; }},
      {"maxBandOverGood = 0;",
       {"sockets.maxBandOverGood out of range, using 1"},
       [](const NetTransportConfig& c) { return c.maxBandOverGood == 1.0f; }},
      {"safeMaxBandOverGood = 0.5;",
       {"sockets.safeMaxBandOverGood out of range, using 1"},
       [](const NetTransportConfig& c) { return c.safeMaxBandOverGood == 1.0f; }},
      {"minBandwidth = 10;",
       {"sockets.minBandwidth out of range, using 1000"},
       [](const NetTransportConfig& c) { return c.minBandwidth == 1000; }},
      {"minBandwidth = 5000000;",
       {"sockets.minBandwidth out of range, using 2000000",
        "sockets.initBandwidth out of range, using 2000000"},
       [](const NetTransportConfig& c) {
         // The clamped minBandwidth is also the floor for initBandwidth, so this one setting moves
         // both and gives two lines, in that order.
         return c.minBandwidth == 2000000 && c.initBandwidth == 2000000;
       }},
      {"initBandwidth = 1;",
       {"sockets.initBandwidth out of range, using 8000"},
       [](const NetTransportConfig& c) { return c.initBandwidth == 8000; }},
      {"maxChannelBitMask = 100;",
       {"sockets.maxChannelBitMask out of range, using 16384"},
       [](const NetTransportConfig& c) { return c.maxChannelBitMask == 16384; }},
      {"maxChannelBitMask = 20010;",
       {"sockets.maxChannelBitMask out of range, using 20000"},
       [](const NetTransportConfig& c) { return c.maxChannelBitMask == 20000; }},
      {"maxChannelBitMask = 99999999;",
       {"sockets.maxChannelBitMask out of range, using 1048576"},
       [](const NetTransportConfig& c) { return c.maxChannelBitMask == 1048576; }},
      {"maxOutputAckMask = 10;",
       {"sockets.maxOutputAckMask out of range, using 64"},
       [](const NetTransportConfig& c) { return c.maxOutputAckMask == 64; }},
      {"dropGap = 0;",
       {"sockets.dropGap out of range, using 1"},
       [](const NetTransportConfig& c) { return c.dropGap == 1; }},
      {"maxDropouts = 1.5;",
       {"sockets.maxDropouts out of range, using 1"},
       [](const NetTransportConfig& c) { return c.maxDropouts == 1.0f; }},
      {"minDropouts = -0.1;",
       {"sockets.minDropouts out of range, using 0"},
       [](const NetTransportConfig& c) { return c.minDropouts == 0.0f; }},
      {"grow[] = {0, 1, 0.75, 2, 1, 3, 1.25, 4, -1.5, 5, 2, 6};",
       {"sockets.grow out of range, using {0.9,1,0.75,2,1,3,1.25,4,1.1,5,2,6}"},
       [](const NetTransportConfig& c) { return c.grow[0] == 0.9f && c.grow[8] == 1.1f; }},
  };
  for (const auto& c : cases) {
    // Made anew for each case and before the load, so the recorder holds the lines of this case
    // alone.
    vorn::test::RecordingFrameFunctions recorded;
    ReportLinesWhileSilenced reportLines;
    const auto config = LoadFrom(std::string("class sockets { ") + c.setting + " };\n");
    EXPECT_TRUE(c.check(config)) << c.setting;
    // Compares the whole list, so an extra line fails as surely as a missing one.
    EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF), c.lines) << c.setting;
  }
  // Values in range say nothing.
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  // Each value sits exactly on a limit, 576 and 1 at the bottom and 254 at the top, which shows
  // that the limits themselves are allowed.
  LoadFrom("class sockets { maxPacketSize = 576; ackRedundancy = 254; dropGap = 1; };\n");
  EXPECT_TRUE(recorded.Texts(vorn::test::Slot::LstF).empty());
}

TEST(NetTransportConfigTest, ApplyReplacesTheProcessWideTunables) {
  const NetTransportConfig before = NetTunables();
  // Holds only while every earlier test in the process has left the tunables at their defaults.
  EXPECT_EQ(before, NetTransportConfig());
  NetTransportConfig changed;
  changed.maxPacketSize = 1000;
  // Changes the last element, so a copy that stopped short of the end of the array would be
  // noticed.
  changed.grow[11] = 77.0f;
  NetTransportConfig::Apply(changed);
  EXPECT_EQ(NetTunables(), changed);
  // Restores the shared settings before the test ends.
  NetTransportConfig::Apply(before);
  EXPECT_EQ(NetTunables(), NetTransportConfig());
}

}  // namespace
