#include "network/transport/net_drop_counters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/transport/net_clock.h"
#include "tests/support/recording_frame_functions.h"

namespace {

TEST(NetDropCountersTest, CountsPerSourceAndReasonAndInTotal) {
  ManualNetClock clock;
  NetDropCounters drops(clock);
  const auto a = DropSource::FromAddress(NetAddress::Loopback(2302));
  const auto b = DropSource::FromPlayer(21);
  drops.Count(a, net_drop_reason::kBadChecksum);
  drops.Count(a, net_drop_reason::kBadChecksum);
  drops.Count(a, net_drop_reason::kNotTransport);
  drops.Count(b, net_drop_reason::kBadChecksum);
  EXPECT_EQ(drops.For(a, net_drop_reason::kBadChecksum), 2u);
  EXPECT_EQ(drops.For(a, net_drop_reason::kNotTransport), 1u);
  EXPECT_EQ(drops.For(b, net_drop_reason::kBadChecksum), 1u);
  EXPECT_EQ(drops.For(b, net_drop_reason::kNotTransport), 0u);
  EXPECT_EQ(drops.TotalFor(net_drop_reason::kBadChecksum), 3u);
  EXPECT_EQ(drops.Total(), 4u);
}

TEST(NetDropCountersTest, ReportsEachPairAtMostEveryTenSecondsWithItsCountSince) {
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  ManualNetClock clock(1000);
  NetDropCounters drops(clock);
  const auto a = DropSource::FromAddress(NetAddress::Loopback(2302));
  const auto b = DropSource::FromAddress(NetAddress::Loopback(2303));
  drops.Count(a, net_drop_reason::kBadChecksum);  // first: reported at once
  drops.Count(b, net_drop_reason::kBadChecksum);  // another pair: its own line
  for (int n = 0; n < 5; ++n) drops.Count(a, net_drop_reason::kBadChecksum);
  clock.Advance(NetDropCounters::kReportInterval - 1);
  drops.Count(a, net_drop_reason::kBadChecksum);
  clock.Advance(1);
  drops.Count(a, net_drop_reason::kBadChecksum);
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF),
            (std::vector<std::string>{
                "Dropped 1 datagrams from 127.0.0.1:2302: bad checksum",
                "Dropped 1 datagrams from 127.0.0.1:2303: bad checksum",
                "Dropped 7 datagrams from 127.0.0.1:2302: bad checksum",
            }));
}

TEST(NetDropCountersTest, ForgedSourcesShareOneEntryBeyondTheLimit) {
  ManualNetClock clock;
  NetDropCounters drops(clock);
  const size_t sources = NetDropCounters::kMaxSources + 50;
  for (size_t n = 0; n < sources; ++n) {
    drops.Count(DropSource::FromAddress({static_cast<uint32_t>(0x0A000000 + n), 1}),
                net_drop_reason::kNotTransport);
  }
  EXPECT_EQ(drops.Total(), sources);
  EXPECT_EQ(drops.For({NetDropCounters::kOtherSources}, net_drop_reason::kNotTransport), 50u);
}

}  // namespace
