#include "core/process_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "tests/support/sanitizers.h"

namespace {

// The thread sanitizer backs every page written with shadow pages of its
// own, so the process grows by a multiple of what the test writes.
constexpr bool kWritesAreShadowed = vorn::test::kThreadSanitizer;

TEST(ProcessMemoryTest, WorkingSetRisesWhenABufferIsTouched) {
  constexpr size_t kSize = size_t{64} << 20;
  const uint64_t residentBefore = GetProcessWorkingSet();
  const uint64_t privateBefore = GetProcessPagefileUsage();
  ASSERT_GT(residentBefore, 0u);
  ASSERT_GT(privateBefore, 0u);

  void* const buffer =
      mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(buffer, MAP_FAILED);
  std::memset(buffer, 1, kSize);
  const uint64_t residentAfter = GetProcessWorkingSet();
  const uint64_t privateAfter = GetProcessPagefileUsage();
  munmap(buffer, kSize);

  // About 64 MiB more; other threads of the test run may move a little.
  EXPECT_GE(residentAfter - residentBefore, kSize - (size_t{4} << 20));
  EXPECT_GE(privateAfter - privateBefore, kSize - (size_t{4} << 20));
  if (kWritesAreShadowed) return;
  EXPECT_LE(residentAfter - residentBefore, kSize + (size_t{16} << 20));
  EXPECT_LE(privateAfter - privateBefore, kSize + (size_t{16} << 20));
}

}  // namespace
