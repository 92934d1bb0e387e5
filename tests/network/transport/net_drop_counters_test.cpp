/*
 * Checks that dropped datagrams are counted per pair of source and reason, and that the log gets
 * one line per pair and period instead of one per drop. Each pair has its own period, which begins
 * with its first drop. An ended period is written by ReportEndedPeriods or by the pair's next
 * drop, and ReportAll writes whatever is left. Sources can be named by text or by address, and
 * both ways must lead to the same entries. The clock is moved by hand, so the periods end exactly
 * where a test wants.
 */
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
  // Asking for a pair that was never counted gives zero.
  EXPECT_EQ(drops.For(b, net_drop_reason::kNotTransport), 0u);
  EXPECT_EQ(drops.TotalFor(net_drop_reason::kBadChecksum), 3u);
  EXPECT_EQ(drops.Total(), 4u);
}

TEST(NetDropCountersTest, EachPairReportsTheTrueCountOfItsTenSecondPeriodWhenItEnds) {
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  ManualNetClock clock(1000);
  NetDropCounters drops(clock);
  const auto a = DropSource::FromAddress(NetAddress::Loopback(2302));
  const auto b = DropSource::FromAddress(NetAddress::Loopback(2303));
  // A burst, then nothing more from it.
  for (int n = 0; n < 20000; ++n) drops.Count(a, net_drop_reason::kBadChecksum);
  // The other two pairs start their periods here, two seconds after the burst, so they also end
  // two seconds later.
  clock.Advance(2000000);
  drops.Count(b, net_drop_reason::kBadChecksum);
  drops.Count(a, net_drop_reason::kNotTransport);
  drops.ReportEndedPeriods();
  EXPECT_TRUE(recorded.Texts(vorn::test::Slot::LstF).empty());
  // This completes the interval for the burst alone. Its line gives the full 20,000, and the other
  // two pairs, two seconds short, stay silent.
  clock.Advance(NetDropCounters::kReportInterval - 2000000);
  drops.ReportEndedPeriods();
  // The next drop of a pair whose period is over writes it first.
  clock.Advance(2000000);
  // The pair's first period has just ended, so this call writes its count of 1 and then starts a
  // new period, in which the two drops make 2.
  drops.Count(b, net_drop_reason::kBadChecksum);
  drops.Count(b, net_drop_reason::kBadChecksum);
  // Shutdown writes what is pending.
  drops.ReportAll();
  // The first call left nothing pending, so the second must add no line.
  drops.ReportAll();
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF),
            (std::vector<std::string>{
                "Dropped 20000 datagrams from 127.0.0.1:2302: bad checksum",
                "Dropped 1 datagrams from 127.0.0.1:2303: bad checksum",
                "Dropped 1 datagrams from 127.0.0.1:2302: not a transport datagram",
                "Dropped 2 datagrams from 127.0.0.1:2303: bad checksum",
            }));
}

TEST(NetDropCountersTest, CountingFromAnAddressIsCountingItsText) {
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  ManualNetClock clock(1000);
  NetDropCounters drops(clock);
  const NetAddress a = NetAddress::Loopback(2302);
  const NetAddress b = NetAddress::Loopback(2303);
  // Runs of one address and reason, broken by others, and the text form.
  for (int n = 0; n < 3; ++n) drops.CountFromAddress(a, net_drop_reason::kBadChecksum);
  drops.CountFromAddress(b, net_drop_reason::kBadChecksum);
  drops.CountFromAddress(a, net_drop_reason::kNotTransport);
  drops.Count(DropSource::FromAddress(a), net_drop_reason::kBadChecksum);
  drops.CountFromAddress(a, net_drop_reason::kBadChecksum);
  // Three in a run, one counted by text and one more by address: all five land in the same entry.
  EXPECT_EQ(drops.For(DropSource::FromAddress(a), net_drop_reason::kBadChecksum), 5u);
  EXPECT_EQ(drops.For(DropSource::FromAddress(b), net_drop_reason::kBadChecksum), 1u);
  EXPECT_EQ(drops.TotalFor(net_drop_reason::kBadChecksum), 6u);
  EXPECT_EQ(drops.Total(), 7u);
  clock.Advance(NetDropCounters::kReportInterval);
  // This drop ends the period of its own pair and is not part of the 5 reported. The other pairs
  // are over as well, but a drop writes the line of its own pair only.
  drops.CountFromAddress(a, net_drop_reason::kBadChecksum);
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF),
            std::vector<std::string>{"Dropped 5 datagrams from 127.0.0.1:2302: bad checksum"});
}

TEST(NetDropCountersTest, ForgedSourcesShareOneEntryBeyondTheLimit) {
  // Counted by text and by address, the table holds the same.
  for (const bool byAddress : {false, true}) {
    SCOPED_TRACE(byAddress ? "by address" : "by text");
    ManualNetClock clock;
    NetDropCounters drops(clock);
    const auto count = [&](const NetAddress& address, const char* reason) {
      if (byAddress) {
        drops.CountFromAddress(address, reason);
      } else {
        drops.Count(DropSource::FromAddress(address), reason);
      }
    };
    // 50 sources find the table full and share the entry kOtherSources. Two rounds give it 2 * 50
    // = 100 drops, while a source with an entry has 2.
    const size_t sources = NetDropCounters::kMaxSources + 50;
    // Twice over, from every source in turn.
    for (int round = 0; round < 2; ++round) {
      for (size_t n = 0; n < sources; ++n) {
        count({static_cast<uint32_t>(0x0A000000 + n), 1}, net_drop_reason::kNotTransport);
      }
    }
    const NetAddress first{0x0A000000, 1};
    const NetAddress beyond{static_cast<uint32_t>(0x0A000000 + sources - 1), 1};
    // A source with an entry keeps counting on its own for a new reason.
    count(first, net_drop_reason::kBadChecksum);
    // The last source never got an entry, so a new reason from it goes to the shared entry too.
    count(beyond, net_drop_reason::kBadChecksum);
    // Sharing an entry loses no drop: the total is two rounds over all sources plus the two bad
    // checksums.
    EXPECT_EQ(drops.Total(), 2 * sources + 2);
    EXPECT_EQ(drops.For({NetDropCounters::kOtherSources}, net_drop_reason::kNotTransport), 100u);
    EXPECT_EQ(drops.For({NetDropCounters::kOtherSources}, net_drop_reason::kBadChecksum), 1u);
    EXPECT_EQ(drops.For(DropSource::FromAddress(first), net_drop_reason::kNotTransport), 2u);
    EXPECT_EQ(drops.For(DropSource::FromAddress(first), net_drop_reason::kBadChecksum), 1u);
    EXPECT_EQ(drops.TotalFor(net_drop_reason::kBadChecksum), 2u);
  }
}

}  // namespace
