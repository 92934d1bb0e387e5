// Address-space exhaustion, made real with a limit on the address space in a
// child process. The limit is set relative to what the child has already
// mapped, so the address sanitizer's shadow (reserved at start-up and
// counted in the process's size) does not get in the way: only new
// reservations beyond the head room fail.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "core/diagnostics.h"
#include "core/memory/mem_heap.h"
#include "core/memory/mem_table.h"
#include "platform/memory_status.h"
#include "platform/virtual_memory.h"
#include "tests/core/memory/memory_sizes.h"

namespace {

// Ends the process like the server's funnels do, writing the text to stderr.
class FatalToStderr final : public AppFrameFunctions {
 public:
  void ErrorMessage(const char* format, va_list args) override {
    char text[1024];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    if (length > 0) {
      const auto size =
          static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, size);
    }
    _exit(1);
  }
};

void LimitAddressSpace(uint64_t headroom) {
  platform::ProcessMemoryStatus status;
  ASSERT_TRUE(platform::ReadProcessMemoryStatus(status));
  const rlimit limit{status.virtualSize + headroom, status.virtualSize + headroom};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

class MemHeapDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MemHeapDeathTest, AHeapThatCannotReserveItsFirstRegionReportsIt) {
  EXPECT_EXIT(
      {
        FatalToStderr fatal;
        InstallFrameFunctions(&fatal);
        LimitAddressSpace(4 * kMb);
        Ref<MemHeap> heap(new MemHeap("Limited", 64 * kMb, 0, nullptr));
      },
      testing::ExitedWithCode(1), "^Cannot reserve virtual memory \\(8 MB,8 MB\\)\\.$");
}

TEST_F(MemHeapDeathTest, AHeapThatCannotGrowForARequestReportsIt) {
  EXPECT_EXIT(
      {
        FatalToStderr fatal;
        InstallFrameFunctions(&fatal);
        Ref<MemHeap> heap(new MemHeap("Limited", 256 * kMb, 0, nullptr));
        LimitAddressSpace(4 * kMb);
        heap->AllocPages(30 * kMb, 0);
      },
      testing::ExitedWithCode(1), "^Cannot reserve virtual memory \\([0-9]+ MB,32 MB\\)\\.$");
}

TEST_F(MemHeapDeathTest, PagesBeyondTheHeapBudgetAreReportedByTheTable) {
  EXPECT_EXIT(
      {
        FatalToStderr fatal;
        InstallFrameFunctions(&fatal);
        SetDebuggerAttached(false);
        Ref<MemHeap> heap(new MemHeapLocked("Limited", 16 * kMb, 0, nullptr));
        SetDefaultHeap(heap.Get());
        LimitAddressSpace(4 * kMb);
        TheMemFunctions().AllocPages(32 * kMb, platform::VirtualPageSize());
      },
      testing::ExitedWithCode(1),
      "^Out of memory \\(pages\\) \\(requested 32768 KB\\)\\.\nReserved: 16384 KB\\.\nTotal free "
      "16384 KB\n$");
}

}  // namespace
