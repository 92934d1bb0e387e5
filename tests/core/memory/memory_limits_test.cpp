/*
 * Checks how the memory limits are worked out from the machine's figures and the command line. One
 * table feeds made-up machines to ComputeMemoryLimits, so the results do not depend on the
 * computer running the tests. The others pass raw command lines, with arguments separated by NUL
 * bytes, to the two option searches, which skip the first argument because it is the program name.
 */
#include "core/memory/memory_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/core/memory/memory_sizes.h"

namespace {

constexpr uint64_t kGb = 1024 * kMb;
// A 64-bit process: far more than 3 GB of address space.
constexpr uint64_t kLargeAddressSpace = 128 * 1024 * kGb;

struct LimitCase {
  const char* name;
  MemoryLimitInputs inputs;
  int64_t memoryLimitMb;
  int64_t virtualLimitMb;
  int64_t heapSizeMb;
};

// A negative maxMem stands for an absent option. Zero still counts as given, so the cases with 0
// test that ComputeMemoryLimits itself treats it as absent.
MemoryLimitInputs Machine(uint64_t physical, uint64_t pageFile, uint64_t totalVirtual,
                          uint64_t availableVirtual, int maxMem = -1) {
  MemoryLimitInputs inputs;
  inputs.totalPhysical = physical;
  inputs.availablePageFile = pageFile;
  inputs.totalVirtual = totalVirtual;
  inputs.availableVirtual = availableVirtual;
  inputs.hasMaxMem = maxMem >= 0;
  inputs.maxMemMb = maxMem;
  return inputs;
}

TEST(MemoryLimits, FollowTheMachineAndTheMaxMemOption) {
  // With the option, the virtual limit is three quarters of it, kept between 256 and 3,071 MB:
  // 2,000 gives 1,500, while 100 would give 75 and is raised to 256. For 1 GB without the option,
  // the formula used for 2 GB would give only 341, and 768 is expected instead.
  const LimitCase cases[] = {
      // 2 x 16,384 - 1,024 over 3 is above 8,192; the limit is then clamped.
      {"16 GB, no option", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace),
       3071, 3071, 3071},
      {"maxmem=2000", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace, 2000),
       2000, 1500, 1500},
      {"maxMem=2048", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace, 2048),
       2048, 1536, 1536},
      // 4,096 / 4 x 3 = 3,072 is one above the largest heap.
      {"maxmem=4096", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace, 4096),
       3071, 3071, 3071},
      {"maxmem=100", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace, 100), 256,
       256, 256},
      {"small page file", Machine(16 * kGb, 1500 * kMb, kLargeAddressSpace, kLargeAddressSpace),
       1500, 3071, 3071},
      // (2 x 2,048 - 1,024) / 3 = 1,024.
      {"2 GB", Machine(2 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace), 1024, 3071,
       3071},
      {"1 GB keeps 768", Machine(1 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace), 768,
       3071, 3071},
      {"3 GB of address space", Machine(16 * kGb, 20 * kGb, 3 * kGb, 2 * kGb), 3071, 768, 768},
      // "maxmem=0" (or an unreadable number) is as if the option were absent.
      {"maxmem=0", Machine(16 * kGb, 20 * kGb, kLargeAddressSpace, kLargeAddressSpace, 0), 3071,
       3071, 3071},
      {"maxmem=0 on 2 GB", Machine(2 * kGb, 20 * kGb, kLargeAddressSpace, 2 * kGb, 0), 1024, 768,
       768},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryLimits limits = ComputeMemoryLimits(c.inputs);
    // The table is in megabytes and the limits are in bytes. 3,071 MB is 3,220,176,896 bytes, too
    // much for a signed 32-bit value, so the shift needs the 64-bit field.
    EXPECT_EQ(limits.memoryLimit, c.memoryLimitMb << 20);
    EXPECT_EQ(limits.virtualLimit, c.virtualLimitMb << 20);
    EXPECT_EQ(limits.heapSizeMb, c.heapSizeMb);
  }
}

struct OptionCase {
  std::string commandLine;  // arguments separated by NUL bytes
  bool found;
  int megabytes;
};

TEST(MemoryLimits, MaxMemOptionIsReadFromTheCommandLine) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes; a string built from a plain literal would end at the first
  // one. Names match in any case, the last option wins, digits count up to the first other
  // character, and a number too large becomes the largest int.
  const OptionCase cases[] = {
      {"server\0-maxmem=2000"s, true, 2000},
      {"server\0/MaxMem=512\0-port=2302"s, true, 512},
      {"server\0-maxmem=100\0-maxmem=3000"s, true, 3000},
      {"server\0-maxmem=12abc"s, true, 12},
      {"server\0-maxmem=99999999999999"s, true, 2147483647},
      {"-maxmem=100\0-port=2302"s, false, 0},  // the program name is not an option
      {"server\0--maxmem=100\0maxmem=100"s, false, 0},
      {"server\0-maxmem"s, false, 0},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    int megabytes = 0;
    EXPECT_EQ(FindMaxMemOption(c.commandLine.data(), c.commandLine.size(), megabytes), c.found);
    // The value is compared only for an option that was found; the 0 in the other rows is a
    // filler.
    if (c.found) {
      EXPECT_EQ(megabytes, c.megabytes);
    }
  }
}

// The whole argument has to match, in any case of letters: a longer word, a second dash or a
// missing dash is refused.
TEST(MemoryLimits, MvSwitchIsExactlyDashOrSlashMv) {
  using namespace std::string_literals;
  const std::pair<std::string, bool> cases[] = {
      {"server\0-mv"s, true},
      {"server\0/MV\0-port=2302"s, true},
      {"server\0-mvx\0--mv\0mv"s, false},
      {"-mv\0-port=2302"s, false},  // the program name is not an option
      {"server\0-m"s, false},
  };
  for (const auto& [commandLine, found] : cases) {
    SCOPED_TRACE(commandLine);
    EXPECT_EQ(FindMvOption(commandLine.data(), commandLine.size()), found);
  }
  MemoryLimitInputs inputs;
  inputs.mvFlag = true;
  EXPECT_TRUE(ComputeMemoryLimits(inputs).mvFlag);
}

}  // namespace
