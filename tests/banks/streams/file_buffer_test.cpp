/*
 * Tests how file data reaches a stream: a file buffer hands out pieces, a FileBufferSub narrows
 * another buffer to a range, and QIStreamDataSource or QIFStream reads through either. Most tests
 * create a RecordingFileFunctions first, which serves made-up files and notes reads, preloads and
 * open handles, so they can check which requests reach the file as well as what comes back.
 * Positions given to a range count from its own start and are shifted before they reach the file.
 * The read-through tests at the end also use a real file and the file server's cache.
 */
#include "banks/streams/file_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/input_stream.h"
#include "tests/banks/recording_file_functions.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordedPreload;
using vorn::test::RecordedRead;
using vorn::test::RecordingFileFunctions;

Ref<IFileBuffer> MemoryBuffer(const std::string& bytes) {
  FileBufferMemory* const buffer = new FileBufferMemory(bytes.size());
  // The buffer is created with its size alone and filled afterwards through the writable pointer.
  std::memcpy(buffer->GetWritableData(), bytes.data(), bytes.size());
  return buffer;
}

std::string ReadAll(QIStream& in) {
  std::string text;
  // The value has to stay an int until it is tested: a 0xFF byte arrives as 255, while the end is
  // negative.
  for (int c = in.Get(); c >= 0; c = in.Get()) text.push_back(static_cast<char>(c));
  return text;
}

TEST(WrapFileBufferRangeTest, WholeRangesKeepTheBufferOthersMakeASubRange) {
  const Ref<IFileBuffer> buffer = MemoryBuffer(std::string(100, 'x'));
  const struct {
    uint64_t start;
    uint64_t size;
    bool same;
    uint64_t resultSize;
  } cases[] = {
      {0, kRestOfFile, true, 100}, {0, 100, true, 100},         {0, 500, true, 100},
      {0, 99, false, 99},          {1, kRestOfFile, false, 99}, {40, 10, false, 10},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.start << "+" << test.size);
    const Ref<IFileBuffer> wrapped = WrapFileBufferRange(buffer, test.start, test.size);
    EXPECT_EQ(wrapped.Get() == buffer.Get(), test.same);
    EXPECT_EQ(wrapped->GetSize(), test.resultSize);
  }
}

TEST(FileBufferSubTest, RangeIsClampedToTheCoveredBuffer) {
  const Ref<IFileBuffer> buffer = MemoryBuffer(std::string(100, 'x'));
  // A start past the end is pulled back to 100, which leaves nothing to read.
  const FileBufferSub beyond(buffer, 150, 50);
  EXPECT_EQ(beyond.GetStart(), 100u);
  EXPECT_EQ(beyond.GetSize(), 0u);
  const FileBufferSub tail(buffer, 90, 50);
  EXPECT_EQ(tail.GetStart(), 90u);
  EXPECT_EQ(tail.GetSize(), 10u);
  // The range points into the covered buffer's memory and holds no copy of it.
  EXPECT_EQ(tail.GetData(), buffer->GetData() + 90);
}

