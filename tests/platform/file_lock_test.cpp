/*
 * Checks that a path's lock has one holder at a time, both within a process and between two. A
 * failed attempt still returns an object, and HeldElsewhere separates a lock in use from a file
 * that could not be created.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

TEST(FileLockTest, OneHolderAtATimeUntilReleased) {
  TempDir dir;
  const std::string path = dir.File("server.lock").string();
  platform::FileLock first = platform::FileLock::TryAcquire(path);
  ASSERT_TRUE(first.IsHeld()) << first.ErrorText();

  const platform::FileLock second = platform::FileLock::TryAcquire(path);
  EXPECT_FALSE(second.IsHeld());
  EXPECT_TRUE(second.HeldElsewhere());
  EXPECT_FALSE(second.ErrorText().empty());

  first.Release();
  EXPECT_TRUE(platform::FileLock::TryAcquire(path).IsHeld());
}

TEST(FileLockTest, AFolderThatCannotHoldTheFileGivesTheSystemText) {
  TempDir dir;
  const platform::FileLock lock =
      platform::FileLock::TryAcquire(dir.File("missing/server.lock").string());
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_FALSE(lock.HeldElsewhere());
  EXPECT_EQ(lock.ErrorText(), "No such file or directory");
}

// A holder killed without any clean-up leaves no lock behind.
TEST(FileLockTest, AKilledHolderLeavesNoStaleLock) {
  TempDir dir;
  const std::string path = dir.File("server.lock").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const platform::FileLock held = platform::FileLock::TryAcquire(path);
    const char answer = held.IsHeld() ? '1' : '0';
    (void)!::write(ready[1], &answer, 1);
    // The child must stay here holding the lock. If it went on, it would run the rest of the test
    // a second time.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  // Blocks until the child has tried the lock, so the parent's attempt below cannot come first.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, '1');
  EXPECT_TRUE(platform::FileLock::TryAcquire(path).HeldElsewhere());

  ::kill(child, SIGKILL);
  // SIGKILL takes effect asynchronously; waiting makes sure the child has ended before the lock is
  // tried again.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(platform::FileLock::TryAcquire(path).IsHeld());
}

}  // namespace
