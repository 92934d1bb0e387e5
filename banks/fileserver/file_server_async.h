#pragma once
// The asynchronous file server front end. On a machine with more than one
// usable processor the plain file server does not run on the main thread:
// the front end owns it on a thread of its own, "FileServerAsync", and offers
// the same file functions to the rest of the program. Calls that need an
// answer become commands on a lock-free queue, run in order on that thread,
// and the caller waits for a FutureValue of the result. Preloads return at
// once: the front end keeps an index of the preloads it started, per file,
// so that a later preload or read of a covered range is answered without a
// round trip, and forgets them some frames after their last use. Handlers
// of the main-thread level still run on the main thread: the plain server
// queues them and the main thread runs them from the keep-alive callback and
// from the per-frame file-server update.

#include <atomic>
#include <cstdint>
#include <memory>

#include "banks/fileserver/file_functions.h"
#include "banks/fileserver/handler_lists.h"
#include "platform/sync.h"
#include "platform/thread.h"

class FileServerST;
class RequestCompletion;
class RequestIndex;
class FileRequest;
using RequestReleaseList = LocklessReleaseList<FileRequest>;

// What the start-up layer's reset asks of the front end.
class FileServerAsync {
 public:
  virtual ~FileServerAsync() = default;
  // Forgets every preload the front end knows of.
  virtual void ClearIndex() = 0;
};

class FileServerActObj : public FileServerAsync {
 public:
  // The commands, by number.
  enum CommandNumber : int32_t {
    kOpenReadHandle = 0,
    kKeepReadHandleCached = 1,
    kCloseReadHandle = 2,
    kCheckReadHandle = 3,
    kGetReadHandleName = 4,
    kGetFileTime = 5,
    kGetFileSize = 6,
    kGetWinHandle = 7,
    kFlushReadHandle = 8,
    kPreloadCompletion = 9,
    kPreload = 10,
    kRead = 11,
    kWaitForCurrentOperation = 12,
    kSubmitAll = 13,
    kReset = 14,
  };

  // A preload's entries are forgotten this many frames after their last
  // use once done, and after kExpiryFrames in any case.
  static constexpr int32_t kDoneExpiryFrames = 8;
  static constexpr int32_t kExpiryFrames = 80;
  // How long the thread waits for work before it updates the server anyway.
  static constexpr uint32_t kIdleWaitMs = 100;

  explicit FileServerActObj(FileServerST& server);
  // Stops the thread and forgets every preload.
  ~FileServerActObj() override;
  FileServerActObj(const FileServerActObj&) = delete;
  FileServerActObj& operator=(const FileServerActObj&) = delete;

  // Starts the thread unless it runs; it takes over the plain server.
  void Start();
  // Runs the commands still queued, then stops the thread, which stops and
  // clears the plain server.
  void Stop();
  bool IsStarted() const { return started_; }
  // Set once Stop has asked the thread to end, until the next Start.
  bool StopRequested() const { return stop_.load(); }
  // Whether the calling thread is the front end's.
  bool OnFrontEndThread() const;

  void ClearIndex() override;

