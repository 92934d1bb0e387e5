#include "banks/fileserver/file_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "banks/fileserver/file_server_async.h"
#include "banks/fileserver/file_server_game_functions.h"
#include "banks/fileserver/file_server_start.h"
#include "banks/fileserver/unchanged_files_scope.h"
#include "banks/streams/data_source_stream.h"
#include "core/diagnostics.h"
#include "core/memory/memory_store.h"
#include "platform/path_resolver.h"
#include "platform/system_error.h"
#include "platform/thread.h"
#include "platform/virtual_memory.h"
#include "tests/banks/fileserver/scripted_file_server_io.h"
#include "tests/banks/recording_file_functions.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace file_server_test {
namespace {

using vorn::test::RecordedIo;
using vorn::test::RecordingFileFunctions;
using vorn::test::RecordingFrameFunctions;
using vorn::test::ScriptedFileServerIo;
using vorn::test::Slot;
using vorn::test::TempDir;

constexpr uint64_t kPage = 4096;

// Records every call it gets, with the calling thread.
class RecordingHandler : public RequestableObject {
 public:
  explicit RecordingHandler(int level = -1) : level_(level) {}

  struct Call {
    platform::ThreadId thread;
    bool failed;
  };

  int GetHandlerLevel() const override { return level_; }
  void RequestDone(RequestContext* context, bool failed) override {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(Call{platform::CurrentThreadId(), failed});
  }
  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }

 private:
  const int level_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// Read errors as the game would be told of them.
class RecordingGameFunctions : public FileServerGameFunctions {
 public:
  RecordingGameFunctions() : previous_(GFileServerGameFunctions) {
    GFileServerGameFunctions = this;
  }
  ~RecordingGameFunctions() override { GFileServerGameFunctions = previous_; }

  struct Report {
    uint32_t error;
    std::string name;
    bool fatal;
  };
  void OnReadError(uint32_t error, const char* name, bool fatal) override {
    reports.push_back(Report{error, name, fatal});
  }
  std::vector<Report> reports;

 private:
  FileServerGameFunctions* previous_;
};

// Report-log lines are recorded while the test runs.
class UnsilencedLogs {
 public:
  UnsilencedLogs() : previous_(LogsSilenced()) { SetLogsSilenced(false); }
  ~UnsilencedLogs() { SetLogsSilenced(previous_); }

 private:
  bool previous_;
};

// Makes the calling thread the main thread, or no thread, for its lifetime.
class MainThreadScope {
 public:
  explicit MainThreadScope(bool callerIsMain) : previous_(FrameFunctions().GetMainThread()) {
    if (callerIsMain) {
      FrameFunctions().SetMainThread();
    } else {
      ForgetMainThread();
    }
  }
  ~MainThreadScope() {
    if (previous_ == platform::CurrentThreadId()) {
      FrameFunctions().SetMainThread();
    } else {
      ForgetMainThread();
    }
  }

 private:
  uint32_t previous_;
};

// The servers of these tests run on the main thread (the test's).
class FileServerTest : public ::testing::Test {
 protected:
  ~FileServerTest() override { TheFileHandlerReleaseList().Drain(); }

  // A file of the test pattern; returns its path.
  std::string Write(const std::string& name, size_t size) {
    return dir_.Write(name, RecordingFileFunctions::Pattern(size)).string();
  }
  static std::string Expected(uint64_t position, uint64_t size, size_t fileSize) {
    // What the file holds there, the read cut at its end.
    const uint64_t length = position < fileSize ? std::min<uint64_t>(size, fileSize - position) : 0;
    return RecordingFileFunctions::PatternRange(position, static_cast<size_t>(length));
  }
  static std::string Text(const PosQIStreamBuffer& piece) {
    return piece.buffer ? std::string(piece.Data(), piece.length) : std::string();
  }
  // Waits for the request and takes the reference.
  bool Wait(Ref<FileRequest> request) { return server_.WaitUntilDone(request); }
  // Reads the first pages of the file into the cache with one request and
  // gives each page's memory; empty when a page is missing.
  std::vector<const char*> CachePages(_fileServerHandle* handle, int pages) {
    std::vector<const char*> memory;
    if (!Wait(server_.Request(nullptr, nullptr, 1, handle, 0, pages * kPage))) return memory;
    for (int page = 0; page < pages; ++page) {
      const PosQIStreamBuffer piece = server_.Read(handle, page * kPage, kPage);
      if (!piece.buffer) return {};
      memory.push_back(piece.Data());
    }
    return memory;
  }
  static size_t Resident(const std::vector<const char*>& memory) {
    size_t resident = 0;
    for (const char* const page : memory) resident += platform::ResidentPages(page, kPage);
    return resident;
  }

  MainThreadScope mainThread_{true};
  TempDir dir_;
  ScriptedFileServerIo io_;
  FileServerST server_{io_};
};

// Handles

TEST_F(FileServerTest, NamesOfOneFileShareAHandleAndCaseVariantsOnDiskDoNot) {
  Write("Data.bin", 100);
  const std::string folder = dir_.Path().string();
  _fileServerHandle* const lower = server_.OpenReadHandle((folder + "/data.bin").c_str());
  _fileServerHandle* const upper = server_.OpenReadHandle((folder + "\\DATA.BIN").c_str());
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(server_.HandleUses(lower), 2);
  EXPECT_FALSE(server_.CloseReadHandle(upper));
  EXPECT_TRUE(server_.CloseReadHandle(lower));
  EXPECT_EQ(server_.HandleCount(), 1);
  EXPECT_EQ(server_.UnusedHandleCount(), 1);
  // Opened again while unused: the same handle.
  EXPECT_EQ(server_.OpenReadHandle((folder + "/Data.bin").c_str()), lower);
  server_.CloseReadHandle(lower);

  // On Linux these are two files.
  Write("a.bin", 10);
  Write("A.bin", 20);
  _fileServerHandle* const small = server_.OpenReadHandle((folder + "/a.bin").c_str());
  _fileServerHandle* const large = server_.OpenReadHandle((folder + "/A.bin").c_str());
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  EXPECT_NE(small, large);
  EXPECT_EQ(server_.GetFileSize(small), 10u);
  EXPECT_EQ(server_.GetFileSize(large), 20u);
  server_.CloseReadHandle(small);
  server_.CloseReadHandle(large);
}

TEST_F(FileServerTest, AtMost64UnusedHandlesStayOpen) {
  std::vector<std::string> names;
  for (int i = 0; i < 70; ++i) names.push_back(Write("f" + std::to_string(i) + ".bin", 10));
  for (const std::string& name : names) {
    _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
    ASSERT_NE(handle, nullptr);
    server_.CloseReadHandle(handle);
  }
  EXPECT_EQ(server_.HandleCount(), 64);
  EXPECT_EQ(server_.UnusedHandleCount(), 64);
  // The newest stay open: the last file opens to the handle already there.
  _fileServerHandle* const again = server_.OpenReadHandle(names.back().c_str());
  EXPECT_EQ(server_.HandleCount(), 64);
  EXPECT_EQ(server_.UnusedHandleCount(), 63);
  server_.CloseReadHandle(again);
}

TEST_F(FileServerTest, MissingFilesFoldersAndOverlongNamesDoNotOpen) {
  RecordingFrameFunctions frames;
  dir_.Write("folder/x.txt", "x");
  EXPECT_EQ(server_.OpenReadHandle(dir_.File("missing.bin").c_str()), nullptr);
  EXPECT_EQ(server_.OpenReadHandle(dir_.File("folder").c_str()), nullptr);
  EXPECT_EQ(server_.OpenReadHandle(""), nullptr);
  EXPECT_TRUE(frames.Texts(Slot::ErrF).empty());
  // A name is never cut to a shorter one, which could name another file.
  const std::string overlong = dir_.Path().string() + "/" + std::string(5000, 'n');
  EXPECT_EQ(server_.OpenReadHandle(overlong.c_str()), nullptr);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "File name too long"));
  EXPECT_EQ(server_.HandleCount(), 0);
  EXPECT_FALSE(server_.CheckReadHandle(nullptr));
  EXPECT_EQ(server_.GetWinHandle(nullptr), -1);
  EXPECT_EQ(server_.RequestFileTime(dir_.File("missing.bin").c_str())->GetResult(), 0u);
  EXPECT_NE(server_.RequestFileTime(dir_.File("folder/x.txt").c_str())->GetResult(), 0u);
}

