#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "banks/fileserver/file_cache_item.h"
#include "banks/fileserver/file_request.h"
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

// A piece whose page arrives charges more and becomes the youngest, from
// whichever list it was in: in place, exactly as taking it out and putting
// it back in would.
TEST(FileCacheStoreLoadedTest, APieceLoadedInPlaceIsAsOneTakenOutAndPutBack) {
  MemoryStore pages;
  ASSERT_TRUE(pages.Init(16 * 4096));
  struct Case {
    const char* name;
    int loaded;  // of the items below
  };
  // a is in list 2, b in list 1, c and d in list 0 (d the youngest).
  for (const Case& c : {Case{"oldest list", 0}, Case{"previous frame", 1},
                        Case{"this frame", 2}, Case{"the youngest", 3}}) {
    SCOPED_TRACE(c.name);
    FileCacheStore expected{100};
    FileCacheStore inPlace{100};
    std::vector<Ref<FileCacheItem>> items[2];
    const auto fill = [&](FileCacheStore& store, std::vector<Ref<FileCacheItem>>& made) {
      for (int i = 0; i < 4; ++i) made.push_back(new FileCacheItem(nullptr, i * 4096, 4096, pages));
      store.Add(made[0].Get());
      store.FrameStep();
      store.Add(made[1].Get());
      store.FrameStep();
      store.Add(made[2].Get());
      store.Add(made[3].Get());
    };
    fill(expected, items[0]);
    fill(inPlace, items[1]);
    FileCacheItem* const out = items[0][static_cast<size_t>(c.loaded)].Get();
    expected.Remove(out);
    out->SetPage(pages.Alloc());
    expected.Add(out);
    FileCacheItem* const loaded = items[1][static_cast<size_t>(c.loaded)].Get();
    const uint64_t before = loaded->Charged();
    loaded->SetPage(pages.Alloc());
    ASSERT_GT(loaded->Charged(), before);
    inPlace.Loaded(loaded, before);

    const auto order = [](const FileCacheStore& store) {
      std::vector<uint64_t> positions;
      for (const FileCacheItem* item = store.First(); item != nullptr; item = store.Next(item))
        positions.push_back(item->Position());
      return positions;
    };
    EXPECT_EQ(order(inPlace), order(expected));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(inPlace.Bytes(k), expected.Bytes(k)) << "lists 0 to " << k;
      EXPECT_EQ(inPlace.Count(k), expected.Count(k)) << "lists 0 to " << k;
    }
    EXPECT_EQ(inPlace.ListOf(loaded), 0);
    EXPECT_TRUE(inPlace.MayExceed(inPlace.TotalBytes() - 1));
    for (int side = 0; side < 2; ++side) {
      for (const Ref<FileCacheItem>& item : items[side])
        (side == 0 ? expected : inPlace).Remove(item.Get());
    }
  }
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

// Waiters are kept inline until more come than fit: past that they move
// to a list, and clearing either way lets go of every one, so that a
// piece's next waiters start inline again.
TEST(WaitingRequestsTest, WaitersKeepTheirOrderAcrossTheSpillAndAreReleasedWhenCleared) {
  std::vector<Ref<FileRequest>> requests;
  for (int i = 0; i < 5; ++i) requests.push_back(new FileRequest(i));
  WaitingRequests waiting;
  for (const size_t count : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{1}}) {
    for (size_t i = 0; i < count; ++i) waiting.push_back(requests[i]);
    ASSERT_EQ(waiting.size(), count);
    size_t at = 0;
    for (const Ref<FileRequest>& request : waiting) EXPECT_EQ(request.Get(), requests[at++].Get());
    EXPECT_EQ(at, count);
    for (size_t i = 0; i < requests.size(); ++i)
      EXPECT_EQ(requests[i]->RefCounter(), i < count ? 2 : 1) << count << " waiting, request " << i;
    waiting.clear();
    EXPECT_TRUE(waiting.empty());
    for (const Ref<FileRequest>& request : requests) EXPECT_EQ(request->RefCounter(), 1);
  }
}
