/*
 * Checks the address space totals and the printed memory status. The totals are built by adding
 * regions in ascending order and then calling Finish, with literal addresses that allow exact
 * sums. The status test reads the real machine, so it checks the form of the lines and how their
 * numbers relate, not fixed values.
 */
#include "core/memory/memory_report.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_status.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using platform::MappedRegion;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

TEST(AddressSpaceUsage, SumsBusyKindsAndTheFreeGapsBetweenRegions) {
  // Range 0x1000..0x20000 with four regions:
  const MappedRegion regions[] = {
      {0x0800, 0x2000, true, true},     // starts below the range: counts from 0x1000
      {0x4000, 0x5000, false, false},   // reserved
      {0x5000, 0x7000, true, true},     // mapped file view of 8 KB: small
      {0x10000, 0x13000, true, false},  // anonymous
  };
  AddressSpaceUsage usage(0x1000, 0x20000);
  for (const MappedRegion& region : regions) usage.Add(region);
  // The gap after the last region, 0x13000 to 0x20000, has no later region to close it, so the
  // totals are read only after Finish.
  usage.Finish();
  EXPECT_EQ(usage.busy, 0x1000u + 0x1000 + 0x2000 + 0x3000);
  EXPECT_EQ(usage.reserved, 0x1000u);
  EXPECT_EQ(usage.committed, 0x1000u + 0x2000 + 0x3000);
  EXPECT_EQ(usage.mapped, 0x1000u + 0x2000);
  // The first region counts with its clipped size: 0x1000 + 0x2000 gives the 0x3000 bytes below.
  EXPECT_EQ(usage.smallMappedCount, 2u);
  EXPECT_EQ(usage.smallMappedBytes, 0x3000u);
  // Gaps: 0x2000..0x4000, 0x7000..0x10000, 0x13000..0x20000.
  EXPECT_EQ(usage.freeBytes, 0x2000u + 0x9000 + 0xD000);
  EXPECT_EQ(usage.longestFree, 0xD000u);
  EXPECT_EQ(usage.freeBytes + usage.busy, 0x20000u - 0x1000);
}

TEST(AddressSpaceUsage, IgnoresRegionsOutsideTheRange) {
  AddressSpaceUsage usage(0x10000, 0x20000);
  usage.Add({0x1000, 0x2000, true, false});
  usage.Add({0x30000, 0x40000, true, true});
  usage.Finish();
  EXPECT_EQ(usage.busy, 0u);
  EXPECT_EQ(usage.freeBytes, 0x10000u);
  EXPECT_EQ(usage.longestFree, 0x10000u);
}

TEST(MemoryStatus, WritesEveryFigureWithSixtyFourBitValues) {
  RecordingFrameFunctions recorder;
  // The switch is shared by the process, so its old value is put back, and before the first
  // assertion, because a failing ASSERT leaves the test at once.
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  PrintMemoryStatus();
  SetLogsSilenced(silenced);
  const auto lines = recorder.Texts(Slot::LstF);
  ASSERT_EQ(lines.size(), 9u);
  const char* const starts[] = {"Virtual memory total ",    "Virtual memory free ",
                                "Physical memory free ",    "Page file free ",
                                "Process working set ",     "Process page file used ",
                                "Longest free VM region: ", "VM busy ",
                                "Small mapped regions: "};
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // size check above keeps the index within starts.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
  // The user address space is far beyond 4 GB; a 32-bit format would wrap.
  unsigned long long megabytes = 0;
  unsigned long long bytes = 0;
  ASSERT_EQ(
      std::sscanf(lines[0].c_str(), "Virtual memory total %llu MB (%llu B)", &megabytes, &bytes),
      2);
  EXPECT_GT(bytes, 1ull << 32);
  // Megabytes are the bytes divided by 1,048,576 and rounded down.
  EXPECT_EQ(megabytes, bytes >> 20);
}

TEST(MemoryStatus, CommitAvailableAddsFreeSwap) {
  // 3 GB and 2 GB each fit in 32 bits but their sum does not, so a narrower addition would show.
  platform::SystemMemoryStatus status;
  status.availablePhysical = 3ull << 30;
  status.freeSwap = 2ull << 30;
  EXPECT_EQ(CommitAvailable(status), 5ull << 30);
}

}  // namespace
