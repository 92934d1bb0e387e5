#include "banks/fileserver/file_server_async.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_start.h"
#include "banks/fileserver/overlapped_operation.h"
#include "banks/fileserver/request_completion.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/jobs/cpu_count.h"
#include "core/memory/free_on_demand.h"
#include "platform/thread.h"
#include "tests/banks/fileserver/scripted_file_server_io.h"
#include "tests/banks/recording_file_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFileFunctions;
using vorn::test::ScriptedFileServerIo;
using vorn::test::TempDir;

constexpr uint64_t kPage = 4096;
using Number = FileServerActObj::CommandNumber;

// Records every call it gets, with the calling thread.
class RecordingHandler : public RequestableObject {
 public:
  explicit RecordingHandler(int level) : level_(level) {}

  int GetHandlerLevel() const override { return level_; }
  void RequestDone(RequestContext* context, bool failed) override {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.push_back(platform::CurrentThreadId());
  }
  std::vector<platform::ThreadId> Threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  const int level_;
  mutable std::mutex mutex_;
  std::vector<platform::ThreadId> threads_;
};

// A front end that records the commands it executes, with their threads,
// and can be held before a command of a given number until released.
class RecordingFrontEnd : public FileServerActObjImpl {
 public:
  using FileServerActObjImpl::FileServerActObjImpl;
  ~RecordingFrontEnd() override { Stop(); }

  struct Executed {
    int32_t number;
    platform::ThreadId thread;
    friend bool operator==(const Executed&, const Executed&) = default;
  };

  std::vector<int32_t> Numbers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int32_t> numbers;
    for (const Executed& executed : executed_) numbers.push_back(executed.number);
    return numbers;
  }
  std::vector<Executed> Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return executed_;
  }
  int Count(int32_t number) const {
    const std::vector<int32_t> numbers = Numbers();
    return static_cast<int>(std::count(numbers.begin(), numbers.end(), number));
  }
  void ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    executed_.clear();
  }
  // The next command of the number holds the thread before it runs.
  void HoldBefore(int32_t number) {
    released_.Reset();
    holdAfter_.store(number);
  }
  void Release() { released_.Set(); }
  // Two round trips: the index maintenance after the first has run.
  void Sync(_fileServerHandle* handle) {
    CheckReadHandle(handle);
    CheckReadHandle(handle);
  }

 protected:
  void OnCommandExecuting(int32_t number) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      executed_.push_back(Executed{number, platform::CurrentThreadId()});
    }
    int32_t expected = number;
    if (holdAfter_.compare_exchange_strong(expected, -1)) released_.Wait();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Executed> executed_;
  std::atomic<int32_t> holdAfter_{-1};
  platform::Event released_{platform::EventReset::Manual};
};

// Makes the calling thread the main thread for its lifetime.
class MainThreadScope {
 public:
  MainThreadScope() : previous_(FrameFunctions().GetMainThread()) {
    FrameFunctions().SetMainThread();
  }
  ~MainThreadScope() {
    if (previous_ != platform::CurrentThreadId()) ForgetMainThread();
  }

 private:
  uint32_t previous_;
};

// Waits until the condition holds, however long the other threads take.
template <class Condition>
void WaitUntil(const Condition& condition) {
  while (!condition()) std::this_thread::yield();
}

// Asks for a preload again until its data is there.
bool PreloadUntilDone(QIFileServerFunctions& functions, FileReqRef& completion,
                      RequestableObject* requester, int32_t priority, _fileServerHandle* handle,
                      uint64_t position, uint64_t size) {
  WaitUntil([&] {
    return functions.Preload(completion, requester, nullptr, priority, handle, position, size);
  });
  return true;
}

std::string Text(const PosQIStreamBuffer& piece) {
  return piece.buffer ? std::string(piece.Data(), piece.length) : std::string();
}

class FileServerAsyncTest : public ::testing::Test {
 protected:
  FileServerAsyncTest() { frontEnd_.Start(); }
  ~FileServerAsyncTest() override {
    io_.OpenGate();
    frontEnd_.Stop();
    TheFileHandlerReleaseList().Drain();
  }

