/*
 * Checks how RenderList takes items from its arena of fixed-size blocks and how it files them by
 * pass. An allocation moves one shared counter on by the requested size plus 112, and the counter
 * value picks the block and the offset inside it. The tests therefore predict addresses from
 * counter values and compare them as integers. Reset sets the counter back and empties the passes
 * while the blocks stay, which is how a test can start at a chosen counter value.
 */
#include "src/base_world/render_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace zrn {
namespace render_list_test {

// Integers can be compared and offset across separate blocks, where relational comparison of the
// raw pointers has no specified result.
uintptr_t Address(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

// An arena of 4096-byte blocks with two blocks made and the counter at
// `at`, as a frame that reached that far leaves it.
void PrepareTwoBlocks(RenderList& list, uint32_t at) {
  while (list.Arena().BlockCount() < 2) list.AllocItem(100);
  // Each item of 100 moves the counter by 212, so nineteen end at 4028 and the twentieth crosses
  // 4096 and brings in block 1. A failed ASSERT leaves this helper alone; the calling test goes
  // on.
  ASSERT_EQ(list.Arena().BlockCount(), 2u);
  list.Reset();
  // An item of size s costs s + 112, so this lands exactly on `at`: 3888 + 112 = 4000. `at` must
  // be at least 112, or the unsigned subtraction wraps.
  list.AllocItem(at - 112);
  ASSERT_EQ(list.Arena().Counter(), at);
}

TEST(RenderItemArenaTest, ARangeCrossingABlockIsSkippedAndTheNextBlockServesTheItem) {
  RenderList list(1, 4096);
  PrepareTwoBlocks(list, 4000);
  void* const item = list.AllocItem(40);
  // 4000 + 152 crosses; the second addition starts at 4152, 56 into block
  // 1, aligned up to 64.
  EXPECT_EQ(Address(item), Address(list.Arena().Block(1)) + 64);
  // The counter pays for both ranges, the skipped one up to 4152 and the served one up to 4304.
  // The tail of block 0 stays unused until the next Reset.
  EXPECT_EQ(list.Arena().Counter(), 4152u + 152u);
  EXPECT_EQ(list.Arena().BlockCount(), 2u) << "no block is added for it";
}

TEST(RenderItemArenaTest, AMissingBlockIsAddedForTheRangeThatReachedIt) {
  RenderList list(1, 4096);
  void* const first = list.AllocItem(0);
  EXPECT_EQ(list.Arena().BlockCount(), 1u);
  EXPECT_EQ(Address(first), Address(list.Arena().Block(0))) << "a 16-aligned block base";
  EXPECT_EQ(list.Arena().Counter(), 112u);
  // 112 is a multiple of 16, so the second item needs no alignment gap.
  EXPECT_EQ(Address(list.AllocItem(0)), Address(list.Arena().Block(0)) + 112);
}

TEST(RenderItemArenaTest, ACounterThatRanPastSeveralMissingBlocksStillEnds) {
  // Ranges of almost a block cross most boundaries; each one that fits
  // beyond the last block must find its block.
  RenderList list(1, 4096);
  // A range is 3800 + 112 = 3912 bytes, so it fits only when it starts within the first 184 bytes
  // of a block. Two of them can't share a block, hence at least 20 blocks for 20 items.
  for (int n = 0; n < 20; ++n) {
    auto* const item = static_cast<std::byte*>(list.AllocItem(3800));
    std::memset(item, n, 3800 + 96);
  }
  EXPECT_GE(list.Arena().BlockCount(), 20u);
}

TEST(RenderItemArenaTest, ItemsAreAlignedAndStartWithAZeroValue) {
  RenderList list(1, 4096);
  for (uint32_t size : {0u, 1u, 7u, 40u, 333u}) {
    auto* const item = static_cast<RenderItem*>(list.AllocItem(size));
    EXPECT_EQ(Address(item) % 16, 0u) << size;
    EXPECT_EQ(item->value, 0u) << size;
    // The whole requested room lies inside one block.
    const uint64_t block = (list.Arena().Counter() - 1) / 4096;
    // With one thread the counter is the end of the range just served. Subtracting 1 before the
    // division keeps a range that ends exactly on a boundary in its own block: 4096 gives block 0,
    // not 1.
    EXPECT_LE(Address(item) + size + 96, Address(list.Arena().Block(block)) + 4096) << size;
  }
}

TEST(RenderItemArenaTest, ARequestLargerThanABlockGetsABlockOfItsOwn) {
  RenderList list(1, 4096);
  auto* const big = static_cast<std::byte*>(list.AllocItem(10000));
  ASSERT_NE(big, nullptr);
  // Fills the item's 96 bytes and all 10000 behind them, so a block that is too short shows up
  // under a memory checker.
  std::memset(big, 0xAB, 10000 + 96);
  EXPECT_EQ(list.Arena().Counter(), 0u) << "the counter is not advanced for it";
  void* const next = list.AllocItem(8);
  EXPECT_EQ(Address(next), Address(list.Arena().Block(0))) << "the blocks are served as before";
  list.Reset();
}

TEST(RenderItemArenaTest, ThreadsAllocatingAtOnceGetDisjointItems) {
  RenderList list(1, 4096);
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  // The outer vector has its full size before a thread starts, so it never reallocates while they
  // run. Each thread appends to its own inner vector and needs no lock.
  std::vector<std::vector<std::pair<uintptr_t, uint32_t>>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while earlier threads are still
    // running.
    threads.emplace_back([&list, &taken, t] {
      for (int n = 0; n < kPerThread; ++n) {
        const uint32_t size = static_cast<uint32_t>((n * 37 + t * 11) % 200);
        auto* const item = static_cast<std::byte*>(list.AllocItem(size));
        // Writing the whole item shows an overlap to the sanitizers too.
        std::memset(item, t, size + 96);
        taken[static_cast<size_t>(t)].emplace_back(Address(item), size + 96);
      }
    });
  }
  // Joining comes before `taken` is read, and a thread still joinable at destruction would end the
  // program.
  for (std::thread& thread : threads) thread.join();
  std::vector<std::pair<uintptr_t, uint32_t>> all;
  for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  // After sorting by address, comparing neighbours is enough: if each item ends at or before the
  // next one starts, no two overlap. Touching ends are allowed.
  for (size_t n = 1; n < all.size(); ++n)
    ASSERT_LE(all[n - 1].first + all[n - 1].second, all[n].first) << "items " << n - 1 << ", " << n;
}

TEST(RenderListTest, AddItemPlacesTheItemAndItsExtraRecords) {
  RenderList list(2, 4096);
  Matrix4 transform = kIdentityMatrix4;
  transform.position = {1, 2, 3};
  const int material = 0;
  // The pointer leads to an int, not a Material, so this works only as long as AddItem does no
  // more than test it for null.
  const RenderMaterialBinding binding{reinterpret_cast<const Material*>(&material), 0x5C};

  RenderItem* const withExtra = list.AddItem(1, transform, &binding, 77, 2);
  EXPECT_EQ(withExtra->extra, reinterpret_cast<std::byte*>(withExtra) + 96);
  // The records are filled before the item's fields are checked, so records overlapping the item
  // would spoil the checks below.
  std::memset(withExtra->extra, 0xCD, 2 * RenderItem::kExtraRecordSize);
  // 48 bytes are twelve floats, nine of orientation and three of position.
  EXPECT_EQ(std::memcmp(withExtra->transform, &transform, 48), 0);
  EXPECT_EQ(withExtra->value, 77u);
  EXPECT_EQ(withExtra->binding, &binding);
  EXPECT_EQ(withExtra->state[RenderItem::kSortByte], 0x5C) << "the material's sort byte";
  // Or-ing the words gives 0 only when each of them is 0.
  EXPECT_EQ(withExtra->bookkeeping[0] | withExtra->bookkeeping[1] | withExtra->reserved, 0u);

  const RenderMaterialBinding noMaterial{nullptr, 0x5C};
  RenderItem* const plain = list.AddItem(1, transform, &noMaterial, 3, 0);
  EXPECT_EQ(plain->extra, nullptr);
  EXPECT_EQ(plain->state[RenderItem::kSortByte], 0) << "no material, no sort byte";
  EXPECT_GE(Address(plain), Address(withExtra) + 96 + 96) << "the records are not handed out again";

  EXPECT_EQ(list.Pass(1).items, (std::vector<RenderItem*>{withExtra, plain}));
  EXPECT_EQ(list.Pass(1).last, plain);
  EXPECT_TRUE(list.Pass(0).items.empty());
  // From here `withExtra` and `plain` point at room that may be handed out again, so a pass must
  // not keep them, not even as `last`.
  list.Reset();
  EXPECT_TRUE(list.Pass(1).items.empty());
  EXPECT_EQ(list.Pass(1).last, nullptr);
}

TEST(RenderListTest, SmallItemsStartWithTheirHeaderAndStayInsideTheirRange) {
  RenderList list(1, 4096);
  std::vector<std::pair<uintptr_t, uint32_t>> taken;
  // Odd room sizes would put the next item over this one's end.
  for (uint32_t extra : {0u, 3u, 28u, 1u, 100u}) {
    SmallRenderItem* const item = list.AllocSmallItem(extra);
    EXPECT_EQ(Address(item) % 8, 0u);
    EXPECT_EQ(item->words[0] | item->words[1], 0u);
    EXPECT_TRUE(std::all_of(std::begin(item->cleared), std::end(item->cleared),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(item->capacity, 1024u);
    EXPECT_EQ(item->pointer, nullptr);
    // Writes the payload and the extra room to their last byte but leaves the header alone. An
    // item of extra 3 covers 99 bytes, so the next 8-aligned start is 104 or later.
    std::memset(item->payload, 0xEE, sizeof(item->payload) + extra);
    taken.emplace_back(Address(item), 96 + extra);
  }
  // No sort is needed: the five items take little more than 600 bytes, stay in the first block and
  // come out in rising address order.
  for (size_t n = 1; n < taken.size(); ++n)
    EXPECT_LE(taken[n - 1].first + taken[n - 1].second, taken[n].first) << n;
}

}  // namespace render_list_test
}  // namespace zrn
