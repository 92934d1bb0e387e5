// The widget tree's recursive lock: nested takes by the holder, and
// exclusion of every other thread until the outermost release.

#include "widgets/tree_mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace zrn {
namespace {

bool OtherThreadTakes(TreeMutex& mutex) {
  return std::async(std::launch::async,
                    [&mutex] {
                      if (!mutex.try_lock()) return false;
                      mutex.unlock();
                      return true;
                    })
      .get();
}

TEST(TreeMutexTest, TheHolderTakesItAgainAndOthersWaitForTheOutermostRelease) {
  TreeMutex mutex;
  mutex.lock();
  mutex.lock();
  EXPECT_TRUE(mutex.try_lock());
  EXPECT_FALSE(OtherThreadTakes(mutex));
  mutex.unlock();
  mutex.unlock();
  EXPECT_FALSE(OtherThreadTakes(mutex));
  mutex.unlock();
  EXPECT_TRUE(OtherThreadTakes(mutex));
  // Free again, the first thread takes it afresh.
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

// The first thread to take a lock takes it without atomic operations until
// another thread wants it: handed over while held or not, each new lock
// excludes the second thread until the first thread's outermost release,
// and afterwards the first thread's takes still exclude the second's.
TEST(TreeMutexTest, AFreshLockPassesFromItsFirstThreadToAnotherAndBack) {
  for (int round = 0; round < 200; ++round) {
    TreeMutex mutex;
    int counter = 0;
    int seenBySecond = -1;
    mutex.lock();
    mutex.lock();
    std::thread second([&] {
      const std::lock_guard<TreeMutex> outer(mutex);
      const std::lock_guard<TreeMutex> inner(mutex);
      seenBySecond = counter;
      counter += 10;
    });
    counter += 1;
    mutex.unlock();
    mutex.unlock();
    second.join();
    ASSERT_EQ(seenBySecond, 1) << "round " << round;
    mutex.lock();
    EXPECT_EQ(counter, 11);
    EXPECT_FALSE(OtherThreadTakes(mutex));
    mutex.unlock();
    EXPECT_TRUE(OtherThreadTakes(mutex));
  }
}

TEST(TreeMutexTest, NestedTakesFromManyThreadsExcludeEachOther) {
  TreeMutex mutex;
  int counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int n = 0; n < kRounds; ++n) {
        const std::lock_guard<TreeMutex> outer(mutex);
        const std::lock_guard<TreeMutex> inner(mutex);
        // A read and a write apart: a lost update shows a missed exclusion.
        const int seen = counter;
        counter = seen + 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
}  // namespace zrn
