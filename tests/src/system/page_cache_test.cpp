// Physical files read through the page pool: the bytes of reads across page
// boundaries, read-ahead, the order pages are taken back in, waiting for a
// pinned pool, I/O errors, and many threads reading at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/thread.h"
#include "src/system/file_system_posix.h"
#include "src/system/phys_file.h"
#include "src/system/page_cache.h"
#include "tests/src/system/support/engine_files.h"

namespace zrn {
namespace {

constexpr uint32_t kPage = kCachePageSize;

// Bytes that differ at every position within a page and between pages.
std::string Pattern(size_t size, uint32_t seed = 0) {
  std::string bytes(size, '\0');
  uint32_t state = 2166136261u ^ seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 16777619u + static_cast<uint32_t>(i);
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

struct PageRead {
  std::string file;
  uint32_t offset;
  uint32_t size;
  bool operator==(const PageRead&) const = default;
};

// Records every page read; can fail one offset and hold the reads of one file.
class RecordingObserver final : public PageReadObserver {
 public:
  int32_t BeforePageRead(std::string_view diskPath, uint32_t offset, uint32_t size) override {
    const std::string name = std::filesystem::path(diskPath).filename().string();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reads_.push_back({name, offset, size});
      if (name == failFile_ && offset == failOffset_) return failCode_;
    }
    if (const auto held = holds_.find(name); held != holds_.end()) {
      held->second->entered.Set();
      held->second->release.Wait();
    }
    return 0;
  }

  std::vector<PageRead> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(reads_, {});
  }
  void Fail(const std::string& file, uint32_t offset, int32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    failFile_ = file;
    failOffset_ = offset;
    failCode_ = code;
  }

  struct Hold {
    platform::Event entered{platform::EventReset::Manual};
    platform::Event release{platform::EventReset::Manual};
  };
  // Set up before any reader runs.
  Hold& HoldReadsOf(const std::string& file) {
    return *holds_.emplace(file, std::make_unique<Hold>()).first->second;
  }

 private:
  std::mutex mutex_;
  std::vector<PageRead> reads_;
  std::string failFile_;
  uint32_t failOffset_ = 0;
  int32_t failCode_ = 0;
  std::map<std::string, std::unique_ptr<Hold>> holds_;
};

class PageCacheTest : public ::testing::Test {
 protected:
  explicit PageCacheTest(uint32_t pages = 16) : fileSystem_(false, pages) {
    fileSystem_.SetPageReadObserver(&observer_);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    return temp_.Write(name, bytes).string();
  }
  VFile* Open(const std::string& name, int mode = kFileOpenRead | kFileOpenNoReadAhead) {
    return fileSystem_.OpenPhysicalFile(temp_.File(name).string().c_str(), mode);
  }
  std::string ReadAt(VFile& file, uint32_t offset, uint32_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.ReadAt(bytes.data(), offset, size));
    return bytes;
  }

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_;
  RecordingObserver observer_;
};

TEST_F(PageCacheTest, ReadsDeliverTheFileBytesAcrossPageBoundaries) {
  const std::string bytes = Pattern(200000);
  Write("big.bin", bytes);
  Write("small.bin", bytes.substr(0, 100));
  struct Case {
    const char* file;
    uint32_t offset;
    uint32_t size;
    size_t expected;
  };
  const Case cases[] = {
      {"small.bin", 0, 1000, 100},       // a read past the end stops there
      {"small.bin", 100, 10, 0},         // from the end nothing
      {"big.bin", 30000, 40000, 40000},  // three pages
      {"big.bin", kPage - 1, 2, 2},      // one byte each side of a boundary
      {"big.bin", 0, 200000, 200000},    // the whole file, last page short
      {"big.bin", 199990, 100, 10},     {"big.bin", 250000, 10, 0},
  };
  for (const Case& c : cases) {
    VFile* const file = Open(c.file);
    ASSERT_NE(file, nullptr);
    const std::string& source = c.file == std::string("small.bin") ? bytes.substr(0, 100) : bytes;
    EXPECT_EQ(ReadAt(*file, c.offset, c.size),
              source.substr(std::min<size_t>(c.offset, source.size()), c.expected))
        << c.file << " at " << c.offset;
    file->Close();
  }
  // Read moves the position; the bytes are the same as ReadAt's.
  VFile* const file = Open("big.bin");
  std::string first(70000, '\0');
  EXPECT_EQ(file->Read(first.data(), 70000), 70000u);
  EXPECT_EQ(file->GetPos(), 70000u);
  std::string rest(200000, '\0');
  rest.resize(file->Read(rest.data(), 200000));
  EXPECT_EQ(first + rest, bytes);
  EXPECT_TRUE(file->IsEOF());
  file->Close();
}

