#include "banks/fileserver/file_cache_index.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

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

// Changes remember the block and shard used last: pieces on either side
// of block edges, changed in and out of batches in an order that moves
// between blocks, are each found where they are and nowhere else.
TEST_F(FileCacheIndexTest, PiecesAtBlockEdgesAreFoundAfterChangesMovingBetweenBlocks) {
  const uint64_t kEdges[] = {0, 31 * kPage, 32 * kPage, 33 * kPage, 63 * kPage, 64 * kPage};
  std::vector<Ref<FileCacheItem>> items;
  for (const uint64_t position : kEdges) items.push_back(Loaded(position));
  const auto expectFound = [&](const std::vector<bool>& present) {
    for (size_t i = 0; i < items.size(); ++i) {
      const FileCacheItem* const expected = present[i] ? items[i].Get() : nullptr;
      EXPECT_EQ(index_.Find(Key(kEdges[i])), expected) << kEdges[i] / kPage;
      EXPECT_EQ(FoundByReader(kEdges[i]), expected) << kEdges[i] / kPage;
    }
  };
  expectFound({true, true, true, true, true, true});
  {
    // Erasing the last piece of a block drops the block the batch found
    // last; the next change is in a block of another shard.
    const FileCacheIndex::Batch batch(index_);
    index_.Erase(items[2].Get());
    index_.Erase(items[3].Get());
    index_.Erase(items[5].Get());
    index_.Erase(items[0].Get());
  }
  expectFound({false, true, false, false, true, false});
  {
    const FileCacheIndex::Batch batch(index_);
    for (const size_t i : {size_t{3}, size_t{0}, size_t{5}}) {
      index_.Insert(items[i]);
      EXPECT_EQ(index_.Find(Key(kEdges[i])), items[i].Get());
    }
  }
  expectFound({true, true, false, true, true, true});
  index_.Erase(items[1].Get());
  index_.Erase(items[4].Get());
  expectFound({true, false, false, true, false, true});
}

// Readers on other threads look up pieces while the owner changes their
// shard in batches that hold its lock: each reader waits for the batch,
// and finds every piece either whole and loaded or not at all.
TEST_F(FileCacheIndexTest, ReadersOnOtherThreadsWaitForABatchHoldingTheShard) {
  constexpr int kReaders = 3;
  constexpr int kRounds = 200;
  constexpr uint64_t kPieces = 4;  // in one block, so one shard
  std::atomic<bool> done{false};
  std::atomic<int> found{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire)) {
        for (uint64_t piece = 0; piece < kPieces; ++piece) {
          PosQIStreamBuffer buffer;
          FileCacheItem* touch = nullptr;
          if (!index_.FindLoaded(Key(piece * kPage), buffer, &touch)) continue;
          if (touch != nullptr) touch->Release();
          EXPECT_EQ(buffer.start, piece * kPage);
          EXPECT_EQ(buffer.length, kPage);
          EXPECT_NE(buffer.Data(), nullptr);
          found.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Ref<FileCacheItem>> items;
    {
      const FileCacheIndex::Batch batch(index_);
      for (uint64_t piece = 0; piece < kPieces; ++piece) items.push_back(Loaded(piece * kPage));
      // A lookup on the batch's own thread enters the shard it holds.
      EXPECT_EQ(FoundByReader(0), items[0].Get());
    }
    const FileCacheIndex::Batch batch(index_);
    for (const Ref<FileCacheItem>& item : items) index_.Erase(item.Get());
  }
  // Every reader gets a last look at pieces that stay.
  std::vector<Ref<FileCacheItem>> kept;
  for (uint64_t piece = 0; piece < kPieces; ++piece) kept.push_back(Loaded(piece * kPage));
  const int before = found.load(std::memory_order_relaxed);
  while (found.load(std::memory_order_relaxed) < before + kReaders * static_cast<int>(kPieces))
    std::this_thread::yield();
  done.store(true, std::memory_order_release);
  for (std::thread& reader : readers) reader.join();
}

// The byte a test file holds at a position.
char PatternAt(uint64_t position) {
  return static_cast<char>(position * 7 + 3);
}

