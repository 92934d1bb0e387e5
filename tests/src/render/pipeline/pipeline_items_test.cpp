// The view's item stores: the order of items, sorting on the calling
// thread or a render thread, the merge of the threads' lists into store 0,
// and what each filing operation puts where.

#include "src/render/pipeline/pipeline_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "core/memory/lockless_stack_alloc.h"
#include "src/render/pipeline/pipeline_mesh_view.h"
#include "src/system/thread_manager.h"
#include "tests/src/render/render_fixture.h"

namespace zrn {
namespace {

using Lists = PipelineThreadData;

// Records and instances that outlive the lists naming them.
struct ItemPool {
  std::deque<MeshDrawRecord> records{16};
  std::deque<PipelineInstance> instances;

  MeshItem Item(int32_t key, uint32_t record = 0, uint32_t batch = 0, uint64_t identity = 0) {
    // Appending to a deque keeps the addresses of earlier instances, so items handed out before
    // stay valid. A new instance per item also lets the tests tell equal items apart.
    instances.push_back(PipelineInstance{batch, identity, nullptr});
    return MeshItem{&records[record], &instances.back(), key};
  }
};

// Returns a copy, so the order before a sort can be kept and compared with the order after it.
std::vector<MeshItem> Items(const MeshItemSet& list) {
  return {list.Data(), list.Data() + list.Count()};
}

std::vector<int32_t> Keys(const MeshItemSet& list) {
  std::vector<int32_t> keys;
  for (const MeshItem& item : Items(list)) keys.push_back(item.key);
  return keys;
}

// Compares pointers and key, since CompareItems returns 0 for two different items whose fields are
// equal.
bool SameItem(const MeshItem& a, const MeshItem& b) {
  return a.record == b.record && a.instance == b.instance && a.key == b.key;
}

// Each later item is larger in one field and no larger in the fields that rank below it: key 6
// with zeros elsewhere still comes after (5, 1, 7, 9). That pins down the rank of the fields and
// not just that each one counts.
TEST(ItemOrder, KeyIsSignedThenRecordThenBatchKeyThenIdentity) {
  ItemPool pool;
  const MeshItem base = pool.Item(5, 1, 7, 9);
  struct Case {
    const char* what;
    MeshItem later;
  } const cases[] = {
      {"a larger key", pool.Item(6, 0, 0, 0)},
      {"a later draw record", pool.Item(5, 2, 0, 0)},
      {"a larger batch key", pool.Item(5, 1, 8, 0)},
      {"a larger identity", pool.Item(5, 1, 7, 10)},
  };
  for (const Case& c : cases) {
    EXPECT_LT(CompareItems(base, c.later), 0) << c.what;
    EXPECT_GT(CompareItems(c.later, base), 0) << c.what;
  }
  // Read as unsigned, -1 would be the largest key and sort last.
  EXPECT_LT(CompareItems(pool.Item(-1), pool.Item(0)), 0) << "keys compare as signed";
  EXPECT_EQ(CompareItems(base, pool.Item(5, 1, 7, 9)), 0);
}

TEST(ItemSort, SortsEverySizeInTheListsDirection) {
  // A fixed seed, so a failing size and position can be reproduced.
  std::mt19937 random(17);
  for (const uint32_t size : {2u, 3u, 8u, 9u, 10u, 64u, 1000u, 5000u}) {
    for (const bool descending : {false, true}) {
      ItemPool pool;
      MeshItemSet list;
      list.SetDescending(descending);
      // Few distinct keys: runs of equal keys go through the equal-item step.
      for (uint32_t i = 0; i < size; ++i)
        list.Push(pool.Item(static_cast<int32_t>(random() % 13) - 6, random() % 3, random() % 2,
                            random() % 4));
      std::vector<MeshItem> expected = Items(list);
      // Descending order swaps the arguments instead of negating the result. Negation would make
      // equal items each come before the other, which std::sort does not allow.
      std::sort(expected.begin(), expected.end(), [&](const MeshItem& a, const MeshItem& b) {
        return descending ? CompareItems(b, a) < 0 : CompareItems(a, b) < 0;
      });
      list.Sort();
      const std::vector<MeshItem> sorted = Items(list);
      // Compared by order and not by identity, because equal items may end up in either sequence.
      for (uint32_t i = 0; i < size; ++i)
        ASSERT_EQ(CompareItems(sorted[i], expected[i]), 0) << size << " items, at " << i;
      // Nothing lost or doubled: every instance appears once.
      std::vector<const PipelineInstance*> seen;
      for (const MeshItem& item : sorted) seen.push_back(item.instance);
      std::sort(seen.begin(), seen.end());
      // Each item was pushed with its own instance, so two equal neighbours in the sorted pointers
      // would mean an item was copied over another.
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
  }
}

TEST(ItemSort, AlreadyOrderedAndReversedListsSort) {
  for (const bool reversed : {false, true}) {
    ItemPool pool;
    MeshItemSet list;
    // 3000 keys without repeats, rising or falling: the ordered inputs that can drive a sort into
    // its worst case.
    for (int32_t i = 0; i < 3000; ++i) list.Push(pool.Item(reversed ? 3000 - i : i));
    list.Sort();
    const std::vector<int32_t> keys = Keys(list);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  }
}

TEST(ItemSort, AListOfFewerThanTwoItemsIsNeitherSortedNorQueued) {
  RenderThreads threads(2);
  ItemPool pool;
  MeshItemSet empty;
  MeshItemSet one;
  one.Push(pool.Item(3));
  // Asks for thread 1, which queues longer lists, so a job that is not pending is due to the
  // list's length and not to the thread.
  ScheduleSort(threads, 1, empty);
  ScheduleSort(threads, 1, one);
  EXPECT_FALSE(empty.sortJob.Pending());
  EXPECT_FALSE(one.sortJob.Pending());
  EXPECT_EQ(one.Count(), 1u);

  MeshItemSet two;
  two.Push(pool.Item(9));
  two.Push(pool.Item(1));
  ScheduleSort(threads, 1, two);
  EXPECT_TRUE(two.sortJob.Pending()) << "two items go to the render thread";
  // The list belongs to the render thread until this returns; reading the keys earlier would race
  // with the sort.
  two.WaitSorted();
  EXPECT_FALSE(two.sortJob.Pending());
  EXPECT_EQ(Keys(two), (std::vector<int32_t>{1, 9}));

  MeshItemSet inline_;
  inline_.Push(pool.Item(9));
  inline_.Push(pool.Item(1));
  // Thread 0 has no job to wait for: the list is ordered when the call returns.
  ScheduleSort(threads, 0, inline_);
  EXPECT_FALSE(inline_.sortJob.Pending()) << "thread 0 sorts the list here";
  EXPECT_EQ(Keys(inline_), (std::vector<int32_t>{1, 9}));
}

TEST(ItemMerge, EmptySourcesLeaveTheDestinationEmptyAndOneSourceIsCopiedInOrder) {
  ItemPool pool;
  MeshItemSet a, b, c, dest;
  // Gives the merge something to clear. Without this item an untouched destination would look
  // right too.
  dest.Push(pool.Item(99));  // last frame's item
  MeshItemSet* const all[] = {&a, &b, &c};
  MergeItemLists(dest, all);
  EXPECT_TRUE(dest.Empty());

  b.Push(pool.Item(4));
  b.Push(pool.Item(2));  // not in order: the merge copies, it does not sort
  MergeItemLists(dest, all);
  // The order 4, 2 survives, so callers have to sort their lists before merging them.
  EXPECT_EQ(Keys(dest), (std::vector<int32_t>{4, 2}));
}

TEST(ItemMerge, EqualItemsKeepTheLowerThreadFirst) {
  ItemPool pool;
  MeshItemSet t0, t1, t2, dest;
  const MeshItem first = pool.Item(5, 1, 2, 3);
  // Equal to `first` in the compared fields but with another instance, so the test can see which
  // of the two came first.
  const MeshItem second = pool.Item(5, 1, 2, 3);
  t0.Push(first);
  t2.Push(second);
  // The empty list in the middle checks that the tie goes by position among the sources even with
  // a gap between them.
  MeshItemSet* const sources[] = {&t0, &t1, &t2};
  MergeItemLists(dest, sources);
  ASSERT_EQ(dest.Count(), 2u);
  EXPECT_TRUE(SameItem(dest[0], first));
  EXPECT_TRUE(SameItem(dest[1], second));
}

TEST(ItemMerge, FourSortedListsMergeIntoTheirSortedConcatenationInBothDirections) {
  std::mt19937 random(5);
  for (const bool descending : {false, true}) {
    ItemPool pool;
    MeshItemSet sources[4];
    std::vector<MeshItem> all;
    for (MeshItemSet& source : sources) {
      // The sources and the destination need the same direction. A merge only compares the heads
      // of the lists, so a source sorted the other way would break the result.
      source.SetDescending(descending);
      for (int i = 0; i < 300; ++i)
        source.Push(pool.Item(static_cast<int32_t>(random() % 50), random() % 4));
      source.Sort();
      all.insert(all.end(), source.Data(), source.Data() + source.Count());
    }
    MeshItemSet dest;
    dest.SetDescending(descending);
    MeshItemSet* const pointers[] = {&sources[0], &sources[1], &sources[2], &sources[3]};
    MergeItemLists(dest, pointers);
    ASSERT_EQ(dest.Count(), all.size());
    EXPECT_GE(dest.Capacity(), all.size());
    for (uint32_t i = 1; i < dest.Count(); ++i) {
      // Neighbours may compare equal: 1200 items share 50 keys and four records, so ties are
      // certain.
      const int order = CompareItems(dest[i - 1], dest[i]);
      ASSERT_TRUE(descending ? order >= 0 : order <= 0) << i;
    }
  }
}

class PipelineItemsTest : public ::testing::Test {
 protected:
  // Declared before `items_`, which is built from it: members are constructed in this order and
  // destroyed in reverse. The tests that expect a refused request depend on the small size,
  // 0x1000.
  LocklessStackAlloc frame_{0x1000, 4};
  PipelineItems items_{4, frame_};
  ItemPool pool_;
  PipelineMaterial material_;
  int passClass_ = 0;

  PipelineItemsTest() {
    // The address of an int serves as the class. Filing only needs a non-null pointer, and no test
    // here draws with it.
    material_.passClass = reinterpret_cast<PassClass*>(&passClass_);
    items_.ClearForView(1);
  }
  MeshDrawRecord& Record(uint32_t thread, uint32_t layer = 0) {
    // The one material serves the fixture's records, so the layer is set just before the record is
    // made and a later call changes it for the material as a whole.
    material_.layer = layer;
    pool_.records.emplace_back();
    MeshDrawRecord* const made =
        items_.MakeDrawRecord(pool_.records.back(), thread, 0, 0, &material_, 0, 0);
    // A null result means the record was refused. The reference is returned even so, and the
    // failure is reported here.
    EXPECT_NE(made, nullptr);
    return pool_.records.back();
  }
};

TEST_F(PipelineItemsTest, EveryStoreStartsWithTheListsAFrameWithLightsFills) {
  using Lists = PipelineThreadData;
  for (uint32_t thread = 0; thread < 4; ++thread) {
    const PipelineThreadData& store = items_.ThreadStore(thread);
    // Holds straight after ClearForView, before anything is filed, so these are the capacities a
    // view starts with.
    EXPECT_EQ(store.lists[Lists::CascadeList()].Capacity(), 512u);
    EXPECT_EQ(store.lists[Lists::LightFaceList(0, 5)].Capacity(), 256u);
    EXPECT_GE(store.lists[Lists::LightFaceList(63, 5)].Capacity(), 1u);
    EXPECT_GE(store.lists[Lists::LitList(0, 63)].Capacity(), 1u);
    EXPECT_EQ(store.lists[Lists::LitList(1, 0)].Capacity(), 0u) << "only layer 0's lit lists";
  }
}

TEST_F(PipelineItemsTest, ADrawRecordNeedsAClassAndTakesItsSortValueFromTheMaterial) {
  MeshDrawRecord record;
  PipelineMaterial classless;
  EXPECT_EQ(items_.MakeDrawRecord(record, 0, 1, 2, &classless, 3, 4), nullptr);
  EXPECT_EQ(items_.MakeDrawRecord(record, 0, 1, 2, nullptr, 3, 4), nullptr);
  // A refused record is not counted.
  EXPECT_EQ(items_.ThreadStore(0).drawRecordCount, 0u);

  // Layers 0 to 3 give (index + group * 2^19) * 256 + caller, so index 5 and caller 3 make 1283.
  // Layers 4 to 7 give group * 4096 + caller + index, so group 2 makes 8192 + 8 = 8200. The
  // caller's value is signed, and -1 comes through unchanged.
  struct Case {
    uint32_t layer;
    uint16_t group, index;
    int32_t caller;
    int32_t sortValue;
  } const cases[] = {
      {0, 0, 5, 3, 5 * 256 + 3},
      {3, 1, 5, 3, ((5 + (1 << 19)) * 256) + 3},
      {4, 2, 5, 3, 2 * 4096 + 3 + 5},
      {7, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    material_.layer = c.layer;
    material_.group = c.group;
    material_.index = c.index;
    ASSERT_EQ(items_.MakeDrawRecord(record, 2, 7, c.caller, &material_, 11, 12), &record);
    EXPECT_EQ(record.sortValue, c.sortValue) << "layer " << c.layer;
    EXPECT_EQ(record.kind, 7);
    EXPECT_EQ(record.value32, 11);
    EXPECT_EQ(record.value16, 12);
  }
  // One for each case. The record object is reused, so the counter counts calls and not distinct
  // records.
  EXPECT_EQ(items_.ThreadStore(2).drawRecordCount, 4u);
  EXPECT_EQ(material_.usedView.load(), 1u) << "the material is marked used in this view";
  // Layers run from 0 to 7, so 8 is the first one refused.
  material_.layer = 8;
  EXPECT_EQ(items_.MakeDrawRecord(record, 0, 0, 0, &material_, 0, 0), nullptr) << "no ninth layer";
}

TEST_F(PipelineItemsTest, ShadowAndSlotItemsGoToTheirListsWithTheStoresInstance) {
  MeshDrawRecord& record = Record(1, 2);
  // Light 3, key 17, face 2. The next call uses light 0, whose items go to the cascade list
  // instead of a face list.
  items_.AddShadowItem(1, record, 3, 17, 2);
  items_.AddShadowItem(1, record, 0, static_cast<int32_t>(0x50000000u), 0);
  const PipelineSlotEntry slot{5};
  items_.AddSlotItem(1, 8, record, &slot);
  items_.AddSlotItem(1, 9, record, nullptr);
  const PipelineThreadData& store = items_.ThreadStore(1);
  ASSERT_EQ(store.lists[Lists::LightFaceList(3, 2)].Count(), 1u);
  EXPECT_EQ(store.lists[Lists::LightFaceList(3, 2)][0].instance, store.instance);
  EXPECT_EQ(store.lists[Lists::CascadeList()].Count(), 1u);
  // 0x50000000 has bits 30 and 28 set; shifted down by 27 that is 0xA, the cascades 0 and 2.
  EXPECT_EQ(store.cascadeMask, 0x50000000u >> 27);
  EXPECT_EQ(Keys(store.lists[Lists::SlotList(2, 5)]), (std::vector<int32_t>{8}));
  // A null slot entry is a valid case with a list of its own per layer, not a refusal.
  EXPECT_EQ(Keys(store.lists[Lists::UnslottedList(2)]), (std::vector<int32_t>{9}));

  // Outside the tables: counted, never written.
  items_.AddShadowItem(1, record, 64, 0, 0);
  items_.AddShadowItem(1, record, 0, 0, 6);
  const PipelineSlotEntry wide{64};
  items_.AddSlotItem(1, 0, record, &wide);
  EXPECT_EQ(store.refused, 3u);
  EXPECT_TRUE(items_.ThreadStore(0).lists[Lists::CascadeList()].Empty())
      << "thread 1 writes store 2 only";
}

TEST_F(PipelineItemsTest, ACombinationOnlyThread2HasGetsOneMergedEntryFedByThread2Alone) {
  const uint8_t lights[] = {1, 4};
  const uint8_t other[] = {2};
  // Slots are numbered per thread in the order of asking, so thread 0's key 77 and thread 2's key
  // 50 both get slot 0.
  EXPECT_EQ(items_.LightCombinationSlot(0, 77, other), 0);
  EXPECT_EQ(items_.LightCombinationSlot(2, 50, other), 0);
  const int32_t slot = items_.LightCombinationSlot(2, 99, lights);
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(items_.LightCombinationSlot(2, 99, lights), 1) << "asked again, the same slot";
  MeshDrawRecord& record = Record(2);
  items_.AddListItem(2, Lists::LitList(0, 1), record, *items_.ThreadStore(2).instance, 3);
  // Thread 0's list at the same slot number belongs to another combination.
  items_.AddListItem(0, Lists::LitList(0, 1), record, *items_.ThreadStore(0).instance, 4);

  items_.MergeAllSets({});
  const PipelineArray<MergedLightCombination>& merged = items_.Merged().merged;
  // The merged table is sorted by key, so an entry's position there need not be its slot in a
  // thread: key 99 is slot 1 in thread 2 and entry 2 after the merge.
  ASSERT_EQ(merged.Count(), 3u);
  EXPECT_EQ(merged[0].key, 50u);
  EXPECT_EQ(merged[1].key, 77u);
  EXPECT_EQ(merged[2].key, 99u);
  // One slot number per thread, with -1 where the thread never asked for the combination. Only
  // thread 2 feeds this entry, from its slot 1.
  EXPECT_EQ(merged[2].threadEntry, (std::array<int8_t, 4>{-1, -1, 1, -1}));
  // The first element is the number of lights, and the light indices start at the third.
  EXPECT_EQ(merged[2].lights[0], 2);
  EXPECT_EQ(merged[2].lights[2], 1);
  EXPECT_EQ(merged[2].lights[3], 4);
  EXPECT_EQ(Keys(items_.Merged().lists[Lists::LitList(0, 2)]), (std::vector<int32_t>{3}));
  EXPECT_TRUE(items_.Merged().lists[Lists::LitList(0, 1)].Empty()) << "thread 0's 77 has no items";
}

TEST_F(PipelineItemsTest, AFourCascadeListMergesByItsHighestCascadeBitFirst) {
  // Cascade c of four is key bit 30 - c; each thread files one cascade.
  const uint32_t bits[] = {27, 29, 30, 28};
  for (uint32_t t = 0; t < 4; ++t) {
    MeshDrawRecord& record = Record(t);
    items_.AddShadowItem(t, record, 0, static_cast<int32_t>(1u << bits[t]), 0);
    // The same cascade bit with a low bit added, so each thread has two items whose order is
    // settled below the cascade bits.
    items_.AddShadowItem(t, record, 0, static_cast<int32_t>(1u << bits[t] | 0x100), 0);
    // The merge expects ordered input, and these lists are sorted here directly instead of through
    // ScheduleSort.
    items_.ThreadStore(t).lists[Lists::CascadeList()].Sort();
  }
  const uint8_t sunOnly[] = {4};
  items_.MergeAllSets(sunOnly);
  const MeshItemSet& cascades = items_.Merged().lists[Lists::CascadeList()];
  ASSERT_EQ(cascades.Count(), 8u);
  // Bit width minus one is the number of the highest set bit. Two items per cascade give bits 30,
  // 30, 29, 29 and so on down to 27, hence 30 - i / 2.
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(std::bit_width(static_cast<uint32_t>(cascades[i].key)) - 1,
              static_cast<int>(30 - i / 2))
        << i;
  // The merged mask joins the threads' own masks: 0x1, 0x4, 0x8 and 0x2 make 0xF.
  EXPECT_EQ(items_.CascadeMask(), 0xFu);
}

TEST_F(PipelineItemsTest, PointLightsMergeSixFacesOtherLightsOnlyTheFirst) {
  // Indexed by light: light 1 has type 2, the point light, and light 2 has type 3. Both get items
  // in all six faces, so a face that is missing after the merge was left out because of the type.
  const uint8_t types[] = {4, 2, 3};
  for (uint32_t face = 0; face < 6; ++face) {
    items_.AddShadowItem(1, Record(1), 1, 1, face);
    items_.AddShadowItem(1, Record(1), 2, 1, face);
  }
  items_.MergeAllSets(types);
  for (uint32_t face = 0; face < 6; ++face) {
    EXPECT_EQ(items_.Merged().lists[Lists::LightFaceList(1, face)].Count(), 1u) << face;
    EXPECT_EQ(items_.Merged().lists[Lists::LightFaceList(2, face)].Count(), face == 0 ? 1u : 0u)
        << face;
  }
  // Two records per face, all made by thread 1; the merge adds up the threads' counts.
  EXPECT_EQ(items_.Merged().drawRecordCount, 12u);
}

TEST_F(PipelineItemsTest, FrameEntriesAreZeroedCachedPerViewAndRefusedWhenTooLarge) {
  FrameEntry* const entries = items_.AllocFrameEntries(4);
  ASSERT_NE(entries, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].value, 0u);
    EXPECT_EQ(entries[i].reference, nullptr);
  }
  FrameEntryCache cache;
  FrameEntry* const cached = items_.GetFrameEntries(cache, 2);
  // The cache remembers which view it was filled for. Within one view a second request costs no
  // new memory.
  EXPECT_EQ(items_.GetFrameEntries(cache, 2), cached) << "the same view answers the same entries";
  // The cache object itself is not touched; the new view number alone makes its entries stale.
  items_.ClearForView(2);
  EXPECT_NE(items_.GetFrameEntries(cache, 2), cached) << "a new view allocates afresh";

  // 0x1000 entries of several bytes each cannot fit in a page of 0x1000 bytes. The request returns
  // null and is counted, so callers have to check for null.
  EXPECT_EQ(items_.AllocFrameEntries(0x1000), nullptr) << "more than a page";
  EXPECT_EQ(items_.RefusedFrameRequests(), 1u);
}

TEST(ItemThreads, FourThreadsFileSortOnTheirManagersAndMergeIntoOneOrderedList) {
  LocklessStackAlloc frame(0x10000, 4);
  PipelineItems items(4, frame);
  items.ClearForView(1);
  PipelineMaterial material;
  int passClass = 0;
  material.passClass = reinterpret_cast<PassClass*>(&passClass);
  RenderThreads sorters(4);
  // One container per thread, so the threads never append to the same deque. What they do share is
  // the material and `items`, where each writes with its own thread index.
  std::deque<MeshDrawRecord> records[4];
  std::deque<PipelineInstance> instances[4];
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // A different seed per thread gives lists that interleave when merged.
      std::mt19937 random(t + 1);
      for (int i = 0; i < 2000; ++i) {
        MeshDrawRecord& record = records[t].emplace_back();
        // A failed ASSERT leaves only this lambda. The thread then files fewer items, and the
        // count after the merge fails as well.
        ASSERT_NE(items.MakeDrawRecord(record, t, 0, 0, &material, 0, 0), nullptr);
        instances[t].push_back(PipelineInstance{0, static_cast<uint64_t>(i), nullptr});
        items.AddListItem(t, Lists::MainList(0), record, instances[t].back(),
                          static_cast<int32_t>(random() % 500));
      }
      // Thread 0 sorts its list in place, while the others queue theirs and may end before the
      // sort has run.
      ScheduleSort(sorters, t, items.ThreadStore(t).lists[Lists::MainList(0)]);
    });
  for (std::thread& thread : threads) thread.join();
  // Joining the filing threads does not wait for queued sorts, and the test calls no WaitSorted.
  // The ordered result therefore depends on the merge waiting for each source list itself.
  items.MergeAllSets({});
  const MeshItemSet& merged = items.Merged().lists[Lists::MainList(0)];
  ASSERT_EQ(merged.Count(), 8000u);
  for (uint32_t i = 1; i < merged.Count(); ++i)
    ASSERT_LE(CompareItems(merged[i - 1], merged[i]), 0) << i;
  EXPECT_EQ(items.Merged().drawRecordCount, 8000u);
}

