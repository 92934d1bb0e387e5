#include "core/jobs/event_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(EventPool, GetOnAnEmptyPoolCreatesAResetManualEvent) {
  EventPool pool;
  auto event = pool.Get();
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->IsSet());
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_TRUE(event->Wait(0)) << "manual reset: a wait does not consume the signal";
}

TEST(EventPool, PooledEventsComeBackResetAndAreReused) {
  EventPool pool;
  auto event = pool.Get();
  platform::Event* const address = event.get();
  event->Set();
  pool.Put(std::move(event));
  EXPECT_EQ(pool.PooledCount(), 1);

  auto again = pool.Get();
  EXPECT_EQ(again.get(), address);
  EXPECT_FALSE(again->IsSet());
  EXPECT_EQ(pool.PooledCount(), 0);
}

TEST(EventPool, PutIntoAFullPoolClosesTheEvent) {
  EventPool pool;
  std::set<platform::Event*> pooled;
  for (int i = 0; i < EventPool::kSlotCount; ++i) {
    auto event = std::make_unique<platform::Event>(platform::EventReset::Manual);
    pooled.insert(event.get());
    pool.Put(std::move(event));
  }
  pool.Put(std::make_unique<platform::Event>(platform::EventReset::Manual));
  EXPECT_EQ(pool.PooledCount(), EventPool::kSlotCount);

  std::vector<std::unique_ptr<platform::Event>> taken;
  for (int i = 0; i < EventPool::kSlotCount; ++i) {
    taken.push_back(pool.Get());
    EXPECT_EQ(pooled.count(taken.back().get()), 1u);
  }
  EXPECT_EQ(pool.PooledCount(), 0);
  EXPECT_NE(pool.Get(), nullptr);
}

TEST(EventPool, ConcurrentGetAndPutLoseNoEvent) {
  EventPool pool;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool] {
      for (int i = 0; i < kRounds; ++i) {
        auto first = pool.Get();
        auto second = pool.Get();
        EXPECT_NE(first.get(), second.get());
        EXPECT_FALSE(first->IsSet());
        first->Set();
        pool.Put(std::move(first));
        pool.Put(std::move(second));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every event is either pooled or closed: the sanitizer checks nothing
  // leaked. A Get racing with others may miss a pooled event and make a new
  // one, so the pool can end up holding more than the threads ever held at
  // once; it never holds more than its slots.
  EXPECT_LE(pool.PooledCount(), EventPool::kSlotCount);
}

}  // namespace