// Runs of bytes copied from data in memory: a range of a block (which
// never copies the covered bytes outside the range) and a memory stream
// answer the same runs, and every run keeps its own position.
TEST(CopyLoadedFromMemoryTest, RunsInsideTheDataAreCopiedOthersAreNot) {
  std::string block(200, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i);
  const Ref<IFileBuffer> whole = MemoryBuffer(block);
  // Bytes 40 to 139 of the block. Position 0 of the range and of the stream both mean byte 40 of
  // the block.
  const std::string data = block.substr(40, 100);
  const FileBufferSub range(whole, 40, 100);
  const QIStrStream stream(data.data(), static_cast<int32_t>(data.size()));
  const struct {
    uint64_t position;
    uint32_t size;
    // A run has to start before the end and finish no later than it. 95 + 5 is exactly 100 and
    // passes, 96 + 5 is one too many, and an empty run passes at 50 but not at 100. UINT64_MAX - 1
    // plus 4 wraps round to 2, so a plain sum of position and size would wrongly accept the last
    // case.
    bool copied;
  } cases[] = {{0, 5, true},  {95, 5, true}, {96, 5, false},  {100, 1, false},
               {99, 1, true}, {50, 0, true}, {100, 0, false}, {UINT64_MAX - 1, 4, false}};
  using Copier = std::function<int(std::span<LoadedBytesWanted>)>;
  const std::pair<const char*, Copier> copiers[] = {
      {"range", [&](std::span<LoadedBytesWanted> runs) { return range.CopyLoaded(runs, {}); }},
      {"stream", [&](std::span<LoadedBytesWanted> runs) { return stream.CopyLoaded(runs); }},
  };
  for (const auto& [what, copy] : copiers) {
    SCOPED_TRACE(what);
    std::vector<LoadedBytesWanted> runs;
    // Sized in advance because the runs keep pointers into these strings. Growing the vector could
    // move short strings, whose characters may lie inside the string object, and leave the
    // pointers stale.
    std::vector<std::string> rooms(std::size(cases) + 20);
    int expected = 0;
    for (const auto& c : cases) {
      rooms[runs.size()].assign(c.size, '?');
      // The flag starts as the opposite of the expected answer, so the copier has to set it for
      // both outcomes.
      runs.push_back(LoadedBytesWanted{c.position, c.size, rooms[runs.size()].data(), !c.copied});
      expected += c.copied ? 1 : 0;
    }
    // Twenty more runs that all fit, at 0, 4, up to 76, make a longer list in one call. With four
    // of the table's cases the count comes to 24.
    for (uint64_t i = 0; i < 20; ++i) {
      rooms[runs.size()].assign(3, '?');
      runs.push_back(LoadedBytesWanted{i * 4, 3, rooms[runs.size()].data(), false});
      ++expected;
    }
    EXPECT_EQ(copy(runs), expected);
    for (size_t i = 0; i < runs.size(); ++i) {
      const bool copied = i < std::size(cases) ? cases[i].copied : true;
      const uint64_t position =
          i < std::size(cases) ? cases[i].position : (i - std::size(cases)) * 4;
      SCOPED_TRACE(position);
      // The list must come back in the order it was given, with no position changed.
      EXPECT_EQ(runs[i].position, position);
      EXPECT_EQ(runs[i].copied, copied);
      if (copied) {
        EXPECT_EQ(rooms[i], data.substr(position, runs[i].size));
      }
    }
  }
}

TEST(FileBufferSubTest, ReadsItsRangeFromPosition0ThoughPagesBeginEarlier) {
  RecordingFileFunctions files(4096);
  const std::string pattern = RecordingFileFunctions::Pattern(10000);
  files.AddFile("bank.pbo", pattern);

  QIStreamDataSource in;
  // The range covers file bytes 5000 to 8999, so it begins inside the page at 4096 and ends inside
  // the page at 8192.
  in.Attach(OpenFileBuffer("bank.pbo", 5000, 4000));
  EXPECT_EQ(in.GetDataSize(), 4000u);
  EXPECT_EQ(in.Get(), static_cast<unsigned char>(pattern[5000]));
  in.Seek(0);
  EXPECT_EQ(ReadAll(in), pattern.substr(5000, 4000));
  // Whole pages at 4096 and 8192 (the file's short last page); the stream
  // sees the second one cut at the range's end.
  const std::vector<RecordedRead> reads = files.Reads();
  ASSERT_GE(reads.size(), 2u);
  // Going back to 0 may cause further reads, so just the first two are compared. The second has
  // 10000 - 8192 = 1808 bytes.
  EXPECT_EQ(std::vector<RecordedRead>(reads.begin(), reads.begin() + 2),
            (std::vector<RecordedRead>{{4096, 4096}, {8192, 1808}}));
  EXPECT_EQ(in.Tell(), 4000u);
}

TEST(FileBufferSubTest, ReadCopiesAcrossPagesAndStopsAtTheEnd) {
  RecordingFileFunctions files(1024);
  const std::string pattern = RecordingFileFunctions::Pattern(5000);
  files.AddFile("a.bin", pattern);
  const Ref<IFileBuffer> range = OpenFileBuffer("a.bin", 1000, 3000);
  std::string out(4000, '\0');
  // From 500 the range has 3000 - 500 = 2500 bytes left, whatever is asked for. They come from
  // file position 1500, across several 1,024-byte pages.
  EXPECT_EQ(range->Read(out.data(), 500, 4000), 2500u);
  EXPECT_EQ(out.substr(0, 2500), pattern.substr(1500, 2500));
  EXPECT_EQ(range->Read(out.data(), 3000, 10), 0u);
  EXPECT_EQ(range->Read(out.data(), 0, 0), 0u);
}

