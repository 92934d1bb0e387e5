/*
 * Checks how a cell's object list is cached after its last use and given up when memory is asked
 * for. The first test drives CellListCache alone through a counting subclass; the
 * LandscapeCacheTest cases go through a small landscape. Those that exercise a list fill a cell,
 * then call TouchObjectList and ReleaseObjectList in that order, so that the release decides
 * between caching and unloading. Use counts link the steps: a cached list carries one use
 * belonging to the cache, which ends when the list is taken back or unloaded.
 */
#include "landscape/object_list_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/plain_static_object.h"
#include "src/base_world/base_world.h"
#include "tests/support/recording_frame_functions.h"

namespace object_list_cache_test {

// A cache of plain counters that records what it was told.
struct Counted {
  int uses = 0;
};
class CountingCache final : public CellListCache<Counted> {
 public:
  CountingCache() : CellListCache("Counted", 0.5f) {}
  std::vector<std::string> left;

 protected:
  // Paired with the decrement in OnLeave, so uses is 1 while the item is cached and 0 otherwise.
  // An item entered twice would show as 2.
  void OnEnter(Counted& item) override { ++item.uses; }
  void OnLeave(Counted& item, int x, int z, bool unloaded) override {
    --item.uses;
    left.push_back(std::to_string(x) + "," + std::to_string(z) + (unloaded ? " unloaded" : " taken"));
  }
};

TEST(CellListCache, ListsAgeAndTheOldestIsUnloadedFirst) {
  CountingCache cache;
  Counted a, b, c, d;
  cache.Add(a, 1, 0, 100);
  // Each OnFrame moves the entries one age up, and age 2 also keeps what was already there. When c
  // and d go in, a (100) has aged twice and b (20) once, hence the counts 2, 1, 1.
  cache.OnFrame();
  cache.Add(b, 2, 0, 20);
  cache.OnFrame();
  cache.Add(c, 3, 0, 3);
  cache.Add(d, 4, 0, 4);
  cache.Add(d, 4, 0, 4);  // already cached: nothing changes
  EXPECT_EQ(d.uses, 1);
  EXPECT_EQ((std::vector<int>{cache.Count(0), cache.Count(1), cache.Count(2)}), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(cache.MemoryControlled(), 127u);
  // The recent amount leaves out age 2: 127 less a's 100 is 27. After the next frame b has joined
  // a there, and c and d remain with 3 + 4 = 7.
  EXPECT_EQ(cache.MemoryControlledRecent(), 27u);
  cache.OnFrame();
  EXPECT_EQ((std::vector<int>{cache.Count(0), cache.Count(1), cache.Count(2)}), (std::vector<int>{0, 2, 2}));
  EXPECT_EQ(cache.MemoryControlledRecent(), 7u);

  // Taking one back is no unloading; freeing goes oldest first, in the
  // order they entered, until the amount is reached.
  EXPECT_TRUE(cache.Remove(c));
  EXPECT_FALSE(cache.Remove(c));
  // Whole entries are freed, so the amount can be overshot: a gives 100, short of 110, then b
  // brings it to 120.
  EXPECT_EQ(cache.Free(110), 120u);
  EXPECT_EQ(cache.left, (std::vector<std::string>{"3,0 taken", "1,0 unloaded", "2,0 unloaded"}));
  // By now d is the one entry left, with its 4. Asking an empty cache to free gives 0.
  EXPECT_EQ(cache.FreeAll(), 4u);
  EXPECT_EQ(cache.FreeOne(), 0u);
  EXPECT_EQ(cache.MemoryControlled(), 0u);
  for (const Counted* item : {&a, &b, &c, &d}) EXPECT_EQ(item->uses, 0);
}

class LandscapeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    landscape_ = CreateLandscape(nullptr, nullptr);
    ASSERT_TRUE(landscape_->SetDimensions(4, 4, 4, 4, 10));
    // Cell (1, 1) has records in the world file, the others none.
    Ref<ObjectRectIndex> index = new ObjectRectIndex;
    Array2D<int32_t> starts;
    starts.Dim(4, 4);
    // 1000 is both the filler and the end passed to SetStarts, so 940 is the one start lying
    // before the end.
    starts.Fill(1000);
    starts(1, 1) = 940;
    index->SetStarts(starts, 1000);
    landscape_->_objectIndex = index;
  }
  void TearDown() override { zrn::ForgetWorld(landscape_.get()); }