TEST_F(PageCacheTest, AReadRunningToAPageEndReadsFourPagesAhead) {
  Write("big.bin", Pattern(200000));
  VFile* const file = Open("big.bin");
  observer_.Take();
  ASSERT_EQ(ReadAt(*file, 30000, 40000).size(), 40000u);
  // The first page, four ahead of it, then the one page the second page's
  // read-ahead does not have yet.
  const std::vector<PageRead> expected = {
      {"big.bin", 0, kPage},         {"big.bin", kPage, kPage},     {"big.bin", 2 * kPage, kPage},
      {"big.bin", 3 * kPage, kPage}, {"big.bin", 4 * kPage, kPage}, {"big.bin", 5 * kPage, kPage},
  };
  EXPECT_EQ(observer_.Take(), expected);
  // Only the short last page is still to come from the disk.
  EXPECT_EQ(ReadAt(*file, 0, 200000).size(), 200000u);
  EXPECT_EQ(observer_.Take(), (std::vector<PageRead>{{"big.bin", 6 * kPage, 200000 - 6 * kPage}}));
  file->Close();

  // A read that stays inside its page asks for nothing more.
  VFile* const again = Open("big.bin");
  ReadAt(*again, 10, 100);
  EXPECT_EQ(observer_.Take(), (std::vector<PageRead>{{"big.bin", 0, kPage}}));
  again->Close();
}

TEST_F(PageCacheTest, OpeningForReadReadsTheFirstPageUnlessAskedNotTo) {
  Write("big.bin", Pattern(100000));
  struct Case {
    int mode;
    std::vector<PageRead> reads;
  };
  const Case cases[] = {
      {kFileOpenRead, {{"big.bin", 0, kPage}}},
      {kFileOpenRead | kFileOpenNoReadAhead, {}},
  };
  for (const Case& c : cases) {
    VFile* const file = Open("big.bin", c.mode);
    EXPECT_EQ(observer_.Take(), c.reads) << c.mode;
    file->Close();
  }
  EXPECT_EQ(fileSystem_.GetCacheSize(), 16u * kPage);
}

class SmallPoolTest : public PageCacheTest {
 protected:
  SmallPoolTest() : PageCacheTest(4) {}
};

TEST_F(SmallPoolTest, PagesAreTakenBackInTheOrderTheyWereAcquired) {
  const std::string a = Pattern(4 * kPage, 1);
  const std::string b = Pattern(kPage, 2);
  Write("a.bin", a);
  Write("b.bin", b);
  VFile* const fileA = Open("a.bin");
  VFile* const fileB = Open("b.bin");
  for (uint32_t page = 0; page < 4; ++page) ReadAt(*fileA, page * kPage, 10);
  observer_.Take();

  const auto readsFor = [&](VFile& file, uint32_t offset) {
    ReadAt(file, offset, 10);
    std::vector<std::string> where;
    for (const PageRead& read : observer_.Take())
      where.push_back(read.file + "@" + std::to_string(read.offset / kPage));
    return where;
  };
  using Reads = std::vector<std::string>;
  EXPECT_EQ(readsFor(*fileB, 0), Reads{"b.bin@0"});      // takes a's page 0
  EXPECT_EQ(readsFor(*fileA, kPage), Reads{});           // page 1 stayed
  EXPECT_EQ(readsFor(*fileA, 0), Reads{"a.bin@0"});      // takes page 1
  EXPECT_EQ(readsFor(*fileA, kPage), Reads{"a.bin@1"});  // takes page 2
  EXPECT_EQ(readsFor(*fileA, 3 * kPage), Reads{});       // page 3 stayed
  EXPECT_EQ(ReadAt(*fileA, 0, 4 * kPage), a);
  EXPECT_EQ(ReadAt(*fileB, 0, kPage), b);
  fileA->Close();
  fileB->Close();
}