  std::string Write(const std::string& name, size_t size) {
    return dir_.Write(name, RecordingFileFunctions::Pattern(size)).string();
  }
  static std::string Expected(uint64_t position, uint64_t size, size_t fileSize) {
    // What the file holds there, the read cut at its end.
    const uint64_t length = position < fileSize ? std::min<uint64_t>(size, fileSize - position) : 0;
    return RecordingFileFunctions::PatternRange(position, static_cast<size_t>(length));
  }
  // A reader of a fresh file of the pages (the attempt names it) that has
  // read its first two windows, having reached the second asked for the
  // next, whose read the worker holds at the closed gate. Null, with the
  // gate open and the handle closed, when no read came to the gate: a
  // reader that found the front end's thread holding the server at every
  // page of a window leaves the next one to its first miss, which a loaded
  // machine can make happen in any one attempt.
  _fileServerHandle* ReaderAtGatedWindow(int attempt, uint64_t pages) {
    // Far longer than the worker takes to come to a read it was given.
    constexpr uint32_t kNoReadAtGateMs = 10000;
    const std::string name = Write("a" + std::to_string(attempt) + ".bin", pages * kPage);
    _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
    // The first miss reads 8 pages and 8 ahead.
    EXPECT_EQ(Text(frontEnd_.Read(handle, 0, kPage)), Expected(0, kPage, pages * kPage));
    WaitUntil([&] { return server_.IsCached(handle, 15 * kPage, kPage); });
    frontEnd_.ClearLog();
    io_.CloseGate();
    for (uint64_t page = 8; page < 16; ++page) {
      EXPECT_EQ(Text(frontEnd_.Read(handle, page * kPage, kPage)),
                Expected(page * kPage, kPage, pages * kPage));
    }
    if (io_.WaitForReadAtGate(kNoReadAtGateMs)) return handle;
    io_.OpenGate();
    frontEnd_.CloseReadHandle(handle);
    return nullptr;
  }
  platform::ThreadId FrontEndThread() const {
    const auto log = frontEnd_.Log();
    return log.empty() ? 0 : log.front().thread;
  }

  MainThreadScope mainThread_;
  TempDir dir_;
  ScriptedFileServerIo io_;
  FileServerST server_{io_};
  RecordingFrontEnd frontEnd_{server_};
};

TEST_F(FileServerAsyncTest, CommandsRunInQueuedOrderOnTheFrontEndThread) {
  const std::string first = Write("first.bin", kPage);
  const std::string second = Write("second.bin", kPage);
  _fileServerHandle* const other = frontEnd_.OpenReadHandle(second.c_str());
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(first.c_str());
  ASSERT_NE(handle, nullptr);
  // These queue up while the thread is held.
  frontEnd_.HoldBefore(Number::kSubmitAll);
  frontEnd_.SubmitAll();
  frontEnd_.CloseReadHandle(other);
  frontEnd_.SubmitAll();
  frontEnd_.Release();
  EXPECT_EQ(frontEnd_.GetFileSize(handle), kPage);
  frontEnd_.CloseReadHandle(handle);
  frontEnd_.Sync(nullptr);

  EXPECT_EQ(frontEnd_.Numbers(),
            (std::vector<int32_t>{Number::kOpenReadHandle, Number::kOpenReadHandle,
                                  Number::kSubmitAll, Number::kCloseReadHandle, Number::kSubmitAll,
                                  Number::kGetFileSize, Number::kCloseReadHandle,
                                  Number::kCheckReadHandle, Number::kCheckReadHandle}));
  const platform::ThreadId frontEndThread = FrontEndThread();
  EXPECT_NE(frontEndThread, platform::CurrentThreadId());
  EXPECT_EQ(platform::ThreadName(frontEndThread), "FileServerAsync");
  for (const auto& executed : frontEnd_.Log()) EXPECT_EQ(executed.thread, frontEndThread);
  EXPECT_EQ(server_.HandlesWithClientUses(), 0);
}