class FileCacheCopyLoadedTest : public FileCacheIndexTest {
 protected:
  // A piece of the test file, its page filled with the file's bytes before
  // readers can see it.
  Ref<FileCacheItem> Filled(uint64_t position, uint64_t size = kPage) {
    Ref<FileCacheItem> item = new FileCacheItem(nullptr, position, size, pages_);
    const int page = pages_.Alloc();
    char* const bytes = static_cast<char*>(pages_.Address(page));
    for (uint64_t i = 0; i < size; ++i) bytes[i] = PatternAt(position + i);
    index_.Insert(item);
    index_.SetPage(item.Get(), page);
    return item;
  }
  // Whether the reader's lookup of the page queued its mark.
  bool MarkQueuedBefore(uint64_t position) {
    PosQIStreamBuffer piece;
    FileCacheItem* touch = nullptr;
    EXPECT_TRUE(index_.FindLoaded(Key(position), piece, &touch));
    if (touch == nullptr) return true;
    touch->Release();
    return false;
  }
  FileCacheTouches touches_;
};

// Pages 0, 1 and 3 of a file of four pages and 100 bytes are loaded, page
// 2 is not; the last page is 100 bytes long.
TEST_F(FileCacheCopyLoadedTest, RunsAreCopiedWhereAllTheirPagesAreLoaded) {
  constexpr uint64_t kFileSize = 4 * kPage + 100;
  const Ref<FileCacheItem> kept[] = {Filled(0), Filled(kPage), Filled(3 * kPage),
                                     Filled(4 * kPage, 100)};
  const struct {
    uint64_t position;
    uint32_t size;
    bool copied;
  } cases[] = {
      {10, 7, true},               // inside a page
      {kPage - 3, 7, true},        // across two loaded pages
      {2 * kPage + 5, 7, false},   // a page not loaded
      {2 * kPage - 3, 7, false},   // across into it
      {3 * kPage - 2, 4, false},   // across out of it
      {kPage + 1, 4000, true},     // most of a page
      {4 * kPage + 93, 7, true},   // the short last page's end
      {4 * kPage + 94, 7, false},  // past the file's end
      {kFileSize, 1, false},       // at it
      {UINT64_MAX - 2, 7, false},  // where the end would wrap
  };
  std::vector<LoadedBytesWanted> runs;
  std::vector<std::string> rooms;
  rooms.reserve(std::size(cases));
  for (const auto& c : cases) {
    rooms.emplace_back(c.size, '?');
    runs.push_back(LoadedBytesWanted{c.position, c.size, rooms.back().data(), true});
  }
  int expected = 0;
  for (const auto& c : cases) expected += c.copied ? 1 : 0;
  EXPECT_EQ(index_.CopyLoaded(nullptr, kFileSize, runs, {}, touches_), expected);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].position);
    EXPECT_EQ(runs[i].copied, cases[i].copied);
    if (!cases[i].copied) continue;
    for (uint32_t k = 0; k < cases[i].size; ++k)
      ASSERT_EQ(rooms[i][k], PatternAt(cases[i].position + k)) << k;
  }
  // The pages read are marked as a reader finding them marks them.
  EXPECT_TRUE(MarkQueuedBefore(0));
  EXPECT_TRUE(MarkQueuedBefore(kPage));
  // A file of another size has another last piece there.
  LoadedBytesWanted last{4 * kPage, 10, rooms[0].data(), true};
  EXPECT_EQ(index_.CopyLoaded(nullptr, 5 * kPage, std::span(&last, 1), {}, touches_), 0);
  EXPECT_FALSE(last.copied);
  // Runs of a range of the file: moved by the window's offset, cut at its
  // limit.
  LoadedBytesWanted inRange[] = {{2, 7, rooms[0].data(), false}, {95, 7, rooms[1].data(), true}};
  EXPECT_EQ(index_.CopyLoaded(nullptr, kFileSize, inRange, {kPage - 5, 100}, touches_), 1);
  EXPECT_TRUE(inRange[0].copied);
  EXPECT_EQ(rooms[0].substr(0, 7),
            std::string({PatternAt(kPage - 3), PatternAt(kPage - 2), PatternAt(kPage - 1),
                         PatternAt(kPage), PatternAt(kPage + 1), PatternAt(kPage + 2),
                         PatternAt(kPage + 3)}));
  EXPECT_FALSE(inRange[1].copied);
}