// Within data folders the resolver keeps their listings: a file they know to
// be absent is not tried on disk, and a change on disk is seen at once.
TEST_F(FileServerTest, FilesTheFolderListingsKnowAbsentAreNotOpenedAndChangesAreSeen) {
  const std::vector<std::string> previousRoots = platform::DiskPaths().Roots();
  platform::DiskPaths().SetRoots({dir_.Path().string()});
  dir_.Write("folder/x.txt", "x");
  EXPECT_EQ(server_.OpenReadHandle("folder\\missing.bin"), nullptr);
  EXPECT_EQ(server_.OpenReadHandle("FOLDER\\missing.bin"), nullptr);
  EXPECT_EQ(server_.OpenReadHandle("nofolder\\missing.bin"), nullptr);
  EXPECT_EQ(io_.OpenCount(), 0u);

  dir_.Write("folder/Missing.bin", "now");
  _fileServerHandle* const written = server_.OpenReadHandle("folder\\missing.bin");
  ASSERT_NE(written, nullptr) << "a file written after the folder was listed";
  EXPECT_EQ(server_.GetFileSize(written), 3u);
  server_.CloseReadHandle(written);

  std::filesystem::remove(dir_.File("folder/Missing.bin"));
  EXPECT_EQ(server_.OpenReadHandle("folder\\missing.bin"), nullptr);
  std::filesystem::remove_all(dir_.File("folder"));
  EXPECT_EQ(server_.OpenReadHandle("folder\\x.txt"), nullptr);
  platform::DiskPaths().SetRoots(previousRoots);
}

TEST_F(FileServerTest, RequestDescriptionShortensLongNames) {
  const std::string name = Write("first_folder/second_folder/third_folder/the_file.bin", 100);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const Ref<FileRequest> request = server_.Request(nullptr, nullptr, 7, handle, 0, 100);
  ASSERT_TRUE(request);
  const std::string text = request->Description().CStr();
  EXPECT_EQ(text, "(P7) 0:64:second_folder/third_folder/the_file.bin/");
  EXPECT_TRUE(Wait(request));
  server_.CloseReadHandle(handle);
}

// Requests

TEST_F(FileServerTest, EmptyOrOutOfFileRequestsTellTheHandlerAtOnce) {
  const std::string name = Write("a.bin", 5000);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  struct Case {
    uint64_t position;
    uint64_t size;
  };
  for (const Case& c : {Case{0, 0}, Case{5000, 10}, Case{9000, 1}}) {
    const Ref<RecordingHandler> handler = new RecordingHandler(-1);
    EXPECT_FALSE(server_.Request(handler.Get(), nullptr, 1, handle, c.position, c.size));
    ASSERT_EQ(handler->Calls().size(), 1u) << c.position << "+" << c.size;
    EXPECT_FALSE(handler->Calls()[0].failed);
  }
  // A main-thread handler is called at once on the main thread, and queued
  // for it on any other.
  const Ref<RecordingHandler> onMain = new RecordingHandler(0);
  EXPECT_FALSE(server_.Request(onMain.Get(), nullptr, 1, handle, 0, 0));
  EXPECT_EQ(onMain->Calls().size(), 1u);
  const Ref<RecordingHandler> later = new RecordingHandler(0);
  platform::Thread other("other", [&] { server_.Request(later.Get(), nullptr, 1, handle, 0, 0); });
  other.Join();
  EXPECT_TRUE(later->Calls().empty());
  server_.ProcessHandlers(0);
  EXPECT_EQ(later->Calls().size(), 1u);
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, LastPieceOfAFileIsShorterThanAPage) {
  const std::string name = Write("a.bin", 10000);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const PosQIStreamBuffer tail = server_.Read(handle, 8192, 10000 - 8192);
  EXPECT_EQ(tail.start, 8192u);
  EXPECT_EQ(tail.length, 10000u - 8192u);
  EXPECT_EQ(Text(tail), Expected(8192, 1808, 10000));
  EXPECT_TRUE(server_.IsCached(handle, 8192, 1808));
  // The read was one of whole pages from the page's start.
  EXPECT_EQ(io_.Reads().front(), (RecordedIo{true, 8192, kPage}));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, ReadAsksFor32KiBAndReadsTheNext32KiBAhead) {
  const std::string name = Write("a.bin", 100000);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const PosQIStreamBuffer piece = server_.Read(handle, 0, kPage);
  EXPECT_EQ(Text(piece), Expected(0, kPage, 100000));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{{true, 0, 32768}, {true, 32768, 32768}}));
  // Every page of both is cached now: the next reads touch no disk, and a
  // page read ahead that is not the first one asks for nothing more.
  EXPECT_EQ(Text(server_.Read(handle, 61440, kPage)), Expected(61440, kPage, 100000));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads().size(), 2u);
  // Reaching the first page read ahead asks for the next window, up to the
  // end of the file.
  EXPECT_EQ(Text(server_.Read(handle, 32768, kPage)), Expected(32768, kPage, 100000));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{
                             {true, 0, 32768}, {true, 32768, 32768}, {true, 65536, 9 * kPage}}));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, ASequentialReaderMissesOncePerWindowAndTheWindowsGrow) {
  constexpr size_t kSize = 3 << 20;
  const std::string name = Write("a.bin", kSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  for (uint64_t position = 0; position < kSize; position += kPage)
    ASSERT_EQ(Text(server_.Read(handle, position, kPage)), Expected(position, kPage, kSize));
  server_.WaitAllRequests();
  // The first miss reads 32 KiB and 32 KiB ahead; from then on windows
  // are asked for as the reader goes, each twice as large as the one
  // before, up to 1 MiB, two of them ahead of the one it reads, and no
  // byte is read twice.
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{{true, 0, 32768},
                                                  {true, 32768, 32768},
                                                  {true, 65536, 65536},
                                                  {true, 131072, 131072},
                                                  {true, 262144, 262144},
                                                  {true, 524288, 524288},
                                                  {true, 1 << 20, 1 << 20},
                                                  {true, 2 << 20, 1 << 20}}));
  // A miss anywhere else starts again with 32 KiB.
  server_.FlushBankItems(handle);
  io_.ClearReads();
  EXPECT_EQ(Text(server_.Read(handle, 40 * kPage, kPage)), Expected(40 * kPage, kPage, kSize));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{{true, 40 * kPage, 32768},
                                                  {true, 40 * kPage + 32768, 32768}}));
  server_.CloseReadHandle(handle);
}

