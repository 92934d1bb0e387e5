// Bins reach the pass lists by the levels chosen for them: the queues they
// join, the levels their entries take on distribution, the split of pass
// pairs and the orders the passes sort in.

#include "scene/draw_passes.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/lod_shape.h"

namespace draw_passes_test {

// The tests fill entries, bins and groups by hand and then run queueing, distribution or sorting
// on them. The fixture owns the entries through kept_, because tests also handle them as plain
// pointers, which stay valid until the fixture is destroyed.
class DrawPassesTest : public ::testing::Test {
 protected:
  SortObject* Entry(LODShape* model, int8_t levelA = -1, int8_t levelB = -1, float area = 1.0f) {
    Ref<SortObject> entry = new SortObject;
    entry->shape = model;
    entry->levelA = levelA;
    entry->levelB = levelB;
    entry->area = area;
    // The flags start non-zero so that finding them at 0 after distribution proves they were
    // cleared there.
    entry->passFlags = 0x5;
    kept_.push_back(entry);
    return entry.Get();
  }
  // A group of the model with one bin per (draw, shadow) pair given.
  void Group(DrawSlotGroupList& list, LODShape* model,
             std::vector<std::pair<int8_t, int8_t>> levels, int32_t instances = 1) {
    DrawSlotGroup group;
    group.key.model = model;
    // The list's current size serves as a level byte, which gives each group its own key even when
    // the model repeats. The two tree groups in the late list get 0 and 1. Being an int8_t, the
    // byte tells at most 128 groups apart without going negative.
    group.key.levels[2] = static_cast<int8_t>(list.Size());
    for (const auto& [draw, shadow] : levels) {
      DrawBin bin;
      bin.key.model = model;
      bin.binDrawLevel = draw;
      bin.binShadowLevel = shadow;
      bin.areaClass = static_cast<int32_t>(group.bins.size());
      SortObject* const entry = Entry(model);
      // Passing 0 instances leaves the entry with nothing to draw, which is how a test makes a bin
      // that must not be queued.
      entry->instanceEnd = instances;
      bin.entries.push_back(entry);
      group.bins.push_back(bin);
    }
    bool found = false;
    list.Insert(list.Find(group.key, found), std::move(group));
  }