// Readers on other threads copy a run across two pages of a block while
// the owner loads and erases those pages in batches: each copy is either
// the file's bytes or not made.
TEST_F(FileCacheCopyLoadedTest, CopiesOnOtherThreadsSeeWholeLoadedPagesOrNone) {
  constexpr int kReaders = 3;
  constexpr int kRounds = 200;
  std::atomic<bool> done{false};
  std::atomic<int> copies{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      char room[64];
      while (!done.load(std::memory_order_acquire)) {
        LoadedBytesWanted runs[] = {{kPage - 32, 64, room, false}};
        index_.CopyLoaded(nullptr, 4 * kPage, runs, {}, touches_);
        if (!runs[0].copied) continue;
        for (uint64_t k = 0; k < 64; ++k) ASSERT_EQ(room[k], PatternAt(kPage - 32 + k));
        copies.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Ref<FileCacheItem>> items;
    {
      const FileCacheIndex::Batch batch(index_);
      items.push_back(Filled(0));
      items.push_back(Filled(kPage));
    }
    {
      const FileCacheIndex::Batch batch(index_);
      for (const Ref<FileCacheItem>& item : items) index_.Erase(item.Get());
    }
    // The readers' marks hold their pages until applied, as the owner
    // applies them.
    FileCacheStore store;
    touches_.Apply(store);
  }
  const Ref<FileCacheItem> kept[] = {Filled(0), Filled(kPage)};
  const int before = copies.load(std::memory_order_relaxed);
  while (copies.load(std::memory_order_relaxed) < before + kReaders) std::this_thread::yield();
  done.store(true, std::memory_order_release);
  for (std::thread& reader : readers) reader.join();
}

// Runs of one call lying in different blocks: a reader copies each run
// before it leaves the lock of the block's shard, so a page erased and
// written over once the reader has moved on is never what it copies.
TEST_F(FileCacheCopyLoadedTest, ACopyIsMadeBeforeTheReaderLeavesItsPagesShard) {
  constexpr uint64_t kFileSize = 4 * FileCacheIndex::kBlockPieces * kPage;
  constexpr int kRounds = 200;
  // The last page of a block and the first of each later one.
  const uint64_t pages[] = {
      (FileCacheIndex::kBlockPieces - 1) * kPage, FileCacheIndex::kBlockPieces * kPage,
      2 * FileCacheIndex::kBlockPieces * kPage, 3 * FileCacheIndex::kBlockPieces * kPage};
  std::atomic<bool> done{false};
  std::atomic<int> copies{0};
  std::thread reader([&] {
    char rooms[std::size(pages)][8];
    while (!done.load(std::memory_order_acquire)) {
      LoadedBytesWanted runs[std::size(pages)];
      for (size_t i = 0; i < std::size(pages); ++i) runs[i] = {pages[i] + 16, 8, rooms[i], false};
      index_.CopyLoaded(nullptr, kFileSize, runs, {}, touches_);
      for (size_t i = 0; i < std::size(pages); ++i) {
        if (!runs[i].copied) continue;
        for (uint64_t k = 0; k < 8; ++k) ASSERT_EQ(rooms[i][k], PatternAt(pages[i] + 16 + k));
        copies.fetch_add(1, std::memory_order_relaxed);
      }
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Ref<FileCacheItem>> items;
    std::vector<int> used;
    {
      const FileCacheIndex::Batch batch(index_);
      for (const uint64_t page : pages) {
        Ref<FileCacheItem> item = new FileCacheItem(nullptr, page, kPage, pages_);
        const int at = pages_.Alloc();
        char* const bytes = static_cast<char*>(pages_.Address(at));
        for (uint64_t i = 0; i < kPage; ++i) bytes[i] = PatternAt(page + i);
        index_.Insert(item);
        index_.SetPage(item.Get(), at);
        items.push_back(std::move(item));
        used.push_back(at);
      }
    }
    {
      const FileCacheIndex::Batch batch(index_);
      for (const Ref<FileCacheItem>& item : items) index_.Erase(item.Get());
    }
    // Out of the index, the pages are the owner's to fill again.
    for (const int at : used) std::memset(pages_.Address(at), 0x5A, kPage);
    FileCacheStore store;
    touches_.Apply(store);
  }
  done.store(true, std::memory_order_release);
  reader.join();
}

}  // namespace file_cache_index_test
