#include "core/memory/memory_store.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/virtual_memory.h"

namespace {

TEST(MemoryStore, HandsOutCommittedPagesUntilFull) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(4 * MemoryStore::kPageSize + 100));  // the rest of a page is not used
  EXPECT_EQ(store.PageCount(), 4);
  for (int expected = 0; expected < 4; ++expected) {
    const int index = store.Alloc();
    EXPECT_EQ(index, expected);
    std::memset(store.Address(index), expected + 1, MemoryStore::kPageSize);
  }
  EXPECT_EQ(static_cast<char*>(store.Address(3)) - static_cast<char*>(store.Address(0)),
            static_cast<std::ptrdiff_t>(3 * MemoryStore::kPageSize));

  // A full store changes nothing.
  EXPECT_EQ(store.Alloc(), -1);
  EXPECT_EQ(store.PagesInUse(), 4);
  EXPECT_EQ(store.HighWaterIndex(), 4);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(2))[0], 3);
}

TEST(MemoryStore, FreedIndicesComeBackAndTheLastOneLowersTheHighWaterMark) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(8 * MemoryStore::kPageSize));
  for (int i = 0; i < 4; ++i) store.Alloc();

  store.Free(3);  // the last one handed out
  EXPECT_EQ(store.HighWaterIndex(), 3);
  EXPECT_EQ(store.PagesInUse(), 3);

  store.Free(1);  // one below: kept for reuse, the mark stays
  EXPECT_EQ(store.HighWaterIndex(), 3);
  EXPECT_EQ(store.Alloc(), 1);
  EXPECT_EQ(store.Alloc(), 3);
  EXPECT_EQ(store.HighWaterIndex(), 4);
}

TEST(MemoryStore, AFreedPageIsKeptForReuseUntilTheKeptPagesAreReleased) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(2 * MemoryStore::kPageSize));
  const int index = store.Alloc();
  std::memset(store.Address(index), 7, MemoryStore::kPageSize);
  store.AddRef(index);
  store.Free(index);
  EXPECT_EQ(store.PagesInUse(), 1);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 7);
  store.Free(index);
  EXPECT_EQ(store.PagesInUse(), 0);
  EXPECT_EQ(store.KeptFreePages(), 1);
  // Handed out again without a new commit: it holds what it held.
  EXPECT_EQ(store.Alloc(), index);
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 7);

  store.Free(index);
  store.ReleaseFreePages();
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(platform::ResidentPages(store.Address(index), MemoryStore::kPageSize), 0u);
  // Committed again, it reads as fresh memory.
  EXPECT_EQ(store.Alloc(), index);
  EXPECT_EQ(static_cast<unsigned char*>(store.Address(index))[100], 0);
}

TEST(MemoryStore, FreePagesBeyondTheKeptOnesAreDecommittedAtOnce) {
  constexpr int kPages = MemoryStore::kKeptFreePages + 2;
  MemoryStore store;
  ASSERT_TRUE(store.Init(kPages * MemoryStore::kPageSize));
  for (int i = 0; i < kPages; ++i) {
    ASSERT_EQ(store.Alloc(), i);
    static_cast<unsigned char*>(store.Address(i))[0] = 1;
  }
  for (int i = 0; i < kPages; ++i) store.Free(i);
  EXPECT_EQ(store.KeptFreePages(), MemoryStore::kKeptFreePages);
  EXPECT_EQ(platform::ResidentPages(store.Address(kPages - 1), MemoryStore::kPageSize), 0u);
  EXPECT_EQ(platform::ResidentPages(store.Address(kPages - 2), MemoryStore::kPageSize), 0u);
  store.ReleaseFreePages();
  EXPECT_EQ(store.KeptFreePages(), 0);
  EXPECT_EQ(platform::ResidentPages(store.Address(0), MemoryStore::kPageSize), 0u);
}

TEST(MemoryStore, RefusesIndicesItDidNotHandOut) {
  MemoryStore store;
  ASSERT_TRUE(store.Init(2 * MemoryStore::kPageSize));
  store.Free(0);
  store.Free(-1);
  store.AddRef(5);
  EXPECT_EQ(store.PagesInUse(), 0);
  EXPECT_EQ(store.Alloc(), 0);
}

TEST(MemoryStore, AStoreSmallerThanAPageHasNoPages) {
  MemoryStore store;
  EXPECT_FALSE(store.Init(100));
  EXPECT_EQ(store.Alloc(), -1);
}

}  // namespace
