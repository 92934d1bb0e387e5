#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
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

// With or without tries before sleeping.
TEST(CriticalSections, AreRecursiveOnOneThreadAndExclusiveAcrossThreads) {
  for (const int spinCount : {0, platform::kHandOffSpinCount}) {
    platform::CriticalSection section(spinCount);
    platform::ScopedLock outer(section);
    platform::ScopedLock inner(section);
    std::atomic<bool> entered{true};
    platform::Thread other("Other", [&] { entered = section.TryEnter(); });
    other.Join();
    EXPECT_FALSE(entered) << spinCount;
  }
}

// Threads that find a section taken each enter it only once it is free, no
// increment lost: with no tries (every contender sleeps), with one try (a
// contender sleeps once it is gone) and with the hand-off's tries. Now and
// then a thread holds the section until every other thread still running
// waits for it, so that each round of waiting is really contended.
TEST(CriticalSections, ASpinningSectionIsEnteredByOneThreadAtATime) {
  for (const int spinCount : {0, 1, platform::kHandOffSpinCount}) {
    platform::CriticalSection section(spinCount);
    int64_t counter = 0;  // under the section
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> waiting{0};
    std::atomic<int> running{kThreads};
    std::vector<platform::Thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back("Contender", [&, t] {
        for (int round = 0; round < kRounds; ++round) {
          waiting.fetch_add(1);
          platform::ScopedLock lock(section);
          waiting.fetch_sub(1);
          const int64_t seen = counter;
          if (round % 500 == t) {
            // The others cannot finish a round meanwhile, so each one still
            // running comes to wait.
            while (waiting.load() < running.load() - 1) std::this_thread::yield();
          }
          counter = seen + 1;
        }
        running.fetch_sub(1);
      });
    }
    for (platform::Thread& thread : threads) thread.Join();
    EXPECT_EQ(counter, int64_t{kThreads} * kRounds) << spinCount;
  }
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
