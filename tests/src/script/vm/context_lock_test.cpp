// The script context's recursive lock.

#include "src/script/vm/context_lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zrn {
namespace {

bool TakenFromAnotherThread(ContextLock& lock) {
  bool taken = false;
  std::thread other([&] {
    taken = lock.TryEnter();
    if (taken) lock.Leave();
  });
  other.join();
  return taken;
}

TEST(ContextLock, TheHolderEntersAgainAndOnlyItsLastLeaveFreesTheLock) {
  ContextLock lock;
  lock.Enter();
  lock.Enter();
  EXPECT_TRUE(lock.TryEnter()) << "the holder's own try counts as an entry";
  lock.Leave();
  lock.Leave();
  EXPECT_FALSE(TakenFromAnotherThread(lock)) << "one entry is still open";
  lock.Leave();
  EXPECT_TRUE(TakenFromAnotherThread(lock));
  EXPECT_TRUE(lock.TryEnter()) << "free again after the other thread left";
  lock.Leave();
}

// Threads contending for the lock, each entering twice per round, change a
// plain counter: every round is counted once, and a waiter sleeping on the
// lock is woken by the leaving holder.
TEST(ContextLock, ContendingThreadsAreSerialisedAndWokenInTurn) {
  ContextLock lock;
  int64_t counted = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int n = 0; n < kRounds; ++n) {
        const ContextLockGuard outer(lock);
        const ContextLockGuard inner(lock);
        ++counted;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counted, int64_t{kThreads} * kRounds);
  EXPECT_TRUE(TakenFromAnotherThread(lock));
}

}  // namespace
}  // namespace zrn
