// A message that cannot be read is dropped with its reason, and the reason
// is what the drop counters count and report.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/formats/network_message_drops.h"
#include "network/formats/network_message_registry.h"
#include "network/transport/net_clock.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/messages/diff_fixture.h"

namespace {

using vorn::test::kFixtureType;

// The fixture's body: its change mask (five diffed items), the object id,
// the present diffed items, then the 4-byte item that never diffs.
NetworkDecodeFailure FailureOf(const std::vector<uint8_t>& bytes) {
  const NetworkMessageRef message = CreateNetworkMessage(kFixtureType);
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  // Starts as None, so a decode that succeeds and sets no reason reads as None.
  NetworkDecodeFailure failure = NetworkDecodeFailure::None;
  NetworkDecodeOptions options;
  // Discards the report text; these failures are expected and only the reason is checked.
  options.report = [](void*, const char*) {};
  options.failure = &failure;
  // The return value is not used: the reason written through options.failure is the answer, and
  // None stands for success.
  DecodeItems(*message, reader, *GetNetworkMessageFormat(kFixtureType), kFixtureType, options);
  return failure;
}

TEST(MessageDrops, ADecodingFailureNamesItsReason) {
  // These are plain tests without a fixture class, so the registration is a local that must exist
  // before FailureOf looks the type up.
  vorn::test::FixtureRegistration registration;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    NetworkDecodeFailure failure;
  } cases[] = {
      {"whole", {0x00, 0x02, 0x07, 1, 0, 0, 0}, NetworkDecodeFailure::None},
      {"empty packet", {}, NetworkDecodeFailure::Truncated},
      {"mask naming a sixth item",
       {0x20, 0x02, 0x07, 1, 0, 0, 0},
       NetworkDecodeFailure::ChangeMask},
      {"mask asking for a byte past its five bits", {0x80}, NetworkDecodeFailure::ChangeMask},
      {"last item cut", {0x00, 0x02, 0x07, 1, 0}, NetworkDecodeFailure::Truncated},
      {"array larger than the bytes left",
       {0x08, 0x02, 0x07, 0x7F, 0, 0, 0, 0},
       NetworkDecodeFailure::BadItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.bytes), c.failure);
  }
}

TEST(MessageDrops, DropsAreCountedAndReportedByReason) {
  ManualNetClock clock;
  NetDropCounters counters(clock);
  // Drops are counted through this object and read back from the counters it was built on.
  NetworkMessageDropCounters drops(counters);
  vorn::test::CapturedReports reports;
  const DropSource player = DropSource::FromPlayer(5);
  // A decode failure is first mapped to a drop reason; a missing base is not a decode failure and
  // is named directly.
  drops.Count(player, DropReasonOf(NetworkDecodeFailure::ChangeMask));
  drops.Count(player, NetworkMessageDropReason::MissingBase);
  drops.Count(player, NetworkMessageDropReason::MissingBase);

  const char* const mask = NetworkMessageDropReasonText(NetworkMessageDropReason::ChangeMask);
  const char* const base = NetworkMessageDropReasonText(NetworkMessageDropReason::MissingBase);
  // The reason's text is the key of its count. TotalFor takes no source, while For asks about one
  // player.
  EXPECT_EQ(counters.TotalFor(mask), 1u);
  EXPECT_EQ(counters.For(player, base), 2u);
  // The lines compared below are written by this call, so the capture has to exist before it. The
  // whole list is compared, so the order of the reasons and any additional line matter.
  counters.ReportAll();
  EXPECT_EQ(reports.Lines(),
            (std::vector<std::string>{std::string("Dropped 1 datagrams from player 5: ") + mask,
                                      std::string("Dropped 2 datagrams from player 5: ") + base}));
  // Every reason has a text of its own.
  EXPECT_STRNE(mask, base);
  EXPECT_EQ(DropReasonOf(NetworkDecodeFailure::Truncated), NetworkMessageDropReason::Truncated);
}

}  // namespace