TEST(FileBufferSubTest, ReadingAtItsEndReadsNothingOfTheCoveredFile) {
  RecordingFileFunctions files;
  files.AddFile("a.bin", RecordingFileFunctions::Pattern(3 * 4096));
  const Ref<IFileBuffer> entry = OpenFileBuffer("a.bin", 100, 4000);
  files.ClearRecords();
  FileReqRef request;
  PosQIStreamBuffer current;
  // Position 4000 of the entry would be file byte 4100, which exists. The range has to stop by its
  // own size, or it would hand out bytes of whatever follows it.
  for (const uint64_t position : {uint64_t{4000}, uint64_t{9000}}) {
    const PosQIStreamBuffer piece = entry->ReadBuffer(request, current, position);
    EXPECT_EQ(piece.length, 0u);
    EXPECT_EQ(piece.start, position);
  }
  EXPECT_TRUE(files.Reads().empty());
}

// The same reads of a stream over data the source copies straight into the
// caller's memory (a memory buffer) and over data read piece by piece (the
// recording file functions, which cannot copy straight).
TEST(QIStreamDataSourceTest, LargeReadsStraightToTheCallerMatchReadsThroughPieces) {
  // Three full pages and a short one, 12,388 bytes.
  constexpr size_t kSize = 3 * 4096 + 100;
  const std::string bytes = RecordingFileFunctions::Pattern(kSize);
  const struct {
    std::vector<uint64_t> reads;
  } cases[] = {
      {{kSize}},                  // exactly all of it
      {{5, kSize - 5}},           // the rest after a small read
      {{10, 8192, 8192}},         // across the end
      {{kSize + 10}},             // more than there is
      {{4096, 4096, 4096, 100}},  // page by page to the end
      {{kSize, 4096}},            // a large read at the end
  };
  for (const auto& test : cases) {
    RecordingFileFunctions files;
    files.AddFile("a.bin", bytes);
    QIStreamDataSource direct;
    direct.Attach(MemoryBuffer(bytes));
    QIFStream pieces;
    pieces.Open("a.bin");
    for (const uint64_t count : test.reads) {
      std::string a(count, 'a');
      // The two buffers start with different fillers, so they can be equal after a read past the
      // end only if both streams overwrite the whole buffer alike, the part beyond the data
      // included.
      std::string b(count, 'b');
      EXPECT_EQ(direct.Read(a.data(), count), pieces.Read(b.data(), count));
      EXPECT_EQ(a, b);
      EXPECT_EQ(direct.Tell(), pieces.Tell());
      EXPECT_EQ(direct.IsEof(), pieces.IsEof());
      EXPECT_EQ(direct.IsFail(), pieces.IsFail());
      EXPECT_EQ(direct.GetError(), pieces.GetError());
    }
    // One more byte shows that both streams are left in the same state after the large reads.
    EXPECT_EQ(direct.Get(), pieces.Get());
  }
}

TEST(FileBufferMemoryTest, ServesCopiesOfAtMost64KiB) {
  const std::string pattern = RecordingFileFunctions::Pattern(150000);
  const Ref<IFileBuffer> buffer = MemoryBuffer(pattern);
  FileReqRef request;
  PosQIStreamBuffer current;
  const PosQIStreamBuffer first = buffer->ReadBuffer(request, current, 10);
  EXPECT_EQ(first.start, 10u);
  // A piece is cut at 65,536 bytes even though far more is left. At 140000 the remaining 10,000
  // bytes fit into one piece.
  EXPECT_EQ(first.length, 65536u);
  // The piece has its own memory and does not point into the buffer.
  EXPECT_NE(first.Data(), buffer->GetData() + 10);
  const PosQIStreamBuffer last = buffer->ReadBuffer(request, current, 140000);
  EXPECT_EQ(last.length, 10000u);
  EXPECT_EQ(buffer->ReadBuffer(request, current, 150000).length, 0u);

  QIStreamDataSource in;
  in.Attach(buffer);
  EXPECT_EQ(ReadAll(in), pattern);
}

TEST(FileBufferLoadingTest, AskingForAllItsDataIsReported) {
  RecordingFileFunctions files;
  files.AddFile("x.bin", "abc");
  vorn::test::RecordingFrameFunctions recorder;
  const Ref<IFileBuffer> buffer = OpenFileBuffer("x.bin");
  // A buffer that loads its file in pieces has no single block to point to, so it logs a message
  // and returns null. Callers have to use the reading calls.
  EXPECT_EQ(buffer->GetData(), nullptr);
  EXPECT_TRUE(recorder.Contains(vorn::test::Slot::ErrF, "Cannot return data"));
}