TEST(RenderRecords, ARecordTakesItsValueTheMaterialByteAndTheDrawRecord) {
  LocklessStackAlloc frame(0x1000, 1);
  PipelineItems items(1, frame);
  PipelineMaterial material;
  material.classFlags = 0xA5;
  MeshDrawRecord draw;
  draw.material = &material;
  RenderRecord record;
  // Filled in beforehand, so the null found afterwards shows that adding the record clears the
  // reference.
  record.references[0] = &draw;
  items.AddRenderRecord(0, record, &draw, 42);
  EXPECT_EQ(record.value, 42u);
  EXPECT_EQ(record.materialByte, 0xA5);
  EXPECT_EQ(record.drawRecord, &draw);
  EXPECT_EQ(record.references[0], nullptr);
  ASSERT_EQ(items.ThreadStore(0).records.Count(), 1u);
  // The store keeps the record's address, not a copy, so the record has to live as long as the
  // store's list is used.
  EXPECT_EQ(items.ThreadStore(0).records[0], &record);

  float source[6][4] = {};
  source[4][3] = 0.25f;
  source[5][2] = 7;
  float out[6][4];
  CopyTransformRecord(out, source, 4);
  // The first element of row 4 holds the count as integer bits in a float slot, so it has to be
  // read back with a bit cast.
  EXPECT_EQ(std::bit_cast<uint32_t>(out[4][0]), 4u);
  // With 4 the last element of row 4 comes out as 1 - 0.25 = 0.75. With 1, further down, it is
  // copied as 0.25.
  EXPECT_EQ(out[4][3], 0.75f);
  EXPECT_EQ(out[5][2], 7);
  CopyTransformRecord(out, source, 1);
  EXPECT_EQ(out[4][3], 0.25f);
}