  // True when the data is available. The completion in the reference is
  // reused when it covers the range for the same requester; else a finished
  // or loading one of the index is, or a new preload is queued.
  bool Preload(FileReqRef& completion, RequestableObject* requester,
               std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
               _fileServerHandle* handle, uint64_t position, uint64_t size);
  // From a finished preload when one holds the piece, else by a command.
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size);

  // The main thread's share: runs the plain server's main-thread handlers
  // and drops the requester references the front end gave up. Only on the
  // main thread.
  void ProcessMainThreadWork();

  // Queued commands for the start-up layer.
  void SubmitAll();
  void WaitForCurrentOperation(int32_t timeoutMs);
  // Forgets the preloads and restarts the plain server on the front end's
  // thread; waits until done.
  void Reset();

  FileServerST& Server() const { return server_; }

  // One queued call; opaque outside the front end.
  class Command;

  // State, for diagnostics and tests.
  int32_t IndexedFileCount() const;
  int32_t IndexedCompletionCount(const char* name) const;

 protected:
  // Runs on the thread that executes each command, before it.
  virtual void OnCommandExecuting(int32_t number) {}

  // Queues the command; runs it at once when called on the front end's own
  // thread (which would otherwise wait for itself) or when the thread has
  // ended.
  void Queue(std::unique_ptr<Command> command);
  // Runs the body as a command and waits for it.
  template <class Body>
  auto Call(int32_t number, Body body);
  template <class Body>
  void Post(int32_t number, Body body);

  // Drops the plain server's requests that completions gave up.
  void DrainReleases();
  // Forgets the file's preloads.
  void ForgetFile(const char* name);
  // Forgets the preloads of the plain server's handle of the file (on the
  // front end's thread).
  void ForgetHandleOf(const char* name);

  FileServerST& server_;

 private:
  class CommandQueue;

  void ThreadBody();
  // One pass of the thread: waits for commands or the plain server's work,
  // runs the commands, maintains the index and updates the server. False
  // once asked to stop.
  bool DoWork(uint32_t timeoutMs);
  void ExecuteCommands();
  void Execute(Command& command);
  void MaintainIndex();
  // Asks the plain server whether the completion's request has all its
  // pieces, and marks it done when so.
  bool RefreshDone(RequestCompletion& completion);
  // A sequential reader's miss, read on the calling thread while the front
  // end has no command to run: two thread wake-ups per window cost more
  // than reading a window the system has cached. False when it is left to
  // the front end's thread.
  bool ReadOnCallerThread(_fileServerHandle* handle, uint64_t position, uint64_t size,
                          PosQIStreamBuffer& piece);
  void QueuePreload(const Ref<RequestCompletion>& completion, RequestableObject* requester,
                    std::unique_ptr<RequestableObject::RequestContext> context);

  std::unique_ptr<RequestReleaseList> releases_;
  std::unique_ptr<CommandQueue> commands_;
  platform::Event commandEvent_{platform::EventReset::Auto};
  bool started_ = false;
  platform::Thread thread_;
  std::atomic<platform::ThreadId> threadId_{0};
  // Set while the thread takes commands; cleared before its last pass.
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  // Commands queued and not yet run: a read may run on its caller's thread
  // only when none is, so that it never overtakes one.
  std::atomic<int32_t> unrunCommands_{0};
  mutable platform::CriticalSection indexLock_;
  std::unique_ptr<RequestIndex> index_;
  // Requesters of preloads, released on the main thread.
  DeferredReleaseList requesterReleases_;
};

// The front end's file functions.
class FileServerActObjImpl : public FileServerActObj, public QIFileServerFunctions {
 public:
  using FileServerActObj::FileServerActObj;

  bool FlushReadHandle(const char* name) override;
  bool Preload(FileReqRef& completion, RequestableObject* handler,
               std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
               _fileServerHandle* handle, uint64_t position, uint64_t size) override;
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) override;
  // The plain server's, on the caller's thread: no round trip.
  uint64_t ReadInto(_fileServerHandle* handle, uint64_t position, uint64_t size,
                    void* destination) override;
  // The plain server's, on the caller's thread, as ReadInto.
  int CopyLoaded(_fileServerHandle* handle, std::span<LoadedBytesWanted> wanted,
                 LoadedBytesWindow window) override;
  PosQIStreamBuffer GetRequestData(FileReqRef completion, uint64_t size,
                                   uint64_t position) override;
  FileRequestRange GetRequestRange(const FileReqRef& completion) override;
  _fileServerHandle* OpenReadHandle(const char* name) override;
  void KeepReadHandleCached(_fileServerHandle* handle) override;
  RString GetReadHandleName(_fileServerHandle* handle) override;
  // Queues the close (command 2) without waiting for it, so it cannot know
  // whether uses are left: always false.
  bool CloseReadHandle(_fileServerHandle* handle) override;
  bool CheckReadHandle(_fileServerHandle* handle) override;
  int32_t GetPageSize() override;
  uint32_t GetFileTime(_fileServerHandle* handle) override;
  // Returns before the time is known.
  Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) override;
  uint64_t GetFileSize(_fileServerHandle* handle) override;
  intptr_t GetWinHandle(_fileServerHandle* handle) override;
  bool IsAsynchronous() override { return true; }
};

// The program's front end, over the program's file server.
FileServerActObjImpl& TheFileServerAsync();
// Registers the keep-alive callback and starts the front end's thread.
void FileServerAsyncStart();
// Stops the thread and removes the keep-alive callback.
void FileServerAsyncStop();