TEST(FileBufferLoadingTest, ClosesItsHandleWithItsLastReference) {
  RecordingFileFunctions files;
  files.AddFile("x.bin", "abc");
  {
    QIFStream in;
    in.Open("x.bin", 1, kRestOfFile);
    EXPECT_EQ(files.OpenHandles(), 1);
    std::unique_ptr<QIStream> clone = in.Clone();
    // Opening again replaces the stream's own buffer, but the clone still holds the first one.
    // Both handles are therefore open, and the clone goes on reading at file byte 1, which is 'b'.
    in.Open("x.bin");
    EXPECT_EQ(files.OpenHandles(), 2);
    EXPECT_EQ(clone->Get(), 'b');
  }
  // The count is taken after the inner scope, where the stream and the clone have both let go of
  // their buffers.
  EXPECT_EQ(files.OpenHandles(), 0);
}

struct PreReadCase {
  const char* name;
  int32_t pageSize;
  uint64_t fileSize;
  uint64_t from;  // stream position
  uint64_t size;
  std::vector<RecordedPreload> preloads;
};

// The expected chunk is the page size doubled until it reaches at least 32,768: 4,096 gives
// 32,768, 65,536 stays as it is, and 3,000 gives 48,000, where rounding up to whole pages would
// give 33,000. The last chunk is cut at the end of the file, and a start beyond the end requests
// nothing.
TEST(FileBufferLoadingTest, PreReadPreloadsInChunksOfAtLeast32KiB) {
  const std::vector<PreReadCase> cases = {
      {"4 KiB pages",
       4096,
       100000,
       0,
       100000,
       {{1, 0, 32768, false},
        {1, 32768, 32768, false},
        {1, 65536, 32768, false},
        {1, 98304, 1696, false}}},
      {"64 KiB pages", 65536, 100000, 0, 100000, {{1, 0, 65536, false}, {1, 65536, 34464, false}}},
      {"odd page size", 3000, 50000, 0, 50000, {{1, 0, 48000, false}, {1, 48000, 2000, false}}},
      {"clamped to the file", 4096, 40000, 30000, 100000, {{1, 30000, 10000, false}}},
      {"beyond the end", 4096, 40000, 50000, 100, {}},
  };
  for (const PreReadCase& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingFileFunctions files(test.pageSize);
    files.AddFile("big.bin", std::string(test.fileSize, 'q'));
    QIFStream in;
    in.Open("big.bin");
    in.Seek(test.from);
    in.PreRead(test.size);
    EXPECT_EQ(files.Preloads(), test.preloads);
  }
}

TEST(FileBufferLoadingTest, PreReadIsSkippedWhenTheStreamsPreloadCoversIt) {
  RecordingFileFunctions files(4096);
  files.AddFile("big.bin", std::string(100000, 'q'));
  QIFStream in;
  in.Open("big.bin");
  EXPECT_FALSE(in.PreloadBuffer(nullptr, nullptr, 7, 0, 50000));
  // An explicit preload goes out as one request and is not split into chunks. The 7 is the third
  // argument of the call; PreRead() uses 1 there.
  EXPECT_EQ(files.Preloads(), (std::vector<RecordedPreload>{{7, 0, 50000, false}}));
  files.ClearRecords();
  in.PreRead(40000);
  EXPECT_TRUE(files.Preloads().empty());
  // Now 60,000 bytes reach past the preloaded 50,000, so the whole stretch is requested again from
  // position 0, as chunks of 32,768 and 27,232 bytes.
  in.PreRead(60000);
  EXPECT_EQ(files.Preloads().size(), 2u);
}

TEST(FileBufferSubTest, PreloadsAreShiftedAndClampedToTheRange) {
  RecordingFileFunctions files(4096);
  files.AddFile("bank.pbo", std::string(100000, 'q'));
  QIStreamDataSource in;
  in.Attach(OpenFileBuffer("bank.pbo", 5000, 3000));
  in.PreRead(100000);
  in.PreloadBuffer(nullptr, nullptr, 3, 1000, 100000);
  EXPECT_EQ(files.Preloads(),
            (std::vector<RecordedPreload>{{1, 5000, 3000, false}, {3, 6000, 2000, false}}));
  // The stream's request now covers the range's tail.
  files.ClearRecords();
  // 1500 to 1999 lies within the preloaded part, stream positions 1000 to 2999, so no new request
  // is needed.
  in.Seek(1500);
  in.PreRead(500);
  EXPECT_TRUE(files.Preloads().empty());
}

