#include "banks/fileserver/file_cache_index.h"

#include <gtest/gtest.h>

#include <cstring>

#include "banks/fileserver/file_cache_item.h"
#include "core/memory/memory_store.h"

namespace file_cache_index_test {

constexpr uint64_t kPage = 4096;
// Pieces of one file that share a block of the index, and one beyond it.
constexpr uint64_t kSameBlock = 5 * kPage;
constexpr uint64_t kNextBlock = 40 * kPage;

class FileCacheIndexTest : public ::testing::Test {
 protected:
  FileCacheIndexTest() { pages_.Init(64 * kPage); }
  ~FileCacheIndexTest() override { index_.Clear(); }

  Ref<FileCacheItem> Loaded(uint64_t position) {
    Ref<FileCacheItem> item = new FileCacheItem(nullptr, position, kPage, pages_);
    index_.Insert(item);
    index_.SetPage(item.Get(), pages_.Alloc());
    return item;
  }
  const FileCacheItem* FoundByReader(uint64_t position) {
    PosQIStreamBuffer piece;
    FileCacheItem* touch = nullptr;
    const bool found = index_.FindLoaded(Key(position), piece, &touch);
    if (touch != nullptr) touch->Release();
    return found ? static_cast<const FileCacheItem*>(piece.buffer.Get()) : nullptr;
  }
  static FileCacheIndex::Key Key(uint64_t position) {
    return FileCacheIndex::Key{nullptr, position, kPage};
  }

  MemoryStore pages_;
  FileCacheIndex index_;
};

// The lookups remember the block found last; a block emptied and made
// again must never be answered from the one that went.
TEST_F(FileCacheIndexTest, APieceErasedAndCachedAgainIsFoundAsTheNewOne) {
  const Ref<FileCacheItem> first = Loaded(0);
  const Ref<FileCacheItem> neighbour = Loaded(kSameBlock);
  EXPECT_EQ(index_.Find(Key(0)), first.Get());
  EXPECT_EQ(FoundByReader(kSameBlock), neighbour.Get());
  EXPECT_EQ(FoundByReader(0), first.Get());

  index_.Erase(first.Get());
  index_.Erase(neighbour.Get());
  EXPECT_EQ(index_.Find(Key(0)), nullptr);
  EXPECT_EQ(FoundByReader(0), nullptr);

  const Ref<FileCacheItem> again = Loaded(0);
  EXPECT_EQ(index_.Find(Key(0)), again.Get());
  EXPECT_EQ(FoundByReader(0), again.Get());
  EXPECT_EQ(index_.Find(Key(kSameBlock)), nullptr);
  EXPECT_EQ(FoundByReader(kSameBlock), nullptr);
}

TEST_F(FileCacheIndexTest, LookupsMovingBetweenBlocksFindEachBlocksPieces) {
  const Ref<FileCacheItem> here = Loaded(kSameBlock);
  const Ref<FileCacheItem> there = Loaded(kNextBlock);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(index_.Find(Key(kSameBlock)), here.Get());
    EXPECT_EQ(index_.Find(Key(kNextBlock)), there.Get());
    EXPECT_EQ(FoundByReader(kSameBlock), here.Get());
    EXPECT_EQ(FoundByReader(kNextBlock), there.Get());
  }
  // Another size at the same place is another piece.
  EXPECT_EQ(index_.Find(FileCacheIndex::Key{nullptr, kSameBlock, 100}), nullptr);
  index_.Erase(there.Get());
  EXPECT_EQ(FoundByReader(kNextBlock), nullptr);
  EXPECT_EQ(FoundByReader(kSameBlock), here.Get());
}

// Pieces erased in a batch give their pages back together when it ends;
// one a reader still holds keeps its page, and its bytes, until the reader
// lets go.
TEST_F(FileCacheIndexTest, ErasedPiecesGiveBackTheirPagesUnlessAReaderStillHoldsThem) {
  PosQIStreamBuffer held;
  {
    const FileCacheIndex::Batch batch(index_);
    Ref<FileCacheItem> read = Loaded(0);
    Ref<FileCacheItem> dropped = Loaded(kSameBlock);
    Ref<FileCacheItem> elsewhere = Loaded(2 * kPage);  // the batch stays in one block
    std::memset(pages_.Address(read->Page()), 9, kPage);
    FileCacheItem* touch = nullptr;
    ASSERT_TRUE(index_.FindLoaded(Key(0), held, &touch));
    if (touch != nullptr) touch->Release();
    for (Ref<FileCacheItem>* item : {&read, &dropped, &elsewhere}) index_.Erase(item->Get());
    for (Ref<FileCacheItem>* item : {&read, &dropped, &elsewhere}) item->Free();
    // Let go of when the batch ends.
    EXPECT_EQ(pages_.PagesInUse(), 3);
  }
  EXPECT_EQ(pages_.PagesInUse(), 1);
  EXPECT_EQ(held.Data()[kPage - 1], 9);
  held = PosQIStreamBuffer();
  EXPECT_EQ(pages_.PagesInUse(), 0);
}

}  // namespace file_cache_index_test