  // Adds one object without a shape for each kind and returns the list held by the grid, so the
  // reference is good only until that list is freed. No use is taken here; the tests do that with
  // TouchObjectList.
  ObjectListFull& Fill(int x, int z, std::vector<ObjectKind> kinds) {
    ObjectListFull& filled = landscape_->CellObjects(x, z);
    for (ObjectKind kind : kinds) {
      const Ref<Object> object(new PlainStaticObject(nullptr, {}));
      object->SetKind(kind);
      filled.Add(*object, 0.0, false);
    }
    return filled;
  }

  LandscapeHandle landscape_;
};

TEST_F(LandscapeCacheTest, ALastUseCachesACellWithRecordsUntilMemoryIsNeeded) {
  const ObjectKind other = ObjectKind::Vehicle;
  ObjectListFull& list = Fill(1, 1, {ObjectKind::Primary, other});
  landscape_->TouchObjectList(1, 1);
  // Ends the one use. The count goes from 1 to 0 and back to 1 as the cache takes its own.
  landscape_->ReleaseObjectList(1, 1);
  ObjectListCache& cache = *landscape_->ObjectListsCached();
  ASSERT_TRUE(cache.Contains(list));
  EXPECT_EQ(list.UseCount(), 1);  // the cache's own
  // A new use takes it back as it was.
  landscape_->TouchObjectList(1, 1);
  EXPECT_FALSE(cache.Contains(list));
  // Still 1, but now it is the caller's: the cache gave up its use when the new one was taken.
  EXPECT_EQ(list.UseCount(), 1);
  EXPECT_EQ(list.Size(), 2u);

  landscape_->ReleaseObjectList(1, 1);
  EXPECT_GT(cache.MemoryControlled(), 0u);
  cache.FreeAll();
  // The static object went, the other stays with its list.
  ASSERT_EQ(landscape_->_objectGrid.Get(1, 1), &list);
  // The Vehicle is what remains, and the grid keeps the list for it although nobody uses the list
  // any more.
  EXPECT_EQ(list.Size(), 1u);
  EXPECT_EQ(list.UseCount(), 0);
}

TEST_F(LandscapeCacheTest, ACellWithoutRecordsUnloadsAtOnceAndAnEmptyListIsFreed) {
  // The returned list is not kept, because the release below frees it.
  Fill(2, 1, {ObjectKind::Primary, ObjectKind::Decal});
  landscape_->TouchObjectList(2, 1);
  landscape_->ReleaseObjectList(2, 1);
  EXPECT_EQ(landscape_->_objectGrid.Get(2, 1), nullptr);

  // A cached list that only held static objects is freed from the grid.
  Fill(1, 1, {ObjectKind::Road});
  landscape_->TouchObjectList(1, 1);
  landscape_->ReleaseObjectList(1, 1);
  landscape_->ObjectListsCached()->FreeOne();
  EXPECT_EQ(landscape_->_objectGrid.Get(1, 1), nullptr);
}

TEST_F(LandscapeCacheTest, AListStillInUseWhenUnloadedIsReported) {
  ObjectListFull& list = Fill(1, 1, {ObjectKind::Primary});
  landscape_->TouchObjectList(1, 1);
  landscape_->ReleaseObjectList(1, 1);
  // A use taken behind the cache's back.
  list.SetUseCount(list.UseCount() + 1);
  const bool silenced = LogsSilenced();
  // The recorder sees only messages that are really logged, so silencing is lifted for the
  // unloading and then set back as it was found.
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions recorder;
  landscape_->ObjectListsCached()->FreeAll();
  SetLogsSilenced(silenced);
  // Two uses less the cache's own leave the 1 that is reported. With a use outstanding, the list
  // stays in the grid and keeps its static object.
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::LstF, "RefCount 1 for 1, 1"));
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::ErrF, "Release expected to be done"));
  EXPECT_EQ(landscape_->_objectGrid.Get(1, 1), &list);
  EXPECT_EQ(list.Size(), 1u);
}

TEST_F(LandscapeCacheTest, TheCachesGoByTheirNamesAndPriorities) {
  struct Case {
    const IMemoryFreeOnDemand* cache;
    const char* name;
    float priority;
  };
  const Case cases[] = {{landscape_->ObjectListsCached(), "Object lists", 0.25f},
                        {landscape_->MapObjectListsCached(), "Map lists", 0.1f},
                        {landscape_->SegmentCache(), "Terrain 50", 0.25f}};
  for (const Case& c : cases) {
    // Has to stop the test on null, since the pointer is dereferenced just below.
    ASSERT_NE(c.cache, nullptr) << c.name;
    RString name;
    c.cache->GetName(name);
    EXPECT_STREQ(name.CStr(), c.name);
    EXPECT_EQ(c.cache->Priority(), c.priority);
    EXPECT_NE(c.cache->List(), nullptr) << c.name;
  }
}

}  // namespace object_list_cache_test