// Each read of the worker fills a window of pieces at once; a range asked
// for anywhere, across two windows or at a window's or the file's last byte,
// gets the file's bytes from the pieces of whichever windows hold them,
// and no byte is read twice.
TEST_F(FileServerTest, RangesAtAndAcrossWindowEdgesGetTheFilesBytes) {
  constexpr uint64_t kSize = 100000;
  const std::string name = Write("a.bin", kSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  // Windows [0, 32 KiB) and [32 KiB, 64 KiB); then the file's tail.
  ASSERT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, kSize));
  ASSERT_EQ(Text(server_.Read(handle, 32768, kPage)), Expected(32768, kPage, kSize));
  server_.WaitAllRequests();
  ASSERT_EQ(io_.Reads(), (std::vector<RecordedIo>{
                             {true, 0, 32768}, {true, 32768, 32768}, {true, 65536, 9 * kPage}}));

  struct Case {
    const char* what;
    uint64_t position;
    uint64_t size;
  };
  const Case cases[] = {
      {"a window's last byte", 32767, 1},
      {"a window's last page", 32768 - kPage, kPage},
      {"across two windows", 32768 - 10, 20},
      {"across two windows, whole pages", 32768 - kPage, 2 * kPage},
      {"the next window's first byte", 65536, 1},
      {"the file's last byte", kSize - 1, 1},
      {"over the file's end", kSize - 10, kPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(server_.IsLoaded(handle, c.position, c.size));
    Ref<FileRequest> request = server_.Request(nullptr, nullptr, 1, handle, c.position, c.size);
    std::string got;
    const uint64_t end = std::min(c.position + c.size, kSize);
    for (uint64_t page = c.position / kPage * kPage; page < end; page += kPage) {
      const PosQIStreamBuffer piece = request ? server_.GetRequestData(request, kPage, page)
                                              : server_.Read(handle, page, std::min(kPage, kSize - page));
      ASSERT_TRUE(piece.buffer) << page;
      ASSERT_EQ(piece.start, page);
      const uint64_t from = std::max(c.position, page);
      const uint64_t to = std::min(end, page + piece.length);
      got += std::string(piece.Data() + (from - page), static_cast<size_t>(to - from));
    }
    EXPECT_EQ(got, Expected(c.position, c.size, kSize));
  }
  EXPECT_EQ(io_.Reads().size(), 3u);
  server_.CloseReadHandle(handle);
}

// A file shorter than the first window is read once, to its end, with
// nothing asked for past it; its short last piece is the rest of the file.
TEST_F(FileServerTest, AFileShorterThanAWindowIsReadOnceToItsEnd) {
  constexpr uint64_t kSize = 2 * kPage + 100;
  const std::string name = Write("a.bin", kSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, kSize));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{{true, 0, 3 * kPage}}));
  EXPECT_EQ(Text(server_.Read(handle, kPage, kPage)), Expected(kPage, kPage, kSize));
  EXPECT_EQ(Text(server_.Read(handle, 2 * kPage, 100)), Expected(2 * kPage, 100, kSize));
  EXPECT_TRUE(server_.IsLoaded(handle, kSize - 1, 1));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads().size(), 1u);
  server_.CloseReadHandle(handle);
}

// A request over a loaded window and one still being read holds the
// pieces of the first it needs while it waits: evicting or flushing takes
// the window's other pieces, and the request completes with every byte.
TEST_F(FileServerTest, AWindowPartlyDroppedWhileARequestWaitsKeepsThePiecesItNeeds) {
  struct Case {
    const char* what;
    void (*drop)(FileServerST& server, _fileServerHandle* handle);
  };
  const Case cases[] = {
      {"evicted", [](FileServerST& server, _fileServerHandle*) { server.SetCacheSize(0); }},
      {"flushed",
       [](FileServerST& server, _fileServerHandle* handle) { server.FlushBankItems(handle); }},
  };
  constexpr uint64_t kSize = 8 * kPage;
  const std::string name = Write("a.bin", kSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.SetCacheSize(16 << 20);
    _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
    ASSERT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, 4 * kPage)));
    io_.CloseGate();
    Ref<FileRequest> waiting = server_.Request(nullptr, nullptr, 0, handle, 2 * kPage, 4 * kPage);
    ASSERT_TRUE(waiting);
    io_.WaitForReadAtGate();
    c.drop(server_, handle);
    EXPECT_FALSE(server_.IsCached(handle, 0, kPage));
    EXPECT_FALSE(server_.IsCached(handle, kPage, kPage));
    EXPECT_TRUE(server_.IsCached(handle, 2 * kPage, kPage));
    EXPECT_TRUE(server_.IsCached(handle, 3 * kPage, kPage));
    io_.OpenGate();
    ASSERT_TRUE(Wait(waiting));
    for (uint64_t page = 2; page < 6; ++page) {
      EXPECT_EQ(Text(server_.GetRequestData(waiting, kPage, page * kPage)),
                Expected(page * kPage, kPage, kSize))
          << page;
    }
    // Only the pages the first request did not read were read again.
    EXPECT_EQ(io_.Reads().back(), (RecordedIo{true, 4 * kPage, 2 * kPage}));
    waiting = nullptr;
    server_.CloseReadHandle(handle);
    server_.Clear();
    io_.ClearReads();
  }
}