TEST_F(FileServerAsyncTest, AnswersMatchThePlainServer) {
  const std::string name = Write("a.bin", 3 * kPage + 100);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(frontEnd_.CheckReadHandle(handle));
  EXPECT_EQ(frontEnd_.GetFileSize(handle), 3 * kPage + 100);
  EXPECT_EQ(frontEnd_.GetFileTime(handle), server_.GetFileTime(handle));
  EXPECT_NE(frontEnd_.GetFileTime(handle), 0u);
  EXPECT_EQ(frontEnd_.GetWinHandle(handle), server_.GetWinHandle(handle));
  EXPECT_STREQ(frontEnd_.GetReadHandleName(handle).CStr(), name.c_str());
  EXPECT_EQ(frontEnd_.GetPageSize(), static_cast<int32_t>(kPage));
  EXPECT_TRUE(frontEnd_.IsAsynchronous());
  EXPECT_EQ(Text(frontEnd_.Read(handle, 3 * kPage, 100)),
            Expected(3 * kPage, 100, 3 * kPage + 100));
  frontEnd_.CloseReadHandle(handle);

  // A missing file gives a null handle, and a time of 0.
  EXPECT_EQ(frontEnd_.OpenReadHandle(dir_.File("missing.bin").c_str()), nullptr);
  EXPECT_FALSE(frontEnd_.CheckReadHandle(nullptr));
  EXPECT_EQ(frontEnd_.GetWinHandle(nullptr), -1);
  EXPECT_EQ(frontEnd_.RequestFileTime(dir_.File("missing.bin").c_str())->GetResult(), 0u);
}

