#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/thread.h"

namespace {

TEST(Events, AutoResetEventReleasesOneWaitPerSet) {
  platform::Event event(platform::EventReset::Auto);
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
}

TEST(Events, ManualResetEventStaysSetUntilReset) {
  platform::Event event(platform::EventReset::Manual, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.Wait(10));
}

TEST(Events, SetWakesAWaitingThread) {
  platform::Event event(platform::EventReset::Auto);
  std::atomic<bool> woke{false};
  platform::Thread waiter("Waiter", [&] { woke = event.Wait(); });
  platform::SleepMs(10);
  event.Set();
  waiter.Join();
  EXPECT_TRUE(woke);
}

TEST(Semaphores, CountsAndRefusesToPassTheMaximum) {
  platform::Semaphore semaphore(1, 2);
  EXPECT_TRUE(semaphore.Release());
  EXPECT_FALSE(semaphore.Release());
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_FALSE(semaphore.Wait(0));
}

TEST(Semaphores, TryWaitTakesOneWithoutWaitingAndRefusesAtZero) {
  platform::Semaphore semaphore(0, 4);
  EXPECT_FALSE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.Release(2));
  EXPECT_TRUE(semaphore.TryWait());
  EXPECT_TRUE(semaphore.Wait(0));
  EXPECT_FALSE(semaphore.TryWait());
}

TEST(CriticalSections, AreRecursiveOnOneThreadAndExclusiveAcrossThreads) {
  platform::CriticalSection section;
  platform::ScopedLock outer(section);
  platform::ScopedLock inner(section);
  std::atomic<bool> entered{true};
  platform::Thread other("Other", [&] { entered = section.TryEnter(); });
  other.Join();
  EXPECT_FALSE(entered);
}

TEST(WordWaits, AWaitOnAWordThatNoLongerHoldsTheExpectedValueReturnsAtOnce) {
  std::atomic<uint32_t> word{5};
  platform::WaitOnWord(word, 4);
  SUCCEED();
}

// Sleepers look at the word again after every return, as callers must; a
// wake that reached nobody would leave a thread asleep and the join hanging.
TEST(WordWaits, AChangeFollowedByAWakeReleasesTheSleepers) {
  for (const int sleepers : {1, 3}) {
    std::atomic<uint32_t> word{0};
    std::vector<platform::Thread> threads;
    for (int i = 0; i < sleepers; ++i) {
      threads.emplace_back("Sleeper", [&word] {
        while (word.load() == 0) platform::WaitOnWord(word, 0);
      });
    }
    word.store(1);
    if (sleepers == 1) {
      platform::WakeOneOnWord(word);
    } else {
      platform::WakeAllOnWord(word);
    }
    for (platform::Thread& thread : threads) thread.Join();
    EXPECT_EQ(word.load(), 1u) << sleepers;
  }
}

}  // namespace
