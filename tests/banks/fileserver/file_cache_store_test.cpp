#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "banks/fileserver/file_cache_item.h"
#include "core/memory/memory_store.h"

namespace {

class FileCacheStoreTest : public ::testing::Test {
 protected:
  FileCacheStoreTest() {
    for (int i = 0; i < 4; ++i)
      items_.push_back(new FileCacheItem(nullptr, i * 4096, 4096, pages_));
  }
  std::vector<const FileCacheItem*> EvictionOrder() const {
    std::vector<const FileCacheItem*> order;
    for (const FileCacheItem* item = store_.First(); item != nullptr; item = store_.Next(item))
      order.push_back(item);
    return order;
  }
  ~FileCacheStoreTest() override {
    for (const Ref<FileCacheItem>& item : items_) store_.Remove(item.Get());
  }

  MemoryStore pages_;
  FileCacheStore store_{100};
  std::vector<Ref<FileCacheItem>> items_;
};

TEST_F(FileCacheStoreTest, OlderFramesAreEvictedFirstAndUseMakesAnItemYoung) {
  FileCacheItem* const a = items_[0].Get();
  FileCacheItem* const b = items_[1].Get();
  FileCacheItem* const c = items_[2].Get();
  FileCacheItem* const d = items_[3].Get();
  store_.Add(a);
  store_.Add(b);
  store_.FrameStep();
  store_.Add(c);
  store_.FrameStep();
  store_.Add(d);
  store_.Touch(a);
  EXPECT_EQ(store_.ListOf(b), 2);
  EXPECT_EQ(store_.ListOf(c), 1);
  EXPECT_EQ(store_.ListOf(a), 0);
  EXPECT_EQ(EvictionOrder(), (std::vector<const FileCacheItem*>{b, c, d, a}));

  const uint64_t each = a->Charged();
  EXPECT_EQ(store_.Count(0), 2);
  EXPECT_EQ(store_.Bytes(0), 2 * each);
  EXPECT_EQ(store_.Bytes(1), 3 * each);
  EXPECT_EQ(store_.TotalBytes(), 4 * each);
  store_.Remove(c);
  EXPECT_EQ(store_.Bytes(1), 2 * each);
  EXPECT_EQ(store_.TotalCount(), 3);
  store_.FrameStep();
  store_.FrameStep();
  EXPECT_EQ(store_.Bytes(1), 0u);
  EXPECT_EQ(store_.TotalBytes(), 3 * each);
  EXPECT_EQ(EvictionOrder(), (std::vector<const FileCacheItem*>{b, d, a}));
}

}  // namespace

TEST(FileCacheItemPoolTest, RecordsDroppedOnAnyThreadGiveTheirRoomsToTheNextOnes) {
  MemoryStore pages;
  FileCacheItemPool pool;
  constexpr int kCount = 1000;
  constexpr int kRounds = 10;
  std::set<const FileCacheItem*> rooms;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Ref<FileCacheItem>> items;
    for (int i = 0; i < kCount; ++i) {
      items.push_back(new (pool) FileCacheItem(nullptr, i * 4096u, 4096, pages));
      ASSERT_EQ(items.back()->Position(), i * 4096u);
      rooms.insert(items.back().Get());
    }
    // A reader on another thread drops the last references.
    std::thread reader([held = std::move(items)]() mutable { held.clear(); });
    reader.join();
  }
  // Every round after the first lives in the rooms of the ones before.
  EXPECT_LE(rooms.size(), 2u * kCount);
  // Records made on the heap go back to the heap.
  const Ref<FileCacheItem> loose = new FileCacheItem(nullptr, 0, 4096, pages);
  EXPECT_EQ(rooms.count(loose.Get()), 0u);
}