TEST_F(FileServerTest, AReaderReadsItsQueuedReadAheadItselfUnlessSomeoneWaitsToBeTold) {
  constexpr size_t kSize = 128 * kPage;
  const std::string name = Write("a.bin", kSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  // The first miss reads its window and has the next one read ahead.
  ASSERT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, kSize));
  while (server_.Worker().NextOperation()) std::this_thread::yield();
  const auto tryReadElsewhere = [&](uint64_t position, PosQIStreamBuffer& piece) {
    bool taken = false;
    platform::Thread reader("reader",
                            [&] { taken = server_.TryRead(handle, position, kPage, piece); });
    reader.Join();
    return taken;
  };
  // Nobody else waits for that window: the reader completes it on its own
  // thread, without the owner, and asks for the next two.
  PosQIStreamBuffer piece;
  EXPECT_TRUE(tryReadElsewhere(8 * kPage, piece));
  EXPECT_EQ(Text(piece), Expected(8 * kPage, kPage, kSize));
  EXPECT_TRUE(server_.IsCached(handle, 15 * kPage, kPage));
  server_.WaitAllRequests();
  EXPECT_EQ(io_.Reads(), (std::vector<RecordedIo>{{true, 0, 32768},
                                                  {true, 32768, 32768},
                                                  {true, 65536, 65536},
                                                  {true, 131072, 131072}}));

  // The window asked for next has a handler to tell: it is left to the
  // owner, whose thread the handler expects.
  ASSERT_EQ(Text(server_.Read(handle, 16 * kPage, kPage)), Expected(16 * kPage, kPage, kSize));
  const Ref<RecordingHandler> handler = new RecordingHandler(0);
  Ref<FileRequest> joined = server_.Request(handler.Get(), nullptr, 2, handle, 64 * kPage, kPage);
  while (server_.Worker().NextOperation()) std::this_thread::yield();
  PosQIStreamBuffer untouched;
  EXPECT_FALSE(tryReadElsewhere(64 * kPage, untouched));
  EXPECT_FALSE(untouched.buffer);
  EXPECT_TRUE(server_.WaitUntilDone(joined));
  server_.ProcessHandlers(0);
  ASSERT_EQ(handler->Calls().size(), 1u);
  EXPECT_EQ(handler->Calls()[0].thread, platform::CurrentThreadId());
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, APieceReadOnAnotherThreadCountsAsUsed) {
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, 2 * kPage)));
  PosQIStreamBuffer piece;
  bool found = false;
  platform::Thread reader("reader", [&] { found = server_.ReadCached(handle, 0, kPage, piece); });
  reader.Join();
  EXPECT_TRUE(found);
  EXPECT_EQ(Text(piece), Expected(0, kPage, 2 * kPage));
  // Only a whole cached piece is found.
  PosQIStreamBuffer none;
  EXPECT_FALSE(server_.ReadCached(handle, 0, 100, none));
  EXPECT_FALSE(server_.ReadCached(nullptr, 0, kPage, none));
  // The first page, older but just read, outlives the second.
  server_.SetCacheSize(0);
  EXPECT_TRUE(server_.IsCached(handle, 0, kPage));
  EXPECT_FALSE(server_.IsCached(handle, kPage, kPage));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, LargeStreamReadsGoStraightToTheCallerAndCacheNothing) {
  constexpr size_t kSize = 40 * kPage + 100;
  const std::string name = Write("a.bin", kSize);
  QIFileServerFunctions* const previous = GFileServerFunctions;
  GFileServerFunctions = &server_;
  {
    QIFStream in;
    in.Open(name.c_str());
    char first[10];
    EXPECT_EQ(in.Read(first, sizeof first), sizeof first);  // a page, cached
    std::string rest(kSize, '\0');
    EXPECT_EQ(in.Read(rest.data(), rest.size()), kSize - sizeof first);
    EXPECT_EQ(std::string(first, sizeof first) + rest.substr(0, kSize - sizeof first),
              Expected(0, kSize, kSize));
    // Past the end: filled with 0xFF, end of file and a failed read.
    EXPECT_EQ(rest.substr(kSize - sizeof first), std::string(sizeof first, '\xFF'));
    EXPECT_TRUE(in.IsEof());
    EXPECT_TRUE(in.IsFail());
    EXPECT_EQ(in.GetError(), LSOK);
  }
  server_.WaitAllRequests();
  // Only the first small read went through the cache: its 32 KiB and the
  // 32 KiB read ahead.
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_TRUE(server_.IsCached(handle, 0, kPage));
  EXPECT_FALSE(server_.IsCached(handle, 20 * kPage, kPage));
  EXPECT_EQ(server_.CachedItemCount(), 16);
  EXPECT_EQ(io_.ScatterCount(), 2u);
  char bytes[8];
  EXPECT_EQ(server_.ReadInto(handle, kSize - 4, sizeof bytes, bytes), 4u);
  EXPECT_EQ(server_.ReadInto(handle, kSize, sizeof bytes, bytes), 0u);
  EXPECT_EQ(server_.ReadInto(nullptr, 0, sizeof bytes, bytes), 0u);
  server_.CloseReadHandle(handle);
  GFileServerFunctions = previous;
}

TEST_F(FileServerTest, AskingAgainWithMoreUrgencyRaisesTheQueuedRequest) {
  const std::string name = Write("a.bin", 100000);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const Ref<FileRequest> first = server_.Request(nullptr, nullptr, 5, handle, 0, 3 * kPage);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsQueued());
  const Ref<FileRequest> second = server_.Request(nullptr, nullptr, 1, handle, kPage, kPage);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->Priority(), 1);
  // A less urgent ask leaves it alone.
  EXPECT_EQ(server_.Request(nullptr, nullptr, 9, handle, 0, kPage), first);
  EXPECT_EQ(first->Priority(), 1);
  EXPECT_TRUE(Wait(first));
  EXPECT_EQ(io_.ScatterCount(), 1u);
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, QueueIsSubmittedUpToPriority500OnceLongAndUrgentWorkAtOnce) {
  const std::string name = Write("a.bin", 60 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  std::vector<Ref<FileRequest>> requests;
  for (uint64_t page = 0; page < 52; ++page)
    requests.push_back(server_.Request(nullptr, nullptr, 600, handle, page * kPage, kPage));
  EXPECT_EQ(server_.QueuedRequests(), 52);
  EXPECT_EQ(server_.RequestsInFlight(), 0);
  requests.push_back(server_.Request(nullptr, nullptr, 0, handle, 55 * kPage, kPage));
  EXPECT_EQ(server_.RequestsInFlight(), 1);
  EXPECT_EQ(server_.QueuedRequests(), 52);
  EXPECT_FALSE(requests.back()->IsQueued());
  int64_t bytes = 0;
  EXPECT_EQ(server_.GetPendingCounts(&bytes), 52 + server_.Worker().OperationCount());
  EXPECT_EQ(bytes, 53 * static_cast<int64_t>(kPage));
  EXPECT_FLOAT_EQ(server_.GetLoad(), 1.0f);
  server_.SubmitAll();
  server_.WaitAllRequests();
  EXPECT_EQ(server_.QueuedRequests(), 0);
  server_.CloseReadHandle(handle);
}

// A range counts as loaded only when every page it touches is cached and
// loaded; the last page of the file is the short piece, and a range running
// past the end counts up to it, as a preload of it would.
TEST_F(FileServerTest, ARangeIsLoadedOnlyWhenEveryPageItTouchesIs) {
  const uint64_t fileSize = 6 * kPage + 100;
  const std::string name = Write("a.bin", fileSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_FALSE(server_.IsLoaded(handle, 0, kPage));
  // Pages 0 to 2 loaded, page 3 asked for but queued, the short page 6 loaded.
  ASSERT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, 3 * kPage)));
  ASSERT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 6 * kPage, 100)));
  Ref<FileRequest> queued = server_.Request(nullptr, nullptr, 600, handle, 3 * kPage, kPage);
  ASSERT_TRUE(queued && queued->IsQueued());

  struct Case {
    const char* what;
    uint64_t position;
    uint64_t size;
    bool loaded;
  };
  const Case cases[] = {
      {"whole loaded pages", 0, 3 * kPage, true},
      {"inside a page, off its start", kPage + 10, 20, true},
      {"into the queued page", 2 * kPage, kPage + 1, false},
      {"the queued page", 3 * kPage, kPage, false},
      {"a page never asked for", 4 * kPage, 1, false},
      {"the short last page", 6 * kPage, 100, true},
      {"past the end from the last page", 6 * kPage + 50, 10 * kPage, true},
      {"past the end over a missing page", 5 * kPage, 10 * kPage, false},
      {"empty", 0, 0, false},
      {"at the end", fileSize, kPage, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(server_.IsLoaded(handle, c.position, c.size), c.loaded);
  }
  EXPECT_FALSE(server_.IsLoaded(nullptr, 0, kPage));
  // Asking changed nothing: the queued request still waits.
  EXPECT_TRUE(queued->IsQueued());
  ASSERT_TRUE(Wait(std::move(queued)));
  EXPECT_TRUE(server_.IsLoaded(handle, 0, 4 * kPage));
  server_.FlushBankItems(handle);
  EXPECT_FALSE(server_.IsLoaded(handle, 0, kPage));
  server_.CloseReadHandle(handle);
}