TEST_F(FileServerAsyncTest, PreloadsOfOneRangeShareACompletionAndAMoreUrgentOneMakesANew) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  const Ref<RecordingHandler> requester = new RecordingHandler(-1);
  io_.CloseGate();

  FileReqRef completion;
  EXPECT_FALSE(frontEnd_.Preload(completion, requester.Get(), nullptr, 5, handle, 0, 2 * kPage));
  const FileRequestCompletionRefCount* const first = completion.Get();
  ASSERT_NE(first, nullptr);
  // The same requester again, within the range, as or less urgent: shared.
  struct Case {
    int32_t priority;
    uint64_t position;
    uint64_t size;
  };
  for (const Case& c : {Case{5, 0, 2 * kPage}, Case{5, kPage, 100}, Case{9, 0, kPage}}) {
    EXPECT_FALSE(frontEnd_.Preload(completion, requester.Get(), nullptr, c.priority, handle,
                                   c.position, c.size));
    EXPECT_EQ(completion.Get(), first) << c.priority << " " << c.position;
  }
  frontEnd_.Sync(handle);
  EXPECT_EQ(frontEnd_.Count(Number::kPreloadCompletion), 1);

  // More urgent: a new completion replaces the loading one.
  EXPECT_FALSE(frontEnd_.Preload(completion, requester.Get(), nullptr, 1, handle, 0, 2 * kPage));
  const FileRequestCompletionRefCount* const urgent = completion.Get();
  EXPECT_NE(urgent, first);
  frontEnd_.Sync(handle);
  EXPECT_EQ(frontEnd_.Count(Number::kPreloadCompletion), 2);
  EXPECT_EQ(frontEnd_.IndexedCompletionCount(name.c_str()), 1);

  io_.OpenGate();
  EXPECT_TRUE(PreloadUntilDone(frontEnd_, completion, requester.Get(), 1, handle, 0, 2 * kPage));
  EXPECT_EQ(completion.Get(), urgent);
  // A finished preload is found by a later one of the requester that does
  // not hold it, and by one of nobody in particular; another requester's
  // gets its own.
  FileReqRef again;
  EXPECT_TRUE(frontEnd_.Preload(again, requester.Get(), nullptr, 3, handle, kPage, kPage));
  EXPECT_EQ(again.Get(), urgent);
  FileReqRef anyone;
  EXPECT_TRUE(frontEnd_.Preload(anyone, nullptr, nullptr, 3, handle, 0, kPage));
  EXPECT_EQ(anyone.Get(), urgent);
  const Ref<RecordingHandler> stranger = new RecordingHandler(-1);
  FileReqRef theirs;
  frontEnd_.Preload(theirs, stranger.Get(), nullptr, 3, handle, 0, kPage);
  EXPECT_NE(theirs.Get(), urgent);
  frontEnd_.Sync(handle);
  EXPECT_EQ(frontEnd_.Count(Number::kPreloadCompletion), 3);

  // The finished completion answers the stream's questions directly.
  EXPECT_EQ(Text(frontEnd_.GetRequestData(completion, kPage, kPage)),
            Expected(kPage, kPage, 8 * kPage));
  const FileRequestRange range = frontEnd_.GetRequestRange(completion);
  EXPECT_EQ(range.handle, handle);
  EXPECT_EQ(range.start, 0u);
  EXPECT_EQ(range.size, 2 * kPage);
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, ReadsOfAFinishedPreloadNeedNoCommand) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  FileReqRef completion;
  ASSERT_TRUE(PreloadUntilDone(frontEnd_, completion, nullptr, 5, handle, 0, 4 * kPage));
  for (uint64_t page = 0; page < 4; ++page) {
    EXPECT_EQ(Text(frontEnd_.Read(handle, page * kPage, kPage)),
              Expected(page * kPage, kPage, 8 * kPage));
  }
  // A preload nobody asked about again since it finished serves reads too.
  FileReqRef ahead;
  frontEnd_.Preload(ahead, nullptr, nullptr, 5, handle, 7 * kPage, kPage);
  WaitUntil([&] { return server_.IsCached(handle, 7 * kPage, kPage); });
  EXPECT_EQ(Text(frontEnd_.Read(handle, 7 * kPage, kPage)), Expected(7 * kPage, kPage, 8 * kPage));
  EXPECT_EQ(frontEnd_.Count(Number::kRead), 0);
  // Outside the preloads: read on this thread while the front end is idle,
  // else by a command.
  EXPECT_EQ(Text(frontEnd_.Read(handle, 6 * kPage, kPage)), Expected(6 * kPage, kPage, 8 * kPage));
  EXPECT_LE(frontEnd_.Count(Number::kRead), 1);
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, ACachedPageIsReadOnTheCallersThreadWithoutACommand) {
  const std::string name = Write("a.bin", 16 * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  // The first read misses: it reads 32 KiB and 32 KiB ahead, on this thread
  // while the front end is idle, else by a command.
  EXPECT_EQ(Text(frontEnd_.Read(handle, 0, kPage)), Expected(0, kPage, 16 * kPage));
  const int commands = frontEnd_.Count(Number::kRead);
  EXPECT_LE(commands, 1);
  WaitUntil([&] { return server_.IsCached(handle, 15 * kPage, kPage); });
  for (uint64_t page = 1; page < 16; ++page) {
    EXPECT_EQ(Text(frontEnd_.Read(handle, page * kPage, kPage)),
              Expected(page * kPage, kPage, 16 * kPage));
  }
  EXPECT_EQ(frontEnd_.Count(Number::kRead), commands);
  // Large reads go past the cache on the caller's thread too.
  std::string bytes(10 * kPage, '\0');
  EXPECT_EQ(frontEnd_.ReadInto(handle, 3, bytes.size(), bytes.data()), bytes.size());
  EXPECT_EQ(bytes, Expected(3, bytes.size(), 16 * kPage));
  EXPECT_EQ(frontEnd_.Count(Number::kRead), commands);
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, ASequentialReadersMissesWhileTheFrontEndIsIdleAreReadOnItsThread) {
  constexpr uint64_t kPages = 256;
  const std::string name = Write("a.bin", kPages * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  frontEnd_.Sync(handle);
  frontEnd_.ClearLog();
  // A scattered miss goes through a command.
  EXPECT_EQ(Text(frontEnd_.Read(handle, 200 * kPage, kPage)),
            Expected(200 * kPage, kPage, kPages * kPage));
  EXPECT_EQ(frontEnd_.Count(Number::kRead), 1);
  frontEnd_.ClearLog();
  // Read in order, the file misses at the start of each window. With no
  // command queued the reader reads itself; only a moment when the front
  // end's thread drives the server sends one through a command.
  int misses = 0;
  for (uint64_t page = 0; page < 192; ++page) {
    if (!server_.IsCached(handle, page * kPage, kPage)) ++misses;
    EXPECT_EQ(Text(frontEnd_.Read(handle, page * kPage, kPage)),
              Expected(page * kPage, kPage, kPages * kPage));
  }
  // Six windows: the next is asked for as the reader reaches each, so it
  // may be loaded already; those it is not are read or waited for on the
  // reader's thread.
  EXPECT_LE(frontEnd_.Count(Number::kRead), misses);
  EXPECT_LT(frontEnd_.Count(Number::kRead), 6);
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, APreloadJoiningAReadersReadAheadHasItsReadWakeTheFrontEnd) {
  constexpr uint64_t kPages = 64;
  constexpr int kAttempts = 5;
  bool joined = false;
  for (int attempt = 0; attempt < kAttempts && !joined; ++attempt) {
    // Reaching the pages read ahead asked on this thread for 16 pages and
    // 32 after them, which only this reader waits for: their reads would
    // not wake the front end.
    _fileServerHandle* const handle = ReaderAtGatedWindow(attempt, kPages);
    if (handle == nullptr) continue;
    // A preload of exactly that window joins its request, whose read now
    // wakes the front end when performed, which tells the requester.
    const Ref<RecordingHandler> requester = new RecordingHandler(0);
    FileReqRef completion;
    EXPECT_FALSE(frontEnd_.Preload(completion, requester.Get(), nullptr, 5, handle, 16 * kPage,
                                   16 * kPage));
    frontEnd_.Sync(handle);
    const auto* const preloaded = dynamic_cast<const RequestCompletion*>(completion.Get());
    ASSERT_NE(preloaded, nullptr);
    ASSERT_TRUE(preloaded->Request());
    EXPECT_EQ(preloaded->Request()->FullStart(), 16 * kPage);
    const Ref<IOverlapped> read = preloaded->Request()->ReadOperation();
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->TellsOwner());
    joined = true;
    io_.OpenGate();
    EXPECT_TRUE(PreloadUntilDone(frontEnd_, completion, requester.Get(), 5, handle, 16 * kPage,
                                 16 * kPage));
    WaitUntil([&] { return server_.IsCached(handle, (kPages - 1) * kPage, kPage); });
    frontEnd_.CloseReadHandle(handle);
  }
  EXPECT_TRUE(joined);
}

TEST_F(FileServerAsyncTest, ASequentialReaderWaitsForTheWorkersReadOfItsNextWindowWithoutACommand) {
  constexpr uint64_t kPages = 64;
  // A reader that finds the front end's thread driving the server for more
  // than a few turns rightly falls back to a command, which a loaded machine
  // can make happen in any one run; a reader that always sends one fails
  // every attempt.
  constexpr int kAttempts = 5;
  bool withoutACommand = false;
  for (int attempt = 0; attempt < kAttempts && !withoutACommand; ++attempt) {
    // The worker holds the window's read before the reader comes to it: a
    // reader that came first would find the window asked for but not yet
    // taken by the worker, and rightly ask the front end for it.
    _fileServerHandle* const handle = ReaderAtGatedWindow(attempt, kPages);
    if (handle == nullptr) continue;
    PosQIStreamBuffer piece;
    platform::Thread reader("reader", [&] { piece = frontEnd_.Read(handle, 16 * kPage, kPage); });
    io_.OpenGate();
    reader.Join();
    EXPECT_EQ(Text(piece), Expected(16 * kPage, kPage, kPages * kPage));
    withoutACommand = frontEnd_.Count(Number::kRead) == 0;
    // The windows after it are read before the next attempt closes the gate.
    WaitUntil([&] { return server_.IsCached(handle, (kPages - 1) * kPage, kPage); });
    frontEnd_.CloseReadHandle(handle);
  }
  EXPECT_TRUE(withoutACommand);
}

TEST_F(FileServerAsyncTest, AReadOfALoadingPreloadWaitsForItThroughACommand) {
  const std::string name = Write("a.bin", 8 * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  io_.CloseGate();
  FileReqRef completion;
  EXPECT_FALSE(frontEnd_.Preload(completion, nullptr, nullptr, 5, handle, 4 * kPage, kPage));
  PosQIStreamBuffer piece;
  platform::Thread reader("reader", [&] { piece = frontEnd_.Read(handle, 4 * kPage, kPage); });
  WaitUntil([&] { return frontEnd_.Count(Number::kRead) != 0; });
  // Not there yet: the stream gets nothing from the completion.
  EXPECT_FALSE(frontEnd_.GetRequestData(completion, kPage, 4 * kPage).buffer);
  EXPECT_EQ(frontEnd_.GetRequestRange(completion).size, 0u);
  io_.OpenGate();
  reader.Join();
  EXPECT_EQ(Text(piece), Expected(4 * kPage, kPage, 8 * kPage));
  EXPECT_EQ(frontEnd_.Count(Number::kRead), 1);
  // The read of exactly its range finished the completion.
  EXPECT_TRUE(frontEnd_.Preload(completion, nullptr, nullptr, 5, handle, 4 * kPage, kPage));
  EXPECT_EQ(io_.ScatterCount(), 1u);
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, EntriesExpireAfter8FramesWhenDoneAnd80Otherwise) {
  const std::string done = Write("done.bin", 4 * kPage);
  const std::string loading = Write("loading.bin", 4 * kPage);
  _fileServerHandle* const doneHandle = frontEnd_.OpenReadHandle(done.c_str());
  _fileServerHandle* const loadingHandle = frontEnd_.OpenReadHandle(loading.c_str());
  {
    FileReqRef completion;
    ASSERT_TRUE(PreloadUntilDone(frontEnd_, completion, nullptr, 5, doneHandle, 0, kPage));
  }
  const int32_t start = FreeOnDemandFrameNumber();
  io_.CloseGate();
  {
    FileReqRef completion;
    EXPECT_FALSE(frontEnd_.Preload(completion, nullptr, nullptr, 5, loadingHandle, 0, kPage));
  }
  const auto advanceTo = [&](int32_t frames) {
    while (FreeOnDemandFrameNumber() - start < frames) FreeOnDemandFrame();
    frontEnd_.Sync(doneHandle);
  };
  EXPECT_EQ(frontEnd_.IndexedFileCount(), 2);
  advanceTo(8);
  EXPECT_EQ(frontEnd_.IndexedCompletionCount(done.c_str()), 1);
  advanceTo(9);
  EXPECT_EQ(frontEnd_.IndexedCompletionCount(done.c_str()), 0);
  EXPECT_EQ(frontEnd_.IndexedCompletionCount(loading.c_str()), 1);
  advanceTo(80);
  EXPECT_EQ(frontEnd_.IndexedCompletionCount(loading.c_str()), 1);
  advanceTo(81);
  EXPECT_EQ(frontEnd_.IndexedFileCount(), 0);
  io_.OpenGate();
  frontEnd_.CloseReadHandle(doneHandle);
  frontEnd_.CloseReadHandle(loadingHandle);
}

TEST_F(FileServerAsyncTest, RequestFileTimeReturnsBeforeTheTimeIsKnown) {
  const std::string name = Write("a.bin", 100);
  frontEnd_.HoldBefore(Number::kGetFileTime);
  const Ref<FutureValue<uint32_t>> time = frontEnd_.RequestFileTime(name.c_str());
  EXPECT_FALSE(time->IsReady());
  frontEnd_.Release();
  _fileServerHandle* const handle = server_.OpenReadHandle(name.c_str());
  EXPECT_EQ(time->GetResult(), server_.GetFileTime(handle));
  frontEnd_.Sync(nullptr);
  // The handle it opened was closed after the time was read.
  EXPECT_EQ(server_.HandleUses(handle), 1);
  server_.CloseReadHandle(handle);
  const std::vector<int32_t> numbers = frontEnd_.Numbers();
  EXPECT_EQ(std::vector<int32_t>(numbers.begin(), numbers.begin() + 3),
            (std::vector<int32_t>{Number::kOpenReadHandle, Number::kGetFileTime,
                                  Number::kCloseReadHandle}));
}

TEST_F(FileServerAsyncTest, StoppingRunsQueuedCommandsFirstAndLaterOnesRunAtOnce) {
  const std::string name = Write("a.bin", kPage);
  _fileServerHandle* const first = frontEnd_.OpenReadHandle(name.c_str());
  _fileServerHandle* const second = frontEnd_.OpenReadHandle(name.c_str());
  frontEnd_.HoldBefore(Number::kCloseReadHandle);
  frontEnd_.CloseReadHandle(first);
  frontEnd_.CloseReadHandle(second);
  platform::Thread stopper("stopper", [&] { frontEnd_.Stop(); });
  // The stop is asked for while the commands are still queued.
  WaitUntil([&] { return frontEnd_.StopRequested(); });
  frontEnd_.Release();
  stopper.Join();
  EXPECT_FALSE(frontEnd_.IsStarted());
  EXPECT_EQ(frontEnd_.Numbers(),
            (std::vector<int32_t>{Number::kOpenReadHandle, Number::kOpenReadHandle,
                                  Number::kCloseReadHandle, Number::kCloseReadHandle}));
  EXPECT_EQ(server_.HandleCount(), 0);

  // With the thread gone, a command runs on the caller's thread.
  EXPECT_EQ(frontEnd_.GetFileSize(nullptr), 0u);
  EXPECT_EQ(frontEnd_.Log().back(),
            (RecordingFrontEnd::Executed{Number::kGetFileSize, platform::CurrentThreadId()}));
}

TEST_F(FileServerAsyncTest, FlushingAFileForgetsItsPreloadsAndDropsItsPieces) {
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* handle = frontEnd_.OpenReadHandle(name.c_str());
  FileReqRef completion;
  ASSERT_TRUE(PreloadUntilDone(frontEnd_, completion, nullptr, 5, handle, 0, 2 * kPage));
  completion.Free();
  frontEnd_.CloseReadHandle(handle);
  EXPECT_TRUE(frontEnd_.FlushReadHandle(name.c_str()));
  EXPECT_EQ(frontEnd_.IndexedFileCount(), 0);
  EXPECT_EQ(server_.CachedItemCount(), 0);
  dir_.Write("a.bin", std::string(kPage, 'z'));
  handle = frontEnd_.OpenReadHandle(name.c_str());
  EXPECT_EQ(Text(frontEnd_.Read(handle, 0, kPage)), std::string(kPage, 'z'));
  frontEnd_.CloseReadHandle(handle);
}

// The index knows the file by the absolute name it was opened under; a
// flush by a relative name must still let go of its preloads, whose
// requests would otherwise keep the old handle and its pieces.
TEST_F(FileServerAsyncTest, FlushingByAnotherNameOfTheFileForgetsItsPreloadsToo) {
  const std::string name = Write("rel.bin", kPage);
  _fileServerHandle* handle = frontEnd_.OpenReadHandle(name.c_str());
  FileReqRef completion;
  ASSERT_TRUE(PreloadUntilDone(frontEnd_, completion, nullptr, 5, handle, 0, kPage));
  completion.Free();
  frontEnd_.CloseReadHandle(handle);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  dir_.Write("rel.bin", std::string(kPage, 'y'));
  EXPECT_TRUE(frontEnd_.FlushReadHandle("rel.bin"));
  std::filesystem::current_path(previous);
  EXPECT_EQ(frontEnd_.IndexedFileCount(), 0);
  EXPECT_EQ(server_.HandleCount(), 0);
  handle = frontEnd_.OpenReadHandle(name.c_str());
  EXPECT_EQ(Text(frontEnd_.Read(handle, 0, kPage)), std::string(kPage, 'y'));
  frontEnd_.CloseReadHandle(handle);
}

TEST_F(FileServerAsyncTest, AHandlerCallingBackFromTheFrontEndThreadDoesNotWaitForItself) {
  const std::string name = Write("a.bin", 2 * kPage);
  _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name.c_str());
  // Told on the front end's thread, it opens the file again.
  class Reopening : public RequestableObject {
   public:
    Reopening(FileServerActObjImpl& frontEnd, std::string name)
        : frontEnd_(frontEnd), name_(std::move(name)) {}
    int GetHandlerLevel() const override { return -1; }
    void RequestDone(RequestContext* context, bool failed) override {
      _fileServerHandle* const handle = frontEnd_.OpenReadHandle(name_.c_str());
      size_ = frontEnd_.GetFileSize(handle);
      frontEnd_.CloseReadHandle(handle);
      told_.Set();
    }
    platform::Event told_{platform::EventReset::Manual};
    std::atomic<uint64_t> size_{0};

   private:
    FileServerActObjImpl& frontEnd_;
    std::string name_;
  };
  const Ref<Reopening> handler = new Reopening(frontEnd_, name);
  FileReqRef completion;
  frontEnd_.Preload(completion, handler.Get(), nullptr, 5, handle, 0, kPage);
  EXPECT_TRUE(handler->told_.Wait(5000));
  EXPECT_EQ(handler->size_.load(), 2 * kPage);
  frontEnd_.CloseReadHandle(handle);
}

// The program's front end and the start-up layer's switch.

// Records the keep-alive callbacks and runs them on Alive.
class RecordingAlive : public GlobalAliveInterface {
 public:
  RecordingAlive() : previous_(SetGlobalAlive(this)) {}
  ~RecordingAlive() override { SetGlobalAlive(previous_); }

  void Alive() override {
    for (const GlobalAliveCallback callback : callbacks) callback();
  }
  void Register(GlobalAliveCallback callback) override { callbacks.push_back(callback); }
  void Unregister(GlobalAliveCallback callback) override {
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
  }
  std::vector<GlobalAliveCallback> callbacks;

 private:
  GlobalAliveInterface* previous_;
};

// Stops the program's file server for the test and restores its mode after.
class ProgramFileServerScope {
 public:
  ProgramFileServerScope()
      : wasAsync_(GFileServerFunctions->IsAsynchronous()),
        cpuOverride_(CpuCountOverride()),
        setting_(SetFileServerAsyncSetting(-1)) {
    GFileServerStop();
  }
  ~ProgramFileServerScope() {
    GFileServerStop();
    SetCpuCountOverride(cpuOverride_);
    if (wasAsync_) {
      SetFileServerAsyncSetting(1);
      GFileServerStart();
    }
    SetFileServerAsyncSetting(setting_);
  }

 private:
  const bool wasAsync_;
  const int cpuOverride_;
  const int32_t setting_;
};

TEST(FileServerModeTest, OneUsableProcessorRunsThePlainServerAndMoreTheFrontEnd) {
  MainThreadScope mainThread;
  ProgramFileServerScope scope;
  struct Case {
    int cpus;
    int32_t setting;
    bool async;
  };
  for (const Case& c : {Case{1, -1, false}, Case{4, -1, true}, Case{4, 0, false}, Case{1, 1, true},
                        Case{1, 3, true}, Case{4, 2, false}}) {
    SetCpuCountOverride(c.cpus);
    SetFileServerAsyncSetting(c.setting);
    RecordingAlive alive;
    GFileServerStart();
    EXPECT_EQ(GFileServerFunctions->IsAsynchronous(), c.async) << c.cpus << " " << c.setting;
    EXPECT_EQ(TheFileServerAsync().IsStarted(), c.async);
    EXPECT_EQ(alive.callbacks.size(), c.async ? 1u : 0u);
    if (!c.async) {
      EXPECT_EQ(GFileServerFunctions, static_cast<QIFileServerFunctions*>(&TheFileServer()));
      EXPECT_TRUE(TheFileServer().IsStarted());
      EXPECT_TRUE(TheFileServer().RunsOnMainThread());
    }
    GFileServerStop();
    EXPECT_EQ(GFileServerFunctions, static_cast<QIFileServerFunctions*>(&TheFileServer()));
    EXPECT_FALSE(TheFileServerAsync().IsStarted());
    EXPECT_TRUE(alive.callbacks.empty());
  }
}

TEST(FileServerModeTest, MainThreadHandlersRunFromTheKeepAliveCallbackAndTheUpdate) {
  MainThreadScope mainThread;
  ProgramFileServerScope scope;
  RecordingAlive alive;
  SetFileServerAsyncSetting(1);
  GFileServerStart();
  ASSERT_TRUE(GFileServerFunctions->IsAsynchronous());
  TempDir dir;
  const std::string name = dir.Write("a.bin", std::string(3 * kPage, 'a')).string();
  QIFileServerFunctions& functions = *GFileServerFunctions;
  _fileServerHandle* const handle = functions.OpenReadHandle(name.c_str());
  const Ref<RecordingHandler> forAlive = new RecordingHandler(0);
  const Ref<RecordingHandler> forUpdate = new RecordingHandler(0);
  FileReqRef first;
  FileReqRef second;
  ASSERT_TRUE(PreloadUntilDone(functions, first, forAlive.Get(), 5, handle, 0, kPage));
  EXPECT_TRUE(forAlive->Threads().empty());
  GlobalAlive();
  EXPECT_EQ(forAlive->Threads(), std::vector<platform::ThreadId>{platform::CurrentThreadId()});

  ASSERT_TRUE(PreloadUntilDone(functions, second, forUpdate.Get(), 5, handle, kPage, kPage));
  EXPECT_TRUE(forUpdate->Threads().empty());
  GFileServerUpdate();
  EXPECT_EQ(forUpdate->Threads(), std::vector<platform::ThreadId>{platform::CurrentThreadId()});
  functions.CloseReadHandle(handle);
  GFileServerSubmitAll();
  GFileServerWaitCurrent(100);
  GFileServerStop();
}

}  // namespace
