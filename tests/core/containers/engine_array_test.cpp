/*
 * Checks that an array of pointers grows by a fixed rule, gives spare capacity back when flushed
 * and keeps its elements through both. Fill sets up an exact count and capacity, and the tests
 * then compare capacities and stored addresses. The last test reaches the array through an agent,
 * which takes part in global flushes for as long as it lives.
 */
#include "core/containers/engine_array.h"

#include <gtest/gtest.h>

#include "core/memory/flushable_object_agent.h"

namespace zrn {
namespace {

int gValues[64];

// An array of count pointers into gValues with the given capacity.
void Fill(Array<int*>& array, uint32_t count, uint32_t capacity) {
  array.Reserve(capacity);
  for (uint32_t i = 0; i < count; ++i) array.Add(&gValues[i]);
  // A failed ASSERT returns from Fill alone; the calling test goes on.
  ASSERT_EQ(array.Capacity(), capacity);
}

TEST(EngineArray, FlushShrinksByLevelAndKeepsTheElements) {
  struct Case {
    uint32_t count;
    uint32_t capacity;
    int level;
    uint32_t capacityAfter;
  };
  // The byte figures count 8-byte pointers: 30 spare slots make 240 bytes and 33 make 264.
  const Case cases[] = {
      {10, 40, 0, 40},   // 240 spare bytes stay at a first flush
      {10, 40, 1, 10},
      {10, 43, 0, 10},   // 264 spare bytes do not
      {10, 10, 1, 10},
      {5, 9, 100, 5},    // the last resort shrinks and still keeps the elements
      {0, 16, 0, 0},
      {0, 16, 1, 0},
      {0, 16, 100, 0},
  };
  for (const Case& c : cases) {
    Array<int*> array;
    Fill(array, c.count, c.capacity);
    array.Flush(c.level);
    const std::string label = std::to_string(c.count) + "/" + std::to_string(c.capacity) +
                              " level " + std::to_string(c.level);
    EXPECT_EQ(array.Capacity(), c.capacityAfter) << label;
    ASSERT_EQ(array.Count(), c.count) << label;
    EXPECT_EQ(array.Data() == nullptr, c.count == 0) << label;
    for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(array[i], &gValues[i]) << label;
  }
}

TEST(EngineArray, GrowsToTwiceItsCapacityPlusOne) {
  Array<int*> array;
  array.Add(&gValues[0]);
  // From 0 the rule gives 1, then 2*1+1 = 3, then 2*3+1 = 7.
  EXPECT_EQ(array.Capacity(), 1u);
  array.Add(&gValues[1]);
  EXPECT_EQ(array.Capacity(), 3u);
  array.Add(&gValues[2]);
  array.Add(&gValues[3]);
  EXPECT_EQ(array.Capacity(), 7u);
  array.RemoveAt(1);
  ASSERT_EQ(array.Count(), 3u);
  EXPECT_EQ(array[1], &gValues[2]);
  EXPECT_EQ(array[2], &gValues[3]);
}

TEST(FlushableObjectAgent, ForwardsFlushesWhileRegisteredAndLeavesWhenDestroyed) {
  Array<int*> array;
  Fill(array, 2, 50);
  {
    FlushableObjectAgent<Array<int*>> agent(array);
    FlushFlushableObjects(1);
    EXPECT_EQ(array.Capacity(), 2u);
    // Without spare room again, the flush after the agent is gone would have nothing to shrink and
    // would prove nothing.
    array.Reserve(50);
  }
  FlushFlushableObjects(1);
  EXPECT_EQ(array.Capacity(), 50u) << "a destroyed agent is no longer flushed";
  EXPECT_EQ(array.Count(), 2u);
}

}  // namespace
}  // namespace zrn