// A flush while a piece is being read leaves that piece to its request,
// which completes with the file's bytes; the next flush drops it.
TEST_F(FileServerTest, FlushingABankLeavesThePieceARequestWaitsFor) {
  const std::string name = Write("a.bin", 4 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  ASSERT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, kPage)));
  io_.CloseGate();
  const Ref<RecordingHandler> handler = new RecordingHandler(-1);
  Ref<FileRequest> reading = server_.Request(handler.Get(), nullptr, 1, handle, 2 * kPage, kPage);
  ASSERT_TRUE(reading);
  server_.SubmitAll();
  io_.WaitForReadAtGate();
  server_.FlushBankItems(handle);
  EXPECT_FALSE(server_.IsCached(handle, 0, kPage));
  io_.OpenGate();
  ASSERT_TRUE(Wait(reading));
  server_.ProcessHandlers(-1);
  ASSERT_EQ(handler->Calls().size(), 1u);
  EXPECT_FALSE(handler->Calls().front().failed);
  EXPECT_EQ(Text(server_.GetRequestData(reading, kPage, 2 * kPage)),
            Expected(2 * kPage, kPage, 4 * kPage));
  reading = nullptr;
  server_.FlushBankItems(handle);
  EXPECT_FALSE(server_.IsCached(handle, 2 * kPage, kPage));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, FullyCachedRangeGivesACompleteRequestOffTheMainThreadAndNullOnIt) {
  for (const bool mainThread : {false, true}) {
    MainThreadScope scope(mainThread);
    {
      ScriptedFileServerIo io;
      FileServerST server(io);
      server.Start();
      const std::string name = Write("a.bin", 3 * kPage);
      _fileServerHandle* const handle = server.OpenReadHandle(name.c_str());
      Ref<FileRequest> load = server.Request(nullptr, nullptr, 1, handle, 0, 3 * kPage);
      EXPECT_TRUE(server.WaitUntilDone(load));
      const Ref<RecordingHandler> handler = new RecordingHandler(-1);
      const Ref<FileRequest> cached =
          server.Request(handler.Get(), nullptr, 1, handle, kPage, kPage);
      EXPECT_EQ(handler->Calls().size(), 1u);
      EXPECT_EQ(static_cast<bool>(cached), !mainThread);
      if (cached) {
        EXPECT_TRUE(cached->IsFinished());
        EXPECT_EQ(Text(server.GetRequestData(cached, kPage, kPage)),
                  Expected(kPage, kPage, 3 * kPage));
      }
      EXPECT_EQ(io.ScatterCount(), 1u);
      server.CloseReadHandle(handle);
    }
  }
}

// Concurrent requests over the same pieces, in flight together: no byte is
// read twice, and each request gets its data.
TEST_F(FileServerTest, OverlappingRequestsInFlightNeverReadAByteTwice) {
  const size_t size = 16 * kPage;
  const std::string name = Write("a.bin", size);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  io_.CloseGate();
  struct Range {
    uint64_t firstPage;
    uint64_t pages;
  };
  const std::vector<Range> ranges = {{0, 4},  {2, 4}, {1, 6}, {0, 8}, {3, 2},
                                     {10, 1}, {9, 3}, {8, 6}, {12, 1}};
  std::vector<Ref<FileRequest>> requests;
  for (const Range& range : ranges) {
    requests.push_back(
        server_.Request(nullptr, nullptr, 0, handle, range.firstPage * kPage, range.pages * kPage));
    ASSERT_TRUE(requests.back());
  }
  io_.OpenGate();
  for (const Ref<FileRequest>& request : requests) EXPECT_TRUE(Wait(request));

  std::vector<int> reads(16, 0);
  for (const RecordedIo& io : io_.Reads()) {
    for (uint64_t p = io.position; p < io.position + io.bytes; p += kPage) ++reads[p / kPage];
  }
  EXPECT_EQ(reads, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}));
  for (const Range& range : ranges) {
    for (uint64_t page = range.firstPage; page < range.firstPage + range.pages; ++page) {
      ASSERT_TRUE(server_.IsCached(handle, page * kPage, kPage)) << page;
      EXPECT_EQ(Text(server_.Read(handle, page * kPage, kPage)),
                Expected(page * kPage, kPage, size));
    }
  }
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, PreloadReusesItsRequestAndTellsTheHandlerOnce) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const Ref<RecordingHandler> handler = new RecordingHandler(-1);
  Ref<FileRequest> request;
  server_.Preload(request, handler.Get(), nullptr, 5, handle, 0, 4 * kPage);
  const FileRequest* const first = request.Get();
  ASSERT_NE(first, nullptr);
  server_.Preload(request, handler.Get(), nullptr, 3, handle, kPage, kPage);
  EXPECT_EQ(request.Get(), first);
  EXPECT_EQ(request->Priority(), 3);
  Ref<FileRequest> waited = request;
  EXPECT_TRUE(server_.WaitUntilDone(waited));
  server_.Update();
  ASSERT_EQ(handler->Calls().size(), 1u);
  EXPECT_FALSE(handler->Calls()[0].failed);
  EXPECT_TRUE(server_.Preload(request, nullptr, nullptr, 5, handle, 0, 4 * kPage));
  const FileRequestRange range = server_.GetRequestRange(request);
  EXPECT_EQ(range.handle, handle);
  EXPECT_EQ(range.size, 4 * kPage);
  EXPECT_EQ(Text(server_.GetRequestData(request, kPage, 2 * kPage)),
            Expected(2 * kPage, kPage, 8 * kPage));
  request.Free();
  server_.CloseReadHandle(handle);
}

// Handlers of the main-thread level run on the main thread, also when
// another thread owns the server.
TEST_F(FileServerTest, MainThreadHandlersRunOnlyOnTheMainThread) {
  const platform::ThreadId mainThread = platform::CurrentThreadId();
  const std::string name = Write("a.bin", 4 * kPage);
  const Ref<RecordingHandler> anyThread = new RecordingHandler(-1);
  const Ref<RecordingHandler> onMain = new RecordingHandler(0);
  const Ref<RecordingHandler> onMainAtOnce = new RecordingHandler(0);
  platform::ThreadId owner = 0;
  {
    ScriptedFileServerIo io;
    FileServerST server(io);
    platform::Thread thread("owner", [&] {
      owner = platform::CurrentThreadId();
      server.Start();
      _fileServerHandle* const handle = server.OpenReadHandle(name.c_str());
      Ref<FileRequest> request = server.Request(anyThread.Get(), nullptr, 1, handle, 0, 2 * kPage);
      server.AttachHandler(request, onMain.Get(), nullptr);
      request = server.Request(nullptr, nullptr, 1, handle, 0, 2 * kPage);
      server.WaitUntilDone(request);
      server.Request(onMainAtOnce.Get(), nullptr, 1, handle, 0, 0);
      server.Update();
      server.CloseReadHandle(handle);
    });
    thread.Join();
    EXPECT_TRUE(onMain->Calls().empty());
    EXPECT_TRUE(onMainAtOnce->Calls().empty());
    server.ProcessHandlers(0);
  }
  ASSERT_EQ(anyThread->Calls().size(), 1u);
  EXPECT_EQ(anyThread->Calls()[0].thread, owner);
  ASSERT_EQ(onMain->Calls().size(), 1u);
  EXPECT_EQ(onMain->Calls()[0].thread, mainThread);
  ASSERT_EQ(onMainAtOnce->Calls().size(), 1u);
  EXPECT_EQ(onMainAtOnce->Calls()[0].thread, mainThread);
}

