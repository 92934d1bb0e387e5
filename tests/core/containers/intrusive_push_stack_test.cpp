// The lock-free stack of objects carrying their own link: pops in reverse
// push order, a taken stack walked whole, and pushes from many threads each
// seen once.

#include "core/containers/intrusive_push_stack.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct Item : IntrusiveStackEntry {
  int value = 0;
};

TEST(IntrusivePushStackTest, PopsTheLatestFirstAndTakesAllAtOnce) {
  IntrusivePushStack<Item> stack;
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(stack.Pop(), nullptr);
  Item items[3];
  for (int i = 0; i < 3; ++i) {
    items[i].value = i;
    stack.Push(items[i]);
  }
  EXPECT_EQ(stack.Pop(), &items[2]);
  // Popped, it may be pushed again.
  stack.Push(items[2]);
  std::vector<int> taken;
  for (Item* item = stack.TakeAll(); item != nullptr;
       item = IntrusivePushStack<Item>::Next(*item)) {
    taken.push_back(item->value);
  }
  EXPECT_EQ(taken, (std::vector<int>{2, 1, 0}));
  EXPECT_TRUE(stack.Empty());
}

TEST(IntrusivePushStackTest, PushesFromManyThreadsArePoppedOnceEach) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<Item> items(kThreads * kEach);
  for (size_t i = 0; i < items.size(); ++i) items[i].value = static_cast<int>(i);
  IntrusivePushStack<Item> stack;
  std::vector<std::thread> threads;
  std::set<int> seen;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&stack, &items, t] {
      for (int i = 0; i < kEach; ++i) stack.Push(items[static_cast<size_t>(t * kEach + i)]);
    });
  }
  // The owner pops while the others push.
  while (seen.size() < items.size()) {
    if (Item* const item = stack.Pop()) {
      EXPECT_TRUE(seen.insert(item->value).second) << item->value;
    }
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(stack.Empty());
}

}  // namespace
