// A frame's draw entries grouped by model, level choices and owner, each
// group's entries binned by the class of their area on screen.

#include "scene/draw_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "config/param_class.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "models/lod_shape.h"

namespace draw_slots_test {

std::vector<SortObject*> Listed(const DrawBin& bin) {
  return {bin.entries.begin(), bin.entries.end()};
}

// The class by the logarithm, rounded half to even, as the table defines
// it; the table answers it without taking a logarithm.
int32_t ClassByLogarithm(float area, double base, double scale, int32_t count) {
  // The constant is the natural logarithm of 1e-20. Zero, negative and NaN areas all fail the
  // comparison and take it too, so no invalid logarithm is computed and they end in class 0.
  const double logArea = area > 1e-20 ? std::log(static_cast<double>(area)) : -46.0517;
  // The scale counts twice because an area grows with its square. With base 2 and scale 0.5, area
  // 1 gives (0 + 1.386) / 0.693 = 2.
  const double value = (logArea - 2.0 * std::log(scale)) / std::log(base);
  // Clamping comes before the cast, so an infinite area becomes the last class instead of
  // overflowing the integer.
  return static_cast<int32_t>(std::nearbyint(std::clamp(value, 0.0, count - 1.0)));
}

TEST(AreaClassTableTest, TheAreasAroundEveryClassBoundaryTakeTheLogarithmsClass) {
  const struct {
    float base;
    float scale;
    int32_t count;
  } tables[] = {{kAreaClassBase, 1.0f, kAreaClassCount}, {2.0f, 0.5f, 12}, {1.1f, 3.0f, 300}};
  for (const auto& t : tables) {
    const AreaClassTable classes(t.base, t.scale, t.count);
    // Both ends are included to test the clamping: at i = 0 the areas lie below class 0's lower
    // edge and at i = count above the last class's upper edge, where no further class exists.
    for (int32_t i = 0; i <= t.count; ++i) {
      // Where class i - 1 meets class i, and a few floats to either side.
      const double middle = std::pow(static_cast<double>(t.base), i - 0.5) * t.scale * t.scale;
      float area = static_cast<float>(middle);
      // Four steps down and nine checks upwards cover four floats below the middle, the middle
      // itself and four above. The conversion to float may land on either side of the exact
      // boundary, so the middle alone would not show that the switch happens at the right float.
      for (int step = 0; step < 4; ++step) area = std::nextafter(area, 0.0f);
      for (int step = 0; step < 9; ++step, area = std::nextafter(area, FLT_MAX)) {
        ASSERT_EQ(classes.ClassOf(area), ClassByLogarithm(area, t.base, t.scale, t.count))
            << "base " << t.base << " class " << i << " area " << area;
      }
    }
  }
}

TEST(AreaClassTableTest, AClassStandsForAPowerOfTheBaseTinyAreasAreClassZeroHugeOnesTheLast) {
  const AreaClassTable classes(kAreaClassBase, 1.0f, kAreaClassCount);
  struct Case {
    float area;
    int32_t areaClass;
  };
  // The exponent is what gets rounded: 1.5 to the power 10.4 is about 67.8 and falls in class 10,
  // while the power 10.6, about 73.5, falls in class 11.
  const Case cases[] = {
      {0.0f, 0},
      {1e-30f, 0},
      {-5.0f, 0},
      {std::nanf(""), 0},
      {1.0f, 0},
      {1.5f, 1},
      {2.25f, 2},
      {std::pow(1.5f, 10.4f), 10},
      {std::pow(1.5f, 10.6f), 11},
      {1e12f, 39},
      {FLT_MAX, 39},
      {INFINITY, 39},
  };
  for (const Case& c : cases) EXPECT_EQ(classes.ClassOf(c.area), c.areaClass) << c.area;
  EXPECT_FLOAT_EQ(classes.Value(2), 2.25f);
  // Value clamps its index as well, so -3 reads as class 0 and 400 as class 39.
  EXPECT_FLOAT_EQ(classes.Value(-3), 1.0f);
  EXPECT_FLOAT_EQ(classes.Value(400), classes.Value(39));
}

// Entries are collected first and split together by one call to Split, so a test can still change
// an entry's levels or scale after making it. The bins' plain pointers stay valid because entries_
// holds the references.
class DrawSlotsTest : public ::testing::Test {
 protected:
  Ref<EntityAI> Owner() { return new EntityAI(nullptr, ownerType_.Get(), CreationRecord{}); }

  SortObject* Entry(LODShape* model, float area, float distance2,
                    const Ref<EntityAI>& owner = nullptr) {
    Ref<SortObject> entry = new SortObject;
    entry->shape = model;
    entry->area = area;
    entry->distance2 = distance2;
    entry->ownerEntity = owner;
    entries_.push_back(entry);
    return entry.Get();
  }
  void Split() {
    // This array of pointers lives only for the call; what the tests read afterwards are the
    // groups' own bins.
    std::vector<SortObject*> pointers;
    for (const Ref<SortObject>& entry : entries_) pointers.push_back(entry.Get());
    SplitObjectsBySlots(classes_, groups_, pointers.data(), pointers.size());
  }