// The mesh drawing files its parts through the pipeline's view.
class PipelineMeshViewTest : public render_test::RenderFixture {
 protected:
  static PipelineMaterial* Lookup(const MaterialHandle& handle) {
    // Null means the pipeline does not know the material, which the view answers by refusing the
    // part.
    return handle.Name() == "drawn" ? &Drawn() : nullptr;
  }
  // One material for the whole test program. Layer and flags keep their values between uses, so a
  // test has to set both before it files a part.
  static PipelineMaterial& Drawn() {
    static PipelineMaterial material;
    static int passClass;
    material.passClass = reinterpret_cast<PassClass*>(&passClass);
    return material;
  }
};

struct TestMaterial final : MaterialHandle {
  explicit TestMaterial(const char* name) : MaterialHandle(name, 0) {}
};

TEST_F(PipelineMeshViewTest, PartsAreFiledInTheirMaterialsLayerAndFarOnesFirstInLayersFourToSeven) {
  LocklessStackAlloc frame(0x10000, 2);
  PipelineItems items(2, frame);
  items.ClearForView(1);
  PipelineMeshView view(WithoutDevice(), items, frame, 1, &Lookup);
  TestMaterial drawn("drawn");
  TestMaterial unknown("unknown");
  MeshDrawItem item;
  item.material = &drawn;

  Drawn().layer = 2;
  Drawn().classFlags = 0;
  view.FileItem(item, 4);
  // Same layer as before; the flag alone moves the part from the main list to the depth-tested
  // one.
  Drawn().classFlags = PipelineMaterial::kDepthTestedLayer;
  view.FileItem(item, 4);
  Drawn().classFlags = 0;
  Drawn().layer = 5;
  item.transform.position = {0, 0, 30};  // ten cells ahead
  view.FileItem(item, 4);
  item.transform.position = {0, 0, 9000};
  view.FileItem(item, 4);
  item.material = &unknown;
  view.FileItem(item, 4);

  const PipelineThreadData& store = items.ThreadStore(1);
  EXPECT_EQ(store.lists[Lists::MainList(2)].Count(), 1u);
  EXPECT_EQ(store.lists[Lists::DepthTestedList(2)].Count(), 1u);
  const MeshItemSet& far = store.lists[Lists::MainList(5)];
  ASSERT_EQ(far.Count(), 2u);
  // Bits 16 to 26 hold 2047 minus the distance in cells. A distance of 30 is ten cells, so a cell
  // is 3 units and the field is 2037. 9000 units would be 3000 cells, which is held at 0. In
  // ascending order the smaller field, and so the farther part, comes first.
  EXPECT_EQ((far[0].key >> 16) & 0x7FF, 2047 - 10);
  EXPECT_EQ((far[1].key >> 16) & 0x7FF, 0) << "beyond 2047 cells";
  EXPECT_EQ(view.Refused(), 1u) << "the material the pipeline does not know";
  const auto* const copied =
      static_cast<const MeshDrawItem*>(store.lists[Lists::MainList(2)][0].record->payload);
  // `item.material` was changed to `unknown` after this part was filed. Still finding `drawn`
  // proves that the payload is a copy and not a pointer to the caller's item.
  EXPECT_EQ(copied->material, &drawn) << "the record carries a copy of the part";
  // Four parts filed; the refused one made no draw record.
  EXPECT_EQ(store.drawRecordCount, 4u);

  const std::span<uint8_t> memory = view.AllocateFrameMemory(40);
  EXPECT_EQ(memory.size(), 40u);
  // The span has exactly the 40 bytes asked for, although its start is aligned to 16.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.data()) % 16, 0u);
}

}  // namespace
}  // namespace zrn