// Cache size and eviction

TEST_F(FileServerTest, CacheSizeSetsTheStoreAndTheLimit) {
  struct Case {
    uint64_t bytes;
    uint64_t store;
    uint64_t limit;
  };
  for (const Case& c :
       {Case{100000000, 167108864, 100000000}, Case{0x20000000, 0x20000000, 0x20000000},
        Case{0, 0x4000000, 0}, Case{0x30000000, 0x20000000, 0x20000000}}) {
    server_.SetCacheSize(c.bytes);
    EXPECT_EQ(server_.StoreSize(), c.store) << c.bytes;
    EXPECT_EQ(server_.CacheSizeLimit(), c.limit) << c.bytes;
  }
  EXPECT_EQ(FileCacheSizeForMemoryLimit(0x40000000), 0x40000000u - 0x1C000000u);
  EXPECT_EQ(FileCacheSizeForMemoryLimit(0x10000000), 0x4000000u);
}

TEST_F(FileServerTest, MaintainKeepsTheLastALockedAndAnAwaitedPiece) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  Ref<FileRequest> held = server_.Request(nullptr, nullptr, 1, handle, 0, kPage);
  EXPECT_TRUE(Wait(held));
  EXPECT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, kPage, kPage)));
  io_.CloseGate();
  Ref<FileRequest> awaited = server_.Request(nullptr, nullptr, 0, handle, 2 * kPage, kPage);
  io_.WaitForReadAtGate();
  EXPECT_EQ(server_.CachedItemCount(), 3);

  server_.SetCacheSize(0);
  EXPECT_TRUE(server_.IsCached(handle, 0, kPage));       // locked by the held request
  EXPECT_FALSE(server_.IsCached(handle, kPage, kPage));  // free to go
  EXPECT_EQ(server_.CachedItemCount(), 2);               // and the one being loaded

  held.Free();
  server_.Maintain();
  EXPECT_EQ(server_.CachedItemCount(), 1);
  io_.OpenGate();
  EXPECT_TRUE(server_.WaitUntilDone(awaited));
  server_.Maintain();
  // Never the last one.
  EXPECT_EQ(server_.CachedItemCount(), 1);
  EXPECT_TRUE(server_.IsCached(handle, 2 * kPage, kPage));
  server_.CloseReadHandle(handle);
}

// Reads completed while the owner waited leave the cache over its limit;
// the next Update, which finds nothing else to do, evicts the oldest pieces
// down to it.
TEST_F(FileServerTest, UpdateEvictsWhatReadsCompletedElsewhereAddedBeyondTheLimit) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, kPage)));
  const uint64_t perPiece = server_.CachedBytes();
  server_.SetCacheSize(2 * perPiece);
  for (uint64_t page = 1; page < 4; ++page)
    EXPECT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, page * kPage, kPage)));
  EXPECT_EQ(server_.CachedItemCount(), 4);
  server_.Update();
  EXPECT_EQ(server_.CachedItemCount(), 2);
  EXPECT_FALSE(server_.IsCached(handle, 0, kPage));
  EXPECT_FALSE(server_.IsCached(handle, kPage, kPage));
  EXPECT_TRUE(server_.IsCached(handle, 3 * kPage, kPage));
  server_.Update();
  EXPECT_EQ(server_.CachedItemCount(), 2);
  server_.CloseReadHandle(handle);
}

// A sequential reader pushes the cache over its limit window by window, and
// fills what the limit evicts again at once: evicted pages keep their
// memory a moment, more of them than a cache keeps at other times.
TEST_F(FileServerTest, PagesTheLimitEvictsKeepTheirMemoryForTheReadsThatFollow) {
  constexpr int kPages = MemoryStore::kKeptFreePages + MemoryStore::kReleaseBatch +
                         2 * MemoryStore::kPagesPerRun;
  const std::string name = Write("a.bin", kPages * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const std::vector<const char*> memory = CachePages(handle, kPages);
  ASSERT_EQ(memory.size(), static_cast<size_t>(kPages));
  server_.SetCacheSize(0);
  ASSERT_EQ(server_.CachedItemCount(), 1);
  EXPECT_EQ(Resident(memory), static_cast<size_t>(kPages));
  server_.CloseReadHandle(handle);
}

// A reader going through a file larger than the cache, with no frame step,
// keeps the cache within its limit but for the windows read ahead.
TEST_F(FileServerTest, ASequentialReaderKeepsTheCacheWithinItsLimitBetweenFrames) {
  constexpr uint64_t kLimit = 1 << 20;
  constexpr uint64_t kSize = 16 << 20;
  server_.SetCacheSize(kLimit);
  const std::string name = Write("a.bin", kSize);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  uint64_t most = 0;
  for (uint64_t page = 0; page < kSize; page += kPage) {
    const PosQIStreamBuffer piece = server_.Read(handle, page, kPage);
    ASSERT_NE(piece.buffer, nullptr) << page;
    most = std::max(most, server_.CachedBytes());
  }
  // Beyond the limit: the window the reader is in and the two asked for
  // ahead of it, of at most 1 MiB each, with their records.
  EXPECT_LE(most, kLimit + 4 * (1 << 20)) << most;
  server_.CloseReadHandle(handle);
}

// A read that reuses the pages of evicted pieces takes them in ascending
// address order, whatever order the store gives them back in.
TEST_F(FileServerTest, AReadTakesTheEvictedPagesInAscendingAddressOrder) {
  constexpr int kWindowPages = 256;
  server_.SetCacheSize(kWindowPages * kPage);
  const std::string name = Write("a.bin", 2 * kWindowPages * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const std::vector<const char*> first = CachePages(handle, kWindowPages);
  ASSERT_EQ(first.size(), static_cast<size_t>(kWindowPages));
  // Every piece but one is evicted, oldest first, and its page kept free.
  server_.SetCacheSize(0);
  ASSERT_TRUE(Wait(
      server_.Request(nullptr, nullptr, 1, handle, kWindowPages * kPage, kWindowPages * kPage)));
  std::vector<const char*> second;
  for (int page = kWindowPages; page < 2 * kWindowPages; ++page) {
    const PosQIStreamBuffer piece = server_.Read(handle, page * kPage, kPage);
    ASSERT_NE(piece.buffer, nullptr) << page;
    second.push_back(piece.Data());
  }
  // The second read did reuse the first one's pages.
  EXPECT_LT(*std::min_element(second.begin(), second.end()), first.back());
  EXPECT_TRUE(std::is_sorted(second.begin(), second.end()));
  server_.CloseReadHandle(handle);
}

// Reads that bring the store to its size evict the oldest pieces for the
// pages they take; those pages, and the free ones the cache keeps for the
// reads that follow, keep their memory.
TEST_F(FileServerTest, PagesEvictedForAFullStoreKeepTheirMemory) {
  // Once the cache's size is 0 the store holds its headroom alone; the file
  // leaves more pages kept free than a store keeps at other times when the
  // store is full again.
  constexpr uint64_t kHeadroom = 64ull << 20;
  constexpr int kStorePages = static_cast<int>(kHeadroom / kPage);
  constexpr int kWindowPages = 256;
  constexpr int kPages = kStorePages + MemoryStore::kKeptFreePages + 4 * kWindowPages;
  server_.SetCacheSize(kPages * kPage - kHeadroom);
  const std::string name = Write("a.bin", kPages * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  const std::vector<const char*> memory = CachePages(handle, kPages);
  ASSERT_EQ(memory.size(), static_cast<size_t>(kPages));
  // Every piece but one is evicted, and its page kept free.
  server_.SetCacheSize(0);
  // The file again, a window at a time and with no frame step between: past
  // the store's size each window evicts the oldest pieces.
  for (int page = 0; page < kStorePages + 2 * kWindowPages; page += kWindowPages) {
    ASSERT_TRUE(
        Wait(server_.Request(nullptr, nullptr, 1, handle, page * kPage, kWindowPages * kPage)));
  }
  EXPECT_EQ(Resident(memory), static_cast<size_t>(kPages));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, FreeOnDemandFaceAgesAndReleasesTheCache) {
  const std::string name = Write("a.bin", 4 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_TRUE(Wait(server_.Request(nullptr, nullptr, 1, handle, 0, 2 * kPage)));
  RString cacheName;
  server_.GetName(cacheName);
  EXPECT_STREQ(cacheName.CStr(), "File cache");
  EXPECT_FALSE(server_.CountsForVirtualLimit());
  const size_t total = server_.MemoryControlled();
  EXPECT_EQ(total, server_.CachedBytes());
  EXPECT_GE(total, 2 * kPage);
  EXPECT_EQ(server_.MemoryControlledRecent(), total);
  server_.OnFrame();
  EXPECT_EQ(server_.MemoryControlledRecent(), total);
  server_.OnFrame();
  EXPECT_EQ(server_.MemoryControlledRecent(), 0u);
  EXPECT_EQ(server_.MemoryStoreBytesInUse(), 2 * kPage);
  EXPECT_EQ(server_.FreeAll(), total);
  EXPECT_EQ(server_.CachedItemCount(), 0);
  EXPECT_EQ(server_.MemoryStoreBytesInUse(), 0u);
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, FlushingAFileDropsItsPiecesSoARewriteIsReadAnew) {
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* handle = server_.OpenReadHandle(name.c_str());
  EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, 2 * kPage));
  server_.CloseReadHandle(handle);
  EXPECT_TRUE(server_.FlushReadHandle(name.c_str()));
  EXPECT_EQ(server_.CachedItemCount(), 0);
  EXPECT_EQ(server_.HandleCount(), 0);
  dir_.Write("a.bin", std::string(kPage, 'z'));
  handle = server_.OpenReadHandle(name.c_str());
  EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), std::string(kPage, 'z'));
  server_.CloseReadHandle(handle);
}

