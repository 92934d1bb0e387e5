/*
 * Checks the memory readers in two ways. The parsers are given literal text, so exact byte counts
 * can be expected; the live readers run on this process, where the figures vary and relations
 * between them are checked instead. Further tests compare the helpers that fill a caller's buffer
 * with their counterparts in the process module, and check that libraries load by path and that
 * failed lookups give null.
 */
#include "platform/memory_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/early_process.h"
#include "platform/process.h"

namespace {

// The text counts in kB of 1024 bytes and the parsers give bytes. The 64-bit type matters:
// 32768000 * 1024 is 33554432000, which does not fit in 32 bits.
constexpr uint64_t KB = 1024;

TEST(MemoryStatusParsing, ReadsMeminfoInKilobytes) {
  const char* const text =
      "MemTotal:       32768000 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:   20000000 kB\n"
      "SwapTotal:       8000000 kB\n"
      "SwapFree:        7000000 kB\n";
  platform::SystemMemoryStatus status;
  ASSERT_TRUE(platform::ParseSystemMemoryStatus(text, status));
  EXPECT_EQ(status.totalPhysical, 32768000 * KB);
  EXPECT_EQ(status.availablePhysical, 20000000 * KB);
  EXPECT_EQ(status.totalSwap, 8000000 * KB);
  EXPECT_EQ(status.freeSwap, 7000000 * KB);
}

// MemTotal is required, and so is one of MemAvailable and MemFree. Without MemAvailable, the 40 kB
// of MemFree become 40960 available bytes. Missing swap lines are no error and give 0.
TEST(MemoryStatusParsing, FallsBackToFreeMemoryAndRefusesIncompleteText) {
  platform::SystemMemoryStatus status;
  ASSERT_TRUE(platform::ParseSystemMemoryStatus("MemTotal: 100 kB\nMemFree: 40 kB\n", status));
  EXPECT_EQ(status.availablePhysical, 40 * KB);
  EXPECT_EQ(status.freeSwap, 0u);
  EXPECT_FALSE(platform::ParseSystemMemoryStatus("MemFree: 40 kB\n", status));
  EXPECT_FALSE(platform::ParseSystemMemoryStatus("MemTotal: 100 kB\n", status));
  // A key must match whole: "MemTotalX" is not "MemTotal".
  EXPECT_FALSE(platform::ParseSystemMemoryStatus("MemTotalX: 1 kB\nMemFree: 1 kB\n", status));
}

TEST(MemoryStatusParsing, ReadsTheProcessStatus) {
  const char* const text =
      "Name:\tvorn_server\n"
      "VmPeak:\t 9000000 kB\n"
      "VmSize:\t 8000000 kB\n"
      "VmRSS:\t   500000 kB\n"
      "VmData:\t  700000 kB\n"
      "VmSwap:\t      12 kB\n";
  platform::ProcessMemoryStatus status;
  ASSERT_TRUE(platform::ParseProcessMemoryStatus(text, status));
  EXPECT_EQ(status.virtualSize, 8000000 * KB);
  EXPECT_EQ(status.residentSize, 500000 * KB);
  EXPECT_EQ(status.dataSize, 700000 * KB);
  EXPECT_EQ(status.swapped, 12 * KB);
}

TEST(MemoryStatusParsing, ReadsMapsLines) {
  struct Case {
    const char* line;
    bool ok;
    platform::MappedRegion region;
  };
  // Regions with r--p, rw-p and --xp count as accessible, and ---p does not. A name in brackets,
  // or no name, means no file behind the region. The refused lines have a start that is not
  // hexadecimal, an end below the start, and nothing after the range.
  const Case cases[] = {
      {"55d0c2a00000-55d0c2a21000 r--p 00000000 08:01 1048602    /usr/bin/vorn_server",
       true,
       {0x55d0c2a00000, 0x55d0c2a21000, true, true}},
      {"7f0000000000-7f0000021000 rw-p 00000000 00:00 0 ",
       true,
       {0x7f0000000000, 0x7f0000021000, true, false}},
      {"7f0000021000-7f0004000000 ---p 00000000 00:00 0",
       true,
       {0x7f0000021000, 0x7f0004000000, false, false}},
      {"ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0  [vsyscall]",
       true,
       {0xffffffffff600000, 0xffffffffff601000, true, false}},
      {"zz-10 r--p 0 0 0", false, {}},
      {"2000-1000 r--p 00000000 00:00 0", false, {}},
      {"1000-2000", false, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    platform::MappedRegion region;
    ASSERT_EQ(platform::ParseMappedRegion(test.line, std::strlen(test.line), region), test.ok);
    if (!test.ok) continue;
    EXPECT_EQ(region.start, test.region.start);
    EXPECT_EQ(region.end, test.region.end);
    EXPECT_EQ(region.accessible, test.region.accessible);
    EXPECT_EQ(region.fileBacked, test.region.fileBacked);
  }
}

TEST(MemoryStatus, ReadsThisProcess) {
  platform::SystemMemoryStatus system;
  ASSERT_TRUE(platform::ReadSystemMemoryStatus(system));
  EXPECT_GT(system.totalPhysical, 0u);
  EXPECT_LE(system.availablePhysical, system.totalPhysical);
  platform::ProcessMemoryStatus process;
  ASSERT_TRUE(platform::ReadProcessMemoryStatus(process));
  EXPECT_GT(process.virtualSize, process.residentSize / 2);

  // The walk visits the mapping that holds a live heap block, in order.
  const auto block = std::make_unique<char[]>(100000);
  // The lambda captures nothing and reaches this state through the context pointer. last holds the
  // end of the region before, so start >= last shows the regions sorted and free of overlap;
  // touching ones, as 0x1000-0x2000 and 0x2000-0x3000, pass. The end is exclusive, hence address <
  // end.
  struct Walk {
    uint64_t address;
    uint64_t last = 0;
    bool ordered = true;
    bool found = false;
  } walk{reinterpret_cast<uint64_t>(block.get())};
  ASSERT_TRUE(platform::ForEachMappedRegion(
      [](const platform::MappedRegion& region, void* context) {
        Walk& w = *static_cast<Walk*>(context);
        w.ordered = w.ordered && region.start >= w.last;
        w.last = region.end;
        w.found =
            w.found || (region.start <= w.address && w.address < region.end && region.accessible);
      },
      &walk));
  EXPECT_TRUE(walk.ordered);
  EXPECT_TRUE(walk.found);
  platform::ValidateProcessHeap();
}

TEST(EarlyProcess, ReadsWithoutTheHeapWhatTheAllocatorNeeds) {
  char commandLine[4096];
  const size_t length = platform::ReadRawCommandLine(commandLine, sizeof commandLine);
  ASSERT_GT(length, 0u);
  // Building a string from the buffer stops at the first zero byte, so this compares the first
  // argument alone.
  EXPECT_EQ(std::string(commandLine), platform::CommandLineArguments()[0]);

  char folder[4096];
  ASSERT_GT(platform::ReadExecutableFolder(folder, sizeof folder), 0u);
  EXPECT_EQ(std::string(folder), platform::ExecutableFolder());
  char tiny[4];
  // Four bytes hold three characters and the terminator. A folder that does not fit gives 0, not a
  // cut path.
  EXPECT_EQ(platform::ReadExecutableFolder(tiny, sizeof tiny), 0u);
  EXPECT_FALSE(platform::TracerAttached());
}

TEST(DynamicLibrary, LoadsOnlyByPathAndFindsItsSymbols) {
  // A bare name would make the loader search; it is refused.
  EXPECT_EQ(platform::OpenLibrary("libm.so.6"), nullptr);
  EXPECT_EQ(platform::OpenLibrary("/nonexistent/libnothing.so"), nullptr);
  EXPECT_STRNE(platform::LastLibraryError(), "");
  const platform::LibraryHandle library = platform::OpenLibrary("/lib/x86_64-linux-gnu/libm.so.6");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(platform::FindLibrarySymbol(library, "cos"), nullptr);
  EXPECT_EQ(platform::FindLibrarySymbol(library, "no_such_symbol_here"), nullptr);
  // In glibc a null handle is RTLD_DEFAULT, with which dlsym searches what is already loaded; here
  // it has to find nothing.
  EXPECT_EQ(platform::FindLibrarySymbol(nullptr, "cos"), nullptr);
  platform::CloseLibrary(library);
}

}  // namespace