TEST(QIStreamDataSourceTest, MissingFileOpensAsFailedWithUnknownError) {
  RecordingFileFunctions files;
  QIFStream in;
  in.Open("missing.bin");
  EXPECT_TRUE(in.IsFail());
  EXPECT_EQ(in.GetError(), LSUnknownError);
  EXPECT_EQ(in.GetDataSize(), 0u);
  // The end flag is not part of a failed open; it takes a read attempt to set it, as the next test
  // relies on.
  EXPECT_FALSE(in.IsEof());
  EXPECT_EQ(in.Get(), -1);
  EXPECT_TRUE(in.GetSource()->IsError());
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(QIStreamDataSourceTest, AttachingResetsErrorAndFailButNotEof) {
  RecordingFileFunctions files;
  files.AddFile("a.txt", "hello");
  QIFStream in;
  in.Open("missing.bin");
  // A read on the failed stream sets the end flag, which then outlives the next Open(). Reading
  // works all the same, so a stream that is used again should not be judged by IsEof() before its
  // first read.
  in.Get();
  ASSERT_TRUE(in.IsEof());
  in.Open("a.txt");
  EXPECT_FALSE(in.IsFail());
  EXPECT_EQ(in.GetError(), LSOK);
  EXPECT_TRUE(in.IsEof());
  EXPECT_EQ(ReadAll(in), "hello");

  // A null source is treated like a file that could not be opened.
  in.Attach(nullptr);
  EXPECT_TRUE(in.IsFail());
  EXPECT_EQ(in.GetError(), LSUnknownError);
}

TEST(QIStreamDataSourceTest, CloneSharesTheSourceAndMovesOnItsOwn) {
  RecordingFileFunctions files(4);
  files.AddFile("a.txt", "0123456789");
  QIFStream in;
  in.Open("a.txt");
  in.Seek(5);
  in.Get();
  std::unique_ptr<QIStream> clone = in.Clone();
  // The clone starts at position 6, where the original stood, and runs to the end. The original
  // still returns '6' next, so the position is not shared although the source is.
  EXPECT_EQ(ReadAll(*clone), "6789");
  EXPECT_EQ(in.Get(), '6');
  EXPECT_EQ(static_cast<QIStreamDataSource&>(*clone).GetSource().Get(), in.GetSource().Get());
}

}  // namespace

namespace {

TEST(FileBufferReadThroughTest, AFileIsReadWholeWithoutFillingTheFileCache) {
  vorn::test::TempDir dir;
  const std::string text = RecordingFileFunctions::Pattern(200000);
  const std::string path = dir.Write("big.txt", text).string();
  const int32_t cached = TheFileServer().CachedItemCount();
  {
    QIStreamDataSource in;
    in.Attach(OpenFileBufferReadThrough(path.c_str()));
    EXPECT_EQ(in.GetDataSize(), text.size());
    EXPECT_EQ(ReadAll(in), text);
    EXPECT_FALSE(in.IsFail());
  }
  EXPECT_EQ(TheFileServer().CachedItemCount(), cached);
  // Read the cached way, the same file leaves its pages behind.
  {
    QIFStream in;
    in.Open(path.c_str());
    EXPECT_EQ(ReadAll(in), text);
  }
  EXPECT_GT(TheFileServer().CachedItemCount(), cached);
  GFileServerFunctions->FlushReadHandle(path.c_str());
}

TEST(FileBufferReadThroughTest, FileFunctionsThatCannotReadIntoMemoryAreReadTheCachedWay) {
  RecordingFileFunctions files(4096);
  files.AddFile("x.bin", RecordingFileFunctions::Pattern(10000));
  QIStreamDataSource in;
  in.Attach(OpenFileBufferReadThrough("x.bin"));
  EXPECT_EQ(ReadAll(in), RecordingFileFunctions::Pattern(10000));
  // Ordinary page-sized reads show the fallback: two full pages and the last 1,808 bytes.
  EXPECT_EQ(files.Reads(), (std::vector<RecordedRead>{{0, 4096}, {4096, 4096}, {8192, 1808}}));
}

TEST(FileBufferReadThroughTest, AMissingFileIsAnError) {
  RecordingFileFunctions files;
  const Ref<IFileBuffer> buffer = OpenFileBufferReadThrough("missing.bin");
  // A missing file still yields a buffer object, so callers test IsError() and not for null. A
  // stream attached to it reads nothing.
  EXPECT_TRUE(buffer->IsError());
  QIStreamDataSource in;
  in.Attach(buffer);
  EXPECT_LT(in.Get(), 0);
}

}  // namespace