  Ref<LODShape> house_ = new LODShape;
  Ref<LODShape> tree_ = new LODShape;
  std::vector<Ref<SortObject>> kept_;
};

// The stack is declared outside the inner block because it has to outlive the slots that take
// their arena from it. Closing the block runs the destructors, and only then can the live count,
// the top and the outstanding blocks be back at zero.
TEST(DrawSlotsArena, IsHeldOnlyWhileItsWorkRecordLivesAndGivesTheStackBack) {
  ScratchStack stack;
  {
    DrawSlots heap;
    EXPECT_EQ(DrawSlots::LiveArenas(), 0) << "storage from the heap holds no arena";
    DrawSlots slots(stack);
    EXPECT_TRUE(slots.InStack());
    EXPECT_EQ(DrawSlots::LiveArenas(), 1);
    EXPECT_GE(stack.Top(), DrawSlots::kArenaBytes);
  }
  EXPECT_EQ(DrawSlots::LiveArenas(), 0);
  EXPECT_EQ(stack.Top(), 0u);
  EXPECT_EQ(stack.OutstandingBlocks(), 0);
}

TEST_F(DrawPassesTest, BinsJoinTheQueuesOfTheirLevelsFromBothGroupLists) {
  DrawSlots slots;
  Group(slots.groups, house_.Get(), {{0, 127}, {127, 2}, {127, 127}, {1, 1}});
  Group(slots.groupsLate, tree_.Get(), {{3, 127}});
  // This bin has real levels for both draw and shadow but no instances, so its code 33 must be
  // missing from the queues checked below.
  Group(slots.groupsLate, tree_.Get(), {{3, 3}}, 0);
  QueueBinsForPasses(slots, false);
  // Each bin is packed into one number: {0, 127} gives 0 * 10 + 7 = 7, {127, 2} gives 1272 and {3,
  // 127} gives 37.
  const auto classes = [](const BinQueue& queue) {
    std::vector<int32_t> out;
    for (const DrawBin* bin : queue)
      out.push_back(bin->binDrawLevel * 10 + bin->binShadowLevel % 10);
    return out;
  };
  EXPECT_EQ(classes(slots.Queue(1)), (std::vector<int32_t>{7, 11, 37}))
      << "draw levels 0, 1 and the late 3";
  // Level 127 keeps a bin out of the matching queue: {0, 127} and {3, 127} are absent here, just
  // as {127, 2} is absent from queue 1, and {127, 127} is in neither.
  EXPECT_EQ(classes(slots.Queue(10)), (std::vector<int32_t>{1272, 11}));
  EXPECT_TRUE(slots.Queue(11).empty());
  slots.Reset();
  Group(slots.groups, house_.Get(), {{127, 2}});
  QueueBinsForPasses(slots, true);
  EXPECT_EQ(slots.Queue(11).size(), 1u) << "the rain map takes the shadow bins too";
}

// An entry's own levelA and levelB decide its list: the equal pair 1, 1 goes to the first and the
// differing pair 1, 2 to the second. The bin's levels 2 and 4 are then written to both entries
// alike.
TEST_F(DrawPassesTest, DistributionGivesEntriesTheBinsLevelsAndSplitsPassPairs) {
  DrawBin bin;
  bin.binDrawLevel = 2;
  bin.binShadowLevel = 4;
  SortObject* const same = Entry(house_.Get(), 1, 1);
  SortObject* const other = Entry(house_.Get(), 1, 2);
  bin.entries = {same, other};
  DrawPasses passes;
  DistributeBins({&bin}, passes.List(1), passes.List(2));
  ASSERT_EQ(passes.List(1).size(), 1u);
  ASSERT_EQ(passes.List(2).size(), 1u);
  EXPECT_EQ(passes.List(1)[0].Get(), same);
  EXPECT_EQ(passes.List(2)[0].Get(), other);
  for (const SortObject* entry : {same, other}) {
    EXPECT_EQ(entry->drawLevel, 2);
    EXPECT_EQ(entry->shadowLevel, 4);
    EXPECT_EQ(entry->passFlags, 0);
  }
  // With a single list given, the pair is not split. Both entries arrive again from the same bin,
  // so distributing does not empty it.
  DistributeBins({&bin}, passes.List(11));
  EXPECT_EQ(passes.List(11).size(), 2u);
  // Reserve is called after list 1 was filled on purpose: a list that already has storage must
  // keep its capacity.
  passes.Reserve(1280);
  EXPECT_EQ(passes.List(1).capacity(), 1u) << "the first lists had storage: nothing reserved";
  DrawPasses fresh;
  fresh.Reserve(1280);
  // Only lower bounds are checked, since a vector may reserve more than it was asked for.
  EXPECT_GE(fresh.List(4).capacity(), 240u);
  EXPECT_GE(fresh.List(13).capacity(), 10u);
  passes.Clear();
  EXPECT_TRUE(passes.List(2).empty());
}

TEST_F(DrawPassesTest, BinsSortByModelThenDrawLevelThenLargerAreaFirst) {
  DrawBin a, b, c, d;
  a.key.model = b.key.model = c.key.model = house_.Get();
  d.key.model = tree_.Get();
  a.binDrawLevel = 1;
  a.areaClass = 9;
  b.binDrawLevel = 0;
  b.areaClass = 3;
  c.binDrawLevel = 0;
  c.areaClass = 7;
  // The other model's bin starts between the house bins, so the sort has to bring those together.
  BinQueue bins = {&a, &d, &b, &c};
  SortBins(bins);
  std::vector<DrawBin*> houses;
  for (DrawBin* bin : bins) {
    if (bin != &d) houses.push_back(bin);
  }
  EXPECT_EQ(houses, (std::vector<DrawBin*>{&c, &b, &a}));
  // Either end is accepted because the test does not fix which of the two models sorts first.
  EXPECT_TRUE(bins.front() == &d || bins.back() == &d) << "a model's bins stay together";
}

TEST_F(DrawPassesTest, PassListsSortByModelLevelPairAndAreaOrByShadowLevel) {
  PassEntryList list;
  SortObject* const negativePair = Entry(house_.Get(), -1, -1, 5.0f);
  SortObject* const pair = Entry(house_.Get(), 2, 2, 5.0f);
  // The areas are chosen to work against the levels: the entry with pair 0, 3 has only 0.5 but
  // must precede the one with pair 1, 3 and 9.0. Area decides only between the two entries that
  // share pair 1, 3.
  SortObject* const differingSmall = Entry(house_.Get(), 1, 3, 1.0f);
  SortObject* const differingLarge = Entry(house_.Get(), 1, 3, 9.0f);
  SortObject* const differingLower = Entry(house_.Get(), 0, 3, 0.5f);
  SortObject* const finer = Entry(house_.Get(), -1, -1, 1.0f);
  for (SortObject* entry : {negativePair, pair, differingSmall, differingLarge, differingLower}) {
    entry->drawLevel = 1;
  }
  finer->drawLevel = 0;
  for (SortObject* entry :
       {negativePair, pair, differingSmall, finer, differingLarge, differingLower}) {
    list.emplace_back(entry);
  }
  // Draw level outranks the pair, so the entry at level 0 leads although its pair is -1, -1.
  // Within level 1 that same pair comes last, after 2, 2, so -1 must not sort as the smallest
  // value.
  SortByModelLevel(list);
  std::vector<SortObject*> order;
  for (const Ref<SortObject>& entry : list) order.push_back(entry.Get());
  EXPECT_EQ(order, (std::vector<SortObject*>{finer, differingLower, differingLarge, differingSmall,
                                             pair, negativePair}));

  PassEntryList shadows;
  SortObject* const low = Entry(tree_.Get());
  SortObject* const high = Entry(tree_.Get());
  low->shadowLevel = 1;
  high->shadowLevel = 5;
  // The lower shadow level is added first, so the list is in the wrong order until the sort puts 5
  // before 1.
  shadows.emplace_back(low);
  shadows.emplace_back(high);
  SortByModelShadow(shadows);
  EXPECT_EQ(shadows[0].Get(), high);
}

}  // namespace draw_passes_test