  AreaClassTable classes_{kAreaClassBase, 1.0f, kAreaClassCount};
  DrawSlotGroupList groups_;
  Ref<LODShape> house_ = new LODShape;
  Ref<LODShape> tree_ = new LODShape;
  std::vector<Ref<SortObject>> entries_;

 private:
  Ref<EntityAIType> ownerType_{new EntityAIType(ParamEntryPtr())};
};

TEST_F(DrawSlotsTest, EntriesAlikeShareAGroupAndABinPerAreaClassWithTheNearestDistance) {
  SortObject* const near = Entry(house_.Get(), 2.25f, 100.0f);
  // Area 2.2 is 1.5 to the power 1.94, which rounds to class 2, the same as 2.25. The pair
  // therefore shares a bin whose nearest squared distance is 100, not 900.
  SortObject* const far = Entry(house_.Get(), 2.2f, 900.0f);
  SortObject* const large = Entry(house_.Get(), 1000.0f, 50.0f);
  Entry(tree_.Get(), 2.25f, 10.0f);
  Split();
  ASSERT_EQ(groups_.Size(), 2u);
  bool found = false;
  const size_t index = groups_.Find(DrawSlotKey::Of(*near), found);
  ASSERT_TRUE(found);
  const DrawSlotGroup& house = groups_[index];
  const int32_t largeClass = classes_.ClassOf(1000.0f);
  // A bin's index is its area class, so the bins run without gaps up to the highest class used.
  // Area 1000 is class 17, which makes 18 bins, with unused ones such as bin 0 left empty.
  ASSERT_EQ(house.bins.size(), static_cast<size_t>(largeClass + 1));
  EXPECT_EQ(Listed(house.bins[2]), (std::vector<SortObject*>{near, far}));
  EXPECT_EQ(house.bins[2].minDistance2, 100.0f);
  EXPECT_EQ(house.bins[2].areaClass, 2);
  EXPECT_EQ(house.bins[2].key.model, house_.Get());
  EXPECT_EQ(Listed(house.bins[static_cast<size_t>(largeClass)]), std::vector<SortObject*>{large});
  EXPECT_TRUE(house.bins[0].entries.empty());
}

TEST_F(DrawSlotsTest, TwoOwnersOrDifferentLevelChoicesMakeTwoGroups) {
  const Ref<EntityAI> first = Owner();
  const Ref<EntityAI> second = Owner();
  Entry(house_.Get(), 10.0f, 1.0f, first);
  Entry(house_.Get(), 10.0f, 1.0f, second);
  Entry(house_.Get(), 10.0f, 1.0f, first);
  // The key is taken when splitting, so changing the entry here is early enough. The draw level
  // and the scale each split off a group of their own, which with the two owners makes four.
  Entry(house_.Get(), 10.0f, 1.0f, first)->drawLevel = 2;
  Entry(house_.Get(), 10.0f, 1.0f, first)->lodScale = 0.5f;
  Split();
  ASSERT_EQ(groups_.Size(), 4u);
  // Strictly ascending keys prove both that the list is sorted and that no key occurs twice.
  for (size_t i = 1; i < groups_.Size(); ++i) EXPECT_TRUE(groups_[i - 1].key < groups_[i].key) << i;
  bool found = false;
  const DrawSlotGroup& firsts = groups_[groups_.Find(DrawSlotKey::Of(*entries_[0]), found)];
  ASSERT_TRUE(found);
  // All areas are 10, which is class 6, so the last bin is the only filled one. It holds the first
  // and third entries.
  EXPECT_EQ(firsts.bins.back().entries.size(), 2u);
  EXPECT_EQ(firsts.bins.back().key.owner, first.Get());
}

TEST_F(DrawSlotsTest, TheGroupOrderComparesTheLevelBytesAsSignedWords) {
  DrawSlotKey low;
  low.model = house_.Get();
  DrawSlotKey high = low;
  // A negative requested level makes the first word's top byte negative.
  low.levels = {0, 0, 0, -1, 0, 0, 0, 0};
  high.levels = {0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_TRUE(low < high);
  EXPECT_FALSE(high < low);
  EXPECT_FALSE(low < low);
  DrawSlotKey later = low;
  // The first words are equal here, so the second word has to decide.
  later.levels[4] = 1;
  EXPECT_TRUE(low < later);
  DrawSlotGroupList list;
  // The flag starts true to show that Find writes it even when the list is empty.
  bool found = true;
  EXPECT_EQ(list.Find(low, found), 0u);
  EXPECT_FALSE(found);
  DrawSlotGroup group;
  group.key = high;
  list.Insert(0, std::move(group));
  // For a missing key Find returns the place to insert it: the lower key belongs before the only
  // group, at 0. The index alone is therefore ambiguous, and the flag tells a match from a gap.
  EXPECT_EQ(list.Find(low, found), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Find(high, found), 0u);
  EXPECT_TRUE(found);
}

}  // namespace draw_slots_test
