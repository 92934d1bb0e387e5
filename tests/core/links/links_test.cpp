/*
 * Covers two kinds of weak link that read null once their target dies. One kind goes through a
 * shared, reference-counted tracker that the target owns; the other threads each link into a list
 * kept by the target. The tests destroy targets while links are held, then read the links, and
 * they move links through arrays and threads to show that the bookkeeping follows.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/links/tracked_link.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct Extra {
  virtual ~Extra() = default;
  int padding = 0;
};

// The tracked part sits behind another base, so links must adjust.
class Target : public Extra, public RemoveLLinks {
 public:
  int value = 7;
};

TEST(LLinkTest, ReadsTheTargetUntilItDiesAndNeverKeepsItAlive) {
  Ref<Target> owner = new Target;
  LLink<Target> link = owner.Get();
  LLink<Target> copy = link;
  EXPECT_EQ(link.Get(), owner.Get());
  EXPECT_EQ(link->value, 7);
  // Two links exist here, yet the count is 1: a link adds nothing to the target's own counter.
  EXPECT_EQ(owner->RefCounter(), 1);
  owner.Free();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_TRUE(copy.IsNull());
}

TEST(LLinkTest, ArraysOfLinksGoNullSlotBySlot) {
  Ref<Target> a = new Target;
  Ref<Target> b = new Target;
  LLinkArray<Target> links;
  links.Add(a.Get());
  links.Add(b.Get());
  links.Add(LLink<Target>());
  for (int i = 0; i < 40; ++i) links.Add(a.Get());  // grows: links move bitwise
  b.Free();
  EXPECT_EQ(links[0].Get(), a.Get());
  EXPECT_TRUE(links[1].IsNull());
  EXPECT_TRUE(links[2].IsNull());
  // Three links and then forty more make 43, so index 42 is the last one added.
  EXPECT_EQ(links[42], a.Get());
}

TEST(LLinkTest, LinksTakenOnManyThreadsShareOneTracker) {
  Ref<Target> owner = new Target;
  std::vector<LLink<Target>> links(8);
  std::vector<std::thread> threads;
  // Each thread writes its own slot, so the vector needs no lock; what the threads contend for is
  // the target's tracker.
  for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { links[t] = owner.Get(); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(owner->GetTracker()->RefCounter(), 9);  // the owner's and eight links
  owner.Free();
  for (const LLink<Target>& link : links) EXPECT_TRUE(link.IsNull());
}

class Wave : public RemoveLinks {
 public:
  int id = 0;
};

TEST(TrackedLinkTest, TargetDeathNullsEveryLinkStillListed) {
  auto* wave = new Wave;
  TrackedLink<Wave> first = wave;
  TrackedLink<Wave> second = first;
  {
    TrackedLink<Wave> temporary = wave;  // leaves the list when it goes
  }
  TrackedLink<Wave> moved;
  moved = second;
  second.Free();
  delete wave;
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(moved.Get(), nullptr);
  EXPECT_EQ(second.Get(), nullptr);
}

TEST(TrackedLinkTest, RelinkingMovesTheNodeBetweenLists) {
  RecordingFrameFunctions recorder;
  Wave a;
  Wave b;
  AutoArray<TrackedLink<Wave>> links;  // not relocatable: moved node by node
  for (int i = 0; i < 50; ++i) links.Add(TrackedLink<Wave>(&a));
  links[3] = &b;
  // Removing the first two nodes brings the link to b from index 3 down to index 1.
  links.Delete(0, 2);
  EXPECT_EQ(links[1].Get(), &b);
  // No recorded call means that every node was found in its target's list while the array grew and
  // shifted.
  EXPECT_TRUE(recorder.Calls().empty());
}

// A node that claims a target whose list does not hold it.
class BrokenLink : public TrackedLink<Wave> {
 public:
  // Sets the pointer alone and skips the registration that an ordinary assignment performs.
  void PointWithoutListing(Wave* wave) { target_ = wave; }
};

TEST(TrackedLinkTest, ANodeMissingFromItsTargetsListIsReported) {
  RecordingFrameFunctions recorder;
  Wave wave;
  TrackedLink<Wave> listed = &wave;
  {
    // The inner scope makes the destructor run, and so the report appear, before the checks below.
    BrokenLink broken;
    broken.PointWithoutListing(&wave);
  }
  EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{"Item not in list"});
  EXPECT_EQ(listed.Get(), &wave);  // the list itself is left as it was
}

}  // namespace