TEST_F(SmallPoolTest, ClosingAFileGivesItsPagesBack) {
  Write("a.bin", Pattern(3 * kPage));
  VFile* const file = Open("a.bin");
  ReadAt(*file, 0, 3 * kPage);
  file->Close();
  std::lock_guard<std::mutex> lock(fileSystem_.Pages().Lock());
  EXPECT_EQ(fileSystem_.Pages().FreePages(), 4u);
}

// A page given back is the next one handed out, so a process that reads a
// little at a time keeps reusing the memory it already touched.
TEST_F(PageCacheTest, APageGivenBackIsTheNextOneHandedOut) {
  Write("a.bin", Pattern(2 * kPage));
  VFile* const opened = Open("a.bin");
  auto* const file = dynamic_cast<PhysFile*>(opened);
  ASSERT_NE(file, nullptr);
  PageCache& cache = fileSystem_.Pages();
  size_t index = 0;
  unsigned char* given = nullptr;
  {
    std::lock_guard<std::mutex> lock(cache.Lock());
    CachePage* const page = cache.RequestPage(*file, kPage, 0, index, false);
    ASSERT_NE(page, nullptr);
    given = page->buffer;
    PageCache::Unpin(*page);
  }
  cache.ReleaseFilePages(*file);
  {
    std::lock_guard<std::mutex> lock(cache.Lock());
    CachePage* const page = cache.RequestPage(*file, kPage, kPage, index, false);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->buffer, given);
    PageCache::Unpin(*page);
  }
  cache.ReleaseFilePages(*file);
  opened->Close();
}

// Loading a whole file once gains nothing from the pages: one disk read
// straight into the caller's buffer, and the pool stays as it was.
TEST_F(PageCacheTest, LoadingAWholeFileReadsItOnceWithoutPages) {
  const std::string bytes = Pattern(200000);
  const std::string path = Write("big.bin", bytes);
  observer_.Take();
  void* buffer = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(fileSystem_.LoadFile(path.c_str(), &buffer, &size, true));
  ASSERT_EQ(size, bytes.size());
  EXPECT_EQ(std::string(static_cast<const char*>(buffer), size), bytes);
  EXPECT_EQ(static_cast<const char*>(buffer)[size], '\0');
  fileSystem_.FreeFileBuffer(buffer);
  EXPECT_EQ(observer_.Take(), (std::vector<PageRead>{{"big.bin", 0, 200000}}));
  std::lock_guard<std::mutex> lock(fileSystem_.Pages().Lock());
  EXPECT_EQ(fileSystem_.Pages().FreePages(), 16u);
}

class TwoPagePoolTest : public PageCacheTest {
 protected:
  TwoPagePoolTest() : PageCacheTest(2) {}
};