// A file changed on disk by someone else is never read from the pieces of
// its old bytes, even without a flush: the handle cache knows the file by
// its identity, not by its name alone.
TEST_F(FileServerTest, AFileChangedOnDiskIsReadAnewWithoutAFlush) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // Changes the file at the path to one page of the letter.
    void (*change)(const fs::path& path, char letter);
  };
  const Case cases[] = {
      {"rewritten in place, one second later",
       [](const fs::path& path, char letter) {
         const fs::file_time_type before = fs::last_write_time(path);
         std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
             << std::string(kPage, letter);
         fs::last_write_time(path, before + std::chrono::seconds(1));
       }},
      {"replaced by another file with the same size and time",
       [](const fs::path& path, char letter) {
         const fs::file_time_type before = fs::last_write_time(path);
         const fs::path other = path.string() + ".new";
         std::ofstream(other, std::ios::binary) << std::string(kPage, letter);
         fs::last_write_time(other, before);
         fs::rename(other, path);
       }},
  };
  char letter = 'a';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Write("changed.bin", kPage);
    _fileServerHandle* handle = server_.OpenReadHandle(name.c_str());
    EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, kPage));
    server_.CloseReadHandle(handle);

    c.change(name, ++letter);
    handle = server_.OpenReadHandle(name.c_str());
    EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), std::string(kPage, letter));
    server_.CloseReadHandle(handle);
    EXPECT_EQ(server_.HandleCount(), 1) << "the old handle is gone";
    EXPECT_TRUE(server_.FlushReadHandle(name.c_str()));
  }
}

// A scope promises that nothing rewrites the files read in it: a handle
// checked once is trusted until it ends. A change made before the scope
// began is still seen, and the trust never outlives the outermost scope.
TEST_F(FileServerTest, AnUnchangedFilesScopeChecksAFileOnceAndNoLongerThanItLasts) {
  namespace fs = std::filesystem;
  const std::string name = Write("scoped.bin", kPage);
  const auto replaceBy = [&name](char letter) {
    const fs::path other = name + ".new";
    std::ofstream(other, std::ios::binary) << std::string(kPage, letter);
    fs::rename(other, name);
  };
  const auto readNow = [this, &name] {
    _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
    const std::string text = Text(server_.Read(handle, 0, kPage)).substr(0, 1);
    server_.CloseReadHandle(handle);
    return text;
  };
  EXPECT_EQ(readNow(), Expected(0, 1, kPage));

  replaceBy('b');
  {
    const UnchangedFilesScope scope;
    EXPECT_EQ(readNow(), "b") << "a change before the scope began";
    {
      const UnchangedFilesScope nested;
      replaceBy('c');
      EXPECT_EQ(readNow(), "b") << "checked once in the scope";
    }
    EXPECT_EQ(readNow(), "b") << "the outer scope still holds";
  }
  EXPECT_EQ(readNow(), "c") << "after the scope";
  {
    const UnchangedFilesScope later;
    replaceBy('d');
    EXPECT_EQ(readNow(), "d") << "a later scope checks again";
  }
  EXPECT_EQ(UnchangedFilesScope::Current(), 0u);
}

// Handles are kept under the absolute path, so a flush by a relative name
// must find them too, or a rewrite is read from stale pieces.
TEST_F(FileServerTest, FlushingByARelativeNameDropsThePiecesOfThatFile) {
  Write("rel.bin", kPage);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  _fileServerHandle* handle = server_.OpenReadHandle("rel.bin");
  EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), Expected(0, kPage, kPage));
  server_.CloseReadHandle(handle);
  dir_.Write("rel.bin", std::string(kPage, 'y'));
  EXPECT_TRUE(server_.FlushReadHandle("rel.bin"));
  EXPECT_EQ(server_.CachedItemCount(), 0);
  EXPECT_EQ(server_.HandleCount(), 0);
  handle = server_.OpenReadHandle("rel.bin");
  EXPECT_EQ(Text(server_.Read(handle, 0, kPage)), std::string(kPage, 'y'));
  server_.CloseReadHandle(handle);
  std::filesystem::current_path(previous);
}

