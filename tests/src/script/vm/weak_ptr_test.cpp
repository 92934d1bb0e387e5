// Counted weak links to managed objects.

#include "src/script/vm/weak_ptr.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "src/script/vm/script_types.h"

namespace zrn {
namespace {

struct Target : WeakPtrBase {};

TEST(WeakPtrTracker, ReferencesReadNullOnceTheObjectIsGoneAndTheTrackerOutlivesIt) {
  auto object = std::make_unique<Target>();
  EXPECT_EQ(object->Tracker(), nullptr) << "created on first use only";
  WeakPtrTracker* first = nullptr;
  WeakPtrTracker* second = nullptr;
  WeakPtrTracker::Acquire(first, object.get());
  WeakPtrTracker::Get(second, object.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second) << "one tracker per object";
  EXPECT_EQ(first->Count(), 3) << "the object's own and two references";
  EXPECT_EQ(first->Target(), object.get());

  object.reset();
  EXPECT_EQ(first->Target(), nullptr);
  EXPECT_EQ(first->Count(), 2);
  WeakPtrTracker::Get(second, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first->Count(), 1);
  first->Release();  // the last reference deletes it; the leak checker agrees
}

TEST(WeakPtrTracker, AnswersTheInstanceItsTargetIsUntilTheTargetIsGone) {
  auto instance = std::make_unique<ManagedInstance>(Instance::InstanceNoClass);
  WeakPtrBase* asLink = instance.get();
  ASSERT_NE(static_cast<void*>(asLink), static_cast<void*>(instance.get()))
      << "the link is a base at an offset, so the answer must not be a plain cast";
  WeakPtrTracker* cell = nullptr;
  WeakPtrTracker::Acquire(cell, asLink);
  EXPECT_EQ(TrackedInstance(*cell), static_cast<Instance*>(instance.get()));
  instance.reset();
  EXPECT_EQ(TrackedInstance(*cell), nullptr);

  Target plain;
  WeakPtrTracker* other = nullptr;
  WeakPtrTracker::Acquire(other, &plain);
  EXPECT_EQ(TrackedInstance(*other), nullptr) << "an object that is no script instance";
  WeakPtrTracker::Get(other, nullptr);
  WeakPtrTracker::Get(cell, nullptr);
}

TEST(WeakPtrTracker, MovingACellToAnotherObjectReleasesTheOldTracker) {
  Target a;
  Target b;
  WeakPtrTracker* cell = nullptr;
  WeakPtrTracker::Get(cell, &a);
  WeakPtrTracker* trackerOfA = cell;
  WeakPtrTracker::Get(cell, &a);
  EXPECT_EQ(trackerOfA->Count(), 2) << "asking again for the same object takes nothing";
  WeakPtrTracker::Get(cell, &b);
  EXPECT_EQ(trackerOfA->Count(), 1);
  EXPECT_EQ(cell->Target(), &b);
  WeakPtrTracker::Get(cell, nullptr);
}

TEST(WeakPtrTracker, ThreadsAskingTogetherShareOneTracker) {
  constexpr int kThreads = 4;
  auto object = std::make_unique<Target>();
  std::vector<WeakPtrTracker*> cells(kThreads, nullptr);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      start.arrive_and_wait();
      WeakPtrTracker::Acquire(cells[static_cast<size_t>(n)], object.get());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (WeakPtrTracker* cell : cells) EXPECT_EQ(cell, object->Tracker());
  EXPECT_EQ(object->Tracker()->Count(), kThreads + 1);
  for (WeakPtrTracker*& cell : cells) WeakPtrTracker::Get(cell, nullptr);
}

}  // namespace
}  // namespace zrn