TEST_F(TwoPagePoolTest, AReaderWaitsWhileEveryPageIsPinnedAndGoesOnWhenOneIsFreed) {
  const std::string one = Pattern(1000, 1);
  const std::string two = Pattern(1000, 2);
  const std::string three = Pattern(1000, 3);
  Write("one.bin", one);
  Write("two.bin", two);
  Write("three.bin", three);
  RecordingObserver::Hold& holdOne = observer_.HoldReadsOf("one.bin");
  RecordingObserver::Hold& holdTwo = observer_.HoldReadsOf("two.bin");
  VFile* const files[3] = {Open("one.bin"), Open("two.bin"), Open("three.bin")};
  std::string got[3];
  const auto reader = [&](int i) { got[i] = ReadAt(*files[i], 0, 1000); };

  std::thread first(reader, 0);
  holdOne.entered.Wait();
  std::thread second(reader, 1);
  holdTwo.entered.Wait();
  // Both pages are pinned by readers whose disk reads are held.
  std::thread third(reader, 2);
  while (fileSystem_.Pages().PoolWaits() == 0) platform::YieldThread();
  holdOne.release.Set();
  first.join();
  third.join();
  holdTwo.release.Set();
  second.join();

  EXPECT_EQ(got[0], one);
  EXPECT_EQ(got[1], two);
  EXPECT_EQ(got[2], three);
  for (VFile* file : files) file->Close();
}

TEST_F(PageCacheTest, AnIOErrorEndsTheReadEarlyAndIsReportedOnce) {
  const std::string bytes = Pattern(3 * kPage);
  Write("a.bin", bytes);
  observer_.Fail("a.bin", kPage, kIOErrorDeviceNotReady);
  VFile* const file = Open("a.bin");
  EXPECT_EQ(ReadAt(*file, 100, 3 * kPage), bytes.substr(100, kPage - 100));
  EXPECT_EQ(fileSystem_.GetLastIOError(), kIOErrorDeviceNotReady);
  EXPECT_EQ(fileSystem_.GetLastIOError(), 0);

  // The failed page is not kept: once the disk answers, the read completes.
  observer_.Fail("", 0, 0);
  EXPECT_EQ(ReadAt(*file, 0, 3 * kPage), bytes);
  EXPECT_EQ(fileSystem_.GetLastIOError(), 0);
  file->Close();
}

TEST_F(PageCacheTest, AFileOfMoreThanFourGigabytesIsRefused) {
  const std::filesystem::path huge = temp_.File("huge.bin");
  Write("huge.bin", "");
  std::filesystem::resize_file(huge, (uint64_t{1} << 32) + 10);  // sparse
  EXPECT_EQ(Open("huge.bin"), nullptr);
}

// Many threads reading one file object and many files at once, through a
// pool small enough that pages are taken back all the time.
TEST_F(SmallPoolTest, ConcurrentReadersGetTheRightBytes) {
  fileSystem_.SetPageReadObserver(nullptr);
  constexpr int kThreads = 8;
  constexpr int kFiles = 4;
  std::vector<std::string> contents;
  for (int i = 0; i < kFiles; ++i) {
    contents.push_back(Pattern(5 * kPage + 123 * i, static_cast<uint32_t>(i)));
    Write("f" + std::to_string(i) + ".bin", contents.back());
  }
  VFile* const shared = Open("f0.bin");
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      uint32_t state = 7919u * static_cast<uint32_t>(t + 1);
      VFile* const own = Open("f" + std::to_string(t % kFiles) + ".bin");
      const std::string& ownBytes = contents[static_cast<size_t>(t % kFiles)];
      for (int i = 0; i < 200; ++i) {
        state = state * 1103515245u + 12345u;
        const bool useShared = (state >> 16) % 2 == 0;
        VFile& file = useShared ? *shared : *own;
        const std::string& expected = useShared ? contents[0] : ownBytes;
        const uint32_t offset = (state >> 8) % static_cast<uint32_t>(expected.size());
        const uint32_t size = 1 + (state >> 3) % (2 * kPage);
        std::string got(size, '\0');
        got.resize(file.ReadAt(got.data(), offset, size));
        if (got != expected.substr(offset, size)) wrong.fetch_add(1);
      }
      own->Close();
    });
  }
  for (std::thread& thread : threads) thread.join();
  shared->Close();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace zrn