TEST_F(FileServerTest, StopKeepsHandlesMarkedToStayAndClearDropsEverything) {
  const std::string kept = Write("kept.bin", kPage);
  const std::string other = Write("other.bin", kPage);
  _fileServerHandle* const keptHandle = server_.OpenReadHandle(kept.c_str());
  server_.KeepReadHandleCached(keptHandle);
  _fileServerHandle* const otherHandle = server_.OpenReadHandle(other.c_str());
  server_.Read(keptHandle, 0, kPage);
  server_.Read(otherHandle, 0, kPage);
  server_.CloseReadHandle(keptHandle);
  server_.CloseReadHandle(otherHandle);
  server_.Stop();
  EXPECT_EQ(server_.HandleCount(), 1);
  EXPECT_TRUE(server_.IsCached(keptHandle, 0, kPage));
  server_.Clear();
  EXPECT_EQ(server_.HandleCount(), 0);
  EXPECT_EQ(server_.CachedItemCount(), 0);
}

// Read errors

TEST_F(FileServerTest, ReadErrorsAreLoggedAndReadAgainPageByPage) {
  struct Case {
    uint32_t error;
    const char* code;  // how the report line names the error, null for no line
  };
  const Case cases[] = {
      {platform::kErrorReadFault, "1e"},
      {platform::kErrorInvalidParameter, "ERROR_INVALID_PARAMETER"},
      {kErrorNoAccess, "ERROR_NOACCESS"},
      {kErrorHandleEof, nullptr},
  };
  UnsilencedLogs logs;
  const std::string name = Write("a.bin", 3 * kPage);
  for (const Case& c : cases) {
    RecordingFrameFunctions frames;
    RecordingGameFunctions game;
    ScriptedFileServerIo io;
    FileServerST server(io);
    // The end of the file is reported after all its bytes were read.
    io.FailScatter(c.error, c.error == kErrorHandleEof ? 3 * kPage : 0);
    _fileServerHandle* const handle = server.OpenReadHandle(name.c_str());
    EXPECT_TRUE(Text(server.Read(handle, 0, kPage)) == Expected(0, kPage, 3 * kPage)) << c.error;
    EXPECT_TRUE(frames.Texts(Slot::ErrF).empty()) << c.error;
    if (c.code != nullptr) {
      EXPECT_EQ(frames.Texts(Slot::LstF).front(), "File read error: " + name + "," + c.code);
      // One scatter read, then one read per page.
      const std::vector<RecordedIo> reads = io.Reads();
      ASSERT_EQ(reads.size(), 4u);
      EXPECT_EQ(reads[1], (RecordedIo{false, 0, kPage}));
      EXPECT_EQ(reads[3], (RecordedIo{false, 2 * kPage, kPage}));
    } else {
      EXPECT_TRUE(frames.Texts(Slot::LstF).empty());
    }
    if (c.error == kErrorNoAccess) {
      // Where the pages lie, for the report.
      EXPECT_TRUE(frames.Contains(Slot::LstF, ", state COMMIT, protect READWRITE, type PRIVATE"));
    }
    EXPECT_TRUE(game.reports.empty());
    server.CloseReadHandle(handle);
  }
}

TEST_F(FileServerTest, FailedRecoveryIsReportedAsFatalAndTheStreamFails) {
  UnsilencedLogs logs;
  RecordingFrameFunctions frames;
  RecordingGameFunctions game;
  const std::string name = Write("a.bin", 3 * kPage);
  QIFileServerFunctions* const previous = GFileServerFunctions;
  GFileServerFunctions = &server_;
  io_.FailScatter(platform::kErrorReadFault);
  io_.FailPage(platform::kErrorGenFailure);
  {
    QIFStream in;
    in.Open(name.c_str());
    char bytes[16];
    EXPECT_EQ(in.Read(bytes, sizeof bytes), 0u);
    // Not the end of the file: a read error.
    EXPECT_TRUE(in.IsFail());
    EXPECT_EQ(in.GetError(), LSDiskError);
  }
  GFileServerFunctions = previous;
  EXPECT_TRUE(frames.Contains(Slot::LstF, "  ReadFile error 1f, offset 0, address "));
  EXPECT_TRUE(
      frames.Contains(Slot::LstF, "  File read recovery from error 1e has failed with error 1f"));
  ASSERT_EQ(game.reports.size(), 1u);
  EXPECT_EQ(game.reports[0].error, platform::kErrorGenFailure);
  EXPECT_EQ(game.reports[0].name, name);
  EXPECT_TRUE(game.reports[0].fatal);
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "Request failed, attempting New fallback"));
  // Nothing of the failed read stays cached.
  EXPECT_EQ(server_.CachedItemCount(), 0);
}

TEST_F(FileServerTest, MemoryShortageStallsTheReadUntilMaintenanceRetriesIt) {
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  for (const uint32_t error : {platform::kErrorNotEnoughMemory, kErrorOutOfMemory,
                               kErrorNoSystemResources, kErrorComOutOfMemory}) {
    io_.FailScatter(error);
  }
  Ref<FileRequest> request = server_.Request(nullptr, nullptr, 0, handle, 0, 2 * kPage);
  EXPECT_TRUE(server_.WaitUntilDone(request));
  EXPECT_EQ(Text(server_.Read(handle, kPage, kPage)), Expected(kPage, kPage, 2 * kPage));
  const std::vector<RecordedIo> reads = io_.Reads();
  EXPECT_EQ(reads, std::vector<RecordedIo>(5, RecordedIo{true, 0, 2 * kPage}));
  server_.CloseReadHandle(handle);
}

TEST_F(FileServerTest, IncompleteReadReportIsFatalAndTellsHandlersOfTheFailure) {
  RecordingFrameFunctions frames;
  RecordingGameFunctions game;
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  io_.FailScatter(kErrorIoIncomplete, 2 * kPage);
  const Ref<RecordingHandler> handler = new RecordingHandler(-1);
  Ref<FileRequest> request = server_.Request(handler.Get(), nullptr, 0, handle, 0, 2 * kPage);
  server_.WaitUntilDone(request);
  server_.Update();
  EXPECT_TRUE(frames.Contains(Slot::ErrF, "Not completed, but reported it has completed."));
  ASSERT_EQ(game.reports.size(), 1u);
  EXPECT_EQ(game.reports[0].error, kErrorIoIncomplete);
  ASSERT_EQ(handler->Calls().size(), 1u);
  EXPECT_TRUE(handler->Calls()[0].failed);
  EXPECT_EQ(server_.CachedItemCount(), 0);
  server_.CloseReadHandle(handle);
}

// Every stream test also runs through the program's file server, which is
// the installed file functions (or its asynchronous front end, when the
// tests run in that mode); this checks it is.
TEST(GlobalFileServerTest, IsTheInstalledFileFunctions) {
  if (GFileServerFunctions->IsAsynchronous()) {
    EXPECT_EQ(GFileServerFunctions, static_cast<QIFileServerFunctions*>(&TheFileServerAsync()));
    EXPECT_TRUE(TheFileServerAsync().IsStarted());
  } else {
    EXPECT_EQ(GFileServerFunctions, static_cast<QIFileServerFunctions*>(&TheFileServer()));
  }
  EXPECT_EQ(GFileWriteFunctions, static_cast<QIFileWriteFunctions*>(&TheFileServer()));
}

}  // namespace
}  // namespace file_server_test
