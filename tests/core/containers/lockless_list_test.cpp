/*
 * Tests a list that many threads push to and one owner empties in a single take, and a variant
 * that holds references until they are drained. Values keep the order in which their own thread
 * pushed them. What is pushed during a take waits for the next one, and what is left is destroyed
 * with the list.
 */
#include "core/containers/lockless_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(LocklessListTest, EveryValuePushedByManyThreadsIsTakenOnceInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20000;
  struct Value {
    int thread;
    int sequence;
  };
  LocklessList<Value> list;
  std::atomic<int> finished{0};
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t) {
    pushers.emplace_back([&list, &finished, t] {
      for (int i = 0; i < kPerThread; ++i) list.Push(Value{t, i});
      finished.fetch_add(1);
    });
  }
  // The owner takes while the others push.
  std::vector<int> next(kThreads, 0);
  int taken = 0;
  bool ordered = true;
  // next holds the sequence number due from each thread. Values of different threads may mix
  // freely, but those of one thread must arrive as 0, 1, 2 and so on.
  const auto take = [&](Value&& value) {
    ordered &= value.sequence == next[static_cast<size_t>(value.thread)];
    next[static_cast<size_t>(value.thread)] = value.sequence + 1;
    ++taken;
  };
  while (finished.load() < kThreads) list.TakeAll(take);
  for (std::thread& pusher : pushers) pusher.join();
  // Values pushed after the loop's last take are still listed; with the pushers joined, this take
  // gets the rest.
  list.TakeAll(take);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(taken, kThreads * kPerThread);
  EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

TEST(LocklessListTest, ValuesPushedWhileTakingWaitForTheNextTakeAndLeftOnesAreDropped) {
  const auto alive = std::make_shared<int>(0);
  {
    LocklessList<std::shared_ptr<int>> list;
    list.Push(alive);
    list.Push(alive);
    int taken = 0;
    EXPECT_EQ(list.TakeAll([&](std::shared_ptr<int>&&) {
      if (++taken == 1) list.Push(alive);
    }),
              2);
    EXPECT_EQ(alive.use_count(), 2) << "the value pushed during the take is still listed";
  }
  EXPECT_EQ(alive.use_count(), 1) << "dropped with the list";
}

class CountedListItem : public RefCount {};

TEST(LocklessReleaseListTest, ReferencesAreReleasedWhereTheListIsDrained) {
  const Ref<CountedListItem> item = new CountedListItem();
  LocklessReleaseList<CountedListItem> releases;
  // mutable lets the lambda move its copy into the list; a const capture would be copied and leave
  // a reference to drop on the pushing thread.
  std::thread([&releases, copy = item]() mutable { releases.Add(std::move(copy)); }).join();
  releases.Add(Ref<CountedListItem>());
  EXPECT_EQ(item->RefCounter(), 2) << "held by the list, not released on the pushing thread";
  EXPECT_EQ(releases.Drain(), 1) << "a null reference is not listed";
  EXPECT_EQ(item->RefCounter(), 1);
}

}  // namespace
