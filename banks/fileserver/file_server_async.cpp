#include "banks/fileserver/file_server_async.h"

#include <algorithm>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "banks/fileserver/file_server.h"
#include "banks/fileserver/request_completion.h"
#include "core/containers/lockless_list.h"
#include "core/diagnostics.h"
#include "core/global_alive.h"
#include "core/memory/free_on_demand.h"
#include "core/memory/size_rounding.h"
#include "core/profiler/profiler.h"

namespace {

using memory_sizes::RoundUp;

std::string IndexKey(const char* name) {
  std::string key = name != nullptr ? name : "";
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

int32_t CurrentFrame() {
  return FreeOnDemandFrameNumber();
}

}  // namespace

// Commands

class FileServerActObj::Command {
 public:
  explicit Command(int32_t numberIn) : number(numberIn) {}
  virtual ~Command() = default;
  virtual void Run() = 0;
  // After Run, once the command no longer counts as unrun: hands its result
  // to the caller waiting for it.
  virtual void Publish() {}

  const int32_t number;
};

namespace {

template <class Body>
class BodyCommand final : public FileServerActObj::Command {
 public:
  BodyCommand(int32_t number, Body body) : Command(number), body_(std::move(body)) {}
  void Run() override { body_(); }

 private:
  Body body_;
};

// A command whose caller waits for its result. The caller wakes only once
// the command has stopped counting as unrun: one woken before would find
// it still counted, and its next read, which may run on its own thread only
// while no command is unrun, would go through a command too, and the one
// after that, and so on.
template <class Body>
class CallCommand final : public FileServerActObj::Command {
 public:
  using Result = decltype(std::declval<Body&>()());
  CallCommand(int32_t number, Body body, Ref<FutureValue<Result>> result)
      : Command(number), body_(std::move(body)), result_(std::move(result)) {}
  void Run() override { value_.emplace(body_()); }
  void Publish() override {
    if (value_) result_->SetResult(std::move(*value_));
  }

 private:
  Body body_;
  const Ref<FutureValue<Result>> result_;
  std::optional<Result> value_;
};

}  // namespace

// Any thread pushes commands; whoever executes takes the whole list at once
// and runs it in queued order.
class FileServerActObj::CommandQueue : public LocklessList<std::unique_ptr<Command>> {};

template <class Body>
void FileServerActObj::Post(int32_t number, Body body) {
  Queue(std::make_unique<BodyCommand<Body>>(number, std::move(body)));
}

template <class Body>
auto FileServerActObj::Call(int32_t number, Body body) {
  using Result = decltype(body());
  const Ref<FutureValue<Result>> result = new FutureValue<Result>();
  Queue(std::make_unique<CallCommand<Body>>(number, std::move(body), result));
  return result->GetResult();
}

// The request index: the preloads of each file by name (ignoring ASCII
// case), with the files in order of their last use.
class RequestIndex {
 public:
  // Moves the file to the newest end.
  FileRequests* Find(const char* name) {
    const auto found = map_.find(IndexKey(name));
    if (found == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->Get();
  }
  FileRequests& FindOrInsert(const RString& name, uint64_t fileSize) {
    if (FileRequests* const found = Find(name.CStr())) return *found;
    order_.push_front(new FileRequests(name, fileSize));
    map_.emplace(IndexKey(name.CStr()), order_.begin());
    return *order_.front();
  }
  const FileRequests* Peek(const char* name) const {
    const auto found = map_.find(IndexKey(name));
    return found != map_.end() ? found->second->Get() : nullptr;
  }
  void Remove(const char* name) {
    const auto found = map_.find(IndexKey(name));
    if (found == map_.end()) return;
    order_.erase(found->second);
    map_.erase(found);
  }
  // Every completion of the handle, whatever name its file was indexed by.
  void RemoveHandle(_fileServerHandle* handle) {
    for (auto file = order_.begin(); file != order_.end();) {
      (*file)->Tree().RemoveIf(
          [handle](RequestCompletion& completion) { return completion.Handle() == handle; });
      if (!(*file)->Tree().IsEmpty()) {
        ++file;
        continue;
      }
      map_.erase(IndexKey((*file)->Name().CStr()));
      file = order_.erase(file);
    }
  }
  void Clear() {
    map_.clear();
    order_.clear();
  }
  // From the least recently used file on: removes its expired completions,
  // and the file when none is left; stops at the first file that keeps some.
  void Trim(const std::function<bool(RequestCompletion&)>& expired) {
    while (!order_.empty()) {
      FileRequests& oldest = *order_.back();
      oldest.Tree().RemoveIf(expired);
      if (!oldest.Tree().IsEmpty()) break;
      map_.erase(IndexKey(oldest.Name().CStr()));
      order_.pop_back();
    }
    // A map that has emptied gives its buckets back.
    if (map_.bucket_count() > 8 && map_.size() * 5 < map_.bucket_count()) map_.rehash(0);
  }
  int32_t Count() const { return static_cast<int32_t>(map_.size()); }

 private:
  using Order = std::list<Ref<FileRequests>>;
  Order order_;  // newest first
  std::unordered_map<std::string, Order::iterator> map_;
};

// FileServerActObj

FileServerActObj::FileServerActObj(FileServerST& server)
    : server_(server),
      releases_(std::make_unique<RequestReleaseList>()),
      commands_(std::make_unique<CommandQueue>()),
      index_(std::make_unique<RequestIndex>()) {}

FileServerActObj::~FileServerActObj() {
  Stop();
  ClearIndex();
  requesterReleases_.Drain();
}

bool FileServerActObj::OnFrontEndThread() const {
  const platform::ThreadId thread = threadId_.load(std::memory_order_acquire);
  return thread != 0 && thread == platform::CurrentThreadId();
}

void FileServerActObj::Start() {
  if (started_) return;
  started_ = true;
  stop_.store(false);
  running_.store(true, std::memory_order_seq_cst);
  thread_ = platform::Thread("FileServerAsync", [this] { ThreadBody(); });
}

void FileServerActObj::Stop() {
  if (!started_) return;
  stop_.store(true);
  commandEvent_.Set();
  thread_.Join();
  started_ = false;
  // What was given up after the thread's last pass.
  releases_->Drain();
  requesterReleases_.Drain();
}

void FileServerActObj::ThreadBody() {
  threadId_.store(platform::CurrentThreadId(), std::memory_order_release);
  // Starting the plain server makes this thread its owner.
  server_.Start();
  // Finished reads wake the thread, which completes them at once.
  server_.Worker().SetDoneNotify(&commandEvent_);
  while (DoWork(kIdleWaitMs)) {
  }
  server_.Worker().SetDoneNotify(nullptr);
  // Commands queued from now on run on their callers' threads; those
  // already queued run here first.
  running_.store(false, std::memory_order_seq_cst);
  ExecuteCommands();
  ClearIndex();
  server_.Stop();
  server_.Clear();
  threadId_.store(0, std::memory_order_release);
}

bool FileServerActObj::DoWork(uint32_t timeoutMs) {
  // While reads are under way the thread looks at the worker's results
  // every millisecond, so that finished preloads complete promptly.
  const bool serverBusy = server_.Worker().OperationCount() > 0 || server_.QueuedRequests() > 0;
  if (commandEvent_.Wait(serverBusy ? 1 : timeoutMs)) {
    {
      ProfilerScope scope("fsATU", "FileServerActObj::DoWork");
      ExecuteCommands();
    }
    ProfilerScope scope("fsATM", "FileServerActObj::DoWork");
    MaintainIndex();
  }
  {
    ProfilerScope scope("fsATT", "FileServerActObj::DoWork");
    server_.Update();
  }
  // The request stays visible until the next Start, so a stop asked for
  // while the last commands run is never lost to an observer.
  return !stop_.load();
}

void FileServerActObj::Queue(std::unique_ptr<Command> command) {
  if (OnFrontEndThread()) {
    Execute(*command);
    command->Publish();
    return;
  }
  unrunCommands_.fetch_add(1, std::memory_order_seq_cst);
  commands_->Push(std::move(command));
  commandEvent_.Set();
  if (!running_.load(std::memory_order_seq_cst)) ExecuteCommands();
}

void FileServerActObj::ExecuteCommands() {
  commands_->TakeAll([this](std::unique_ptr<Command>&& command) {
    Execute(*command);
    unrunCommands_.fetch_sub(1, std::memory_order_seq_cst);
    command->Publish();
  });
}

void FileServerActObj::Execute(Command& command) {
  OnCommandExecuting(command.number);
  command.Run();
}

void FileServerActObj::DrainReleases() {
  releases_->Drain();
}

void FileServerActObj::ForgetFile(const char* name) {
  platform::ScopedLock lock(indexLock_);
  index_->Remove(name);
}

void FileServerActObj::ForgetHandleOf(const char* name) {
  _fileServerHandle* const handle = server_.FindReadHandle(name);
  if (handle == nullptr) return;
  {
    platform::ScopedLock lock(indexLock_);
    index_->RemoveHandle(handle);
  }
  server_.CloseReadHandle(handle);
}

void FileServerActObj::ClearIndex() {
  {
    platform::ScopedLock lock(indexLock_);
    index_->Clear();
  }
  releases_->Drain();
}

void FileServerActObj::MaintainIndex() {
  releases_->Drain();
  const int32_t now = CurrentFrame();
  platform::ScopedLock lock(indexLock_);
  index_->Trim([&](RequestCompletion& completion) {
    const int32_t age = now - completion.lastUse;
    if (age > kExpiryFrames) return true;
    return age > kDoneExpiryFrames && (completion.IsDone() || RefreshDone(completion));
  });
}

bool FileServerActObj::RefreshDone(RequestCompletion& completion) {
  Ref<FileRequest> request;
  {
    platform::ScopedLock lock(indexLock_);
    request = completion.Request();
  }
  if (!request || !server_.RequestHasData(request)) return false;
  completion.MarkDone();
  return true;
}

void FileServerActObj::QueuePreload(const Ref<RequestCompletion>& completion,
                                    RequestableObject* requester,
                                    std::unique_ptr<RequestableObject::RequestContext> context) {
  Post(kPreloadCompletion, [this, completion, requester = Ref<RequestableObject>(requester),
                            context = std::move(context)]() mutable {
    Ref<FileRequest> request;
    const bool available =
        server_.Preload(request, requester.Get(), std::move(context), completion->Priority(),
                        completion->Handle(), completion->Position(), completion->Size());
    {
      platform::ScopedLock lock(indexLock_);
      completion->Complete(std::move(request), available);
    }
    // The last reference to a requester goes on the main thread.
    requesterReleases_.Add(std::move(requester));
  });
}

bool FileServerActObj::Preload(FileReqRef& reference, RequestableObject* requester,
                               std::unique_ptr<RequestableObject::RequestContext> context,
                               int32_t priority, _fileServerHandle* handle, uint64_t position,
                               uint64_t size) {
  ProfilerScope scope("fsAPr", "FileServerActObj::Preload");
  const CompletionRequester asking(requester, context != nullptr);
  const auto serves = [&](const RequestCompletion& completion) {
    return asking.Matches(completion.Requester()) && priority >= completion.Priority() &&
           completion.Handle() == handle && completion.Contains(position, size);
  };

  Ref<RequestCompletion> completion = dynamic_cast<RequestCompletion*>(reference.Get());
  if (!completion || !serves(*completion)) {
    completion.Free();
    const uint64_t page = static_cast<uint64_t>(std::max(server_.GetPageSize(), 1));
    const uint64_t fileSize = server_.GetFileSize(handle);
    const uint64_t start = position / page * page;
    const uint64_t end = std::min(fileSize, RoundUp(position + size, page));
    const uint64_t length = end > start ? end - start : 0;
    const RString name = server_.GetReadHandleName(handle);
    // Asking the plain server whether a loading preload has finished takes
    // its lock, which is never taken under the index lock off the front
    // end's thread; so that question is asked outside, and the lookup runs
    // once more.
    for (bool refreshed = false; !completion;) {
      Ref<RequestCompletion> loading;
      bool created = false;
      {
        platform::ScopedLock lock(indexLock_);
        FileRequests& file = index_->FindOrInsert(name, fileSize);
        RequestCompletion* const best = file.Best(handle, start, length, asking);
        if (best != nullptr && serves(*best)) {
          if (best->IsDone()) {
            best->lastUse = CurrentFrame();
            completion = best;
            break;
          }
          if (!refreshed && best->Request()) loading = best;
        }
        if (!loading) {
          if (best != nullptr && best->Position() == start && best->Size() == length &&
              !best->IsDone()) {
            file.Tree().Remove(*best);
          }
          completion = new RequestCompletion(*releases_, handle, start, length, asking, priority,
                                             CurrentFrame());
          file.Tree().Insert(completion);
          created = true;
        }
      }
      if (created) {
        QueuePreload(completion, requester, std::move(context));
        break;
      }
      RefreshDone(*loading);
      refreshed = true;
    }
  }
  reference = completion.Get();
  return completion->IsDone() || RefreshDone(*completion);
}

PosQIStreamBuffer FileServerActObj::Read(_fileServerHandle* handle, uint64_t position,
                                         uint64_t size) {
  ProfilerScope scope("FileServerActObj_Read", "FileServerActObj::Read");
  // A cached piece is the same bytes whichever request brought it: it is
  // taken on the caller's thread, without a round trip.
  PosQIStreamBuffer cached;
  if (server_.ReadCached(handle, position, size, cached)) {
    server_.ReadAheadIfReached(handle, position);
    return cached;
  }
  const RString name = server_.GetReadHandleName(handle);
  Ref<RequestCompletion> preloaded;
  {
    platform::ScopedLock lock(indexLock_);
    if (FileRequests* const file = index_->Find(name.CStr())) {
      preloaded = file->Best(handle, position, size, CompletionRequester(nullptr, false));
      if (preloaded) preloaded->lastUse = CurrentFrame();
    }
  }
  // The done flag is kept lazily: a loading preload may have finished since.
  if (preloaded && !preloaded->IsDone()) RefreshDone(*preloaded);
  if (preloaded && preloaded->IsDone() && preloaded->Request()) {
    const Ref<FileRequest>& request = preloaded->Request();
    const FileRequestRange range = server_.GetRequestRange(request);
    if (range.start <= position && position + size <= range.start + range.size) {
      PosQIStreamBuffer piece = server_.GetRequestData(request, size, position);
      if (piece.buffer && piece.start <= position && position + size <= piece.start + piece.length)
        return piece;
    }
  }
  // A sequential reader's miss runs here while the front end has no command
  // to run and the server is idle, as the plain server runs a caller's
  // read; the bytes land in this thread's processor cache, where the caller
  // reads them next.
  PosQIStreamBuffer piece;
  if (!ReadOnCallerThread(handle, position, size, piece)) {
    ProfilerScope queued("FileServerActObj_ReadAsync", "FileServerActObj::Read");
    piece = Call(kRead,
                 [this, handle, position, size] { return server_.Read(handle, position, size); });
  }
  // A preload of exactly this range whose command has run has its data now:
  // the read waited for the same pieces.
  if (preloaded && preloaded->Position() == position && preloaded->Size() == size && piece.buffer &&
      piece.length > 0) {
    platform::ScopedLock lock(indexLock_);
    if (!preloaded->IsDone() && preloaded->Request()) preloaded->MarkDone();
  }
  return piece;
}

bool FileServerActObj::ReadOnCallerThread(_fileServerHandle* handle, uint64_t position,
                                          uint64_t size, PosQIStreamBuffer& piece) {
  // A window the worker is reading is waited for here, and then taken on
  // this thread, instead of asking the front end's thread to wait for it.
  // A front end busy at that moment is given a few turns: it is mostly
  // completing this very window.
  constexpr int kBusyTurns = 64;
  // Reaching the range read ahead asks for the next window before this one
  // is waited for, so that the worker reads on without a pause.
  server_.ReadAheadIfReached(handle, position);
  // That completes the windows the worker has read, this one among them
  // when the worker told nobody of it.
  if (server_.ReadCached(handle, position, size, piece)) return true;
  for (int busy = 0; unrunCommands_.load(std::memory_order_seq_cst) == 0;) {
    if (server_.TryRead(handle, position, size, piece)) return true;
    const FileServerST::ReadWait waited = server_.WaitForWorkerRead(handle, position, size);
    // No read to wait for: the piece may have been completed meanwhile.
    if (waited == FileServerST::ReadWait::kNone)
      return server_.ReadCached(handle, position, size, piece);
    if (waited == FileServerST::ReadWait::kBusy) {
      if (++busy > kBusyTurns) return false;
      std::this_thread::yield();
    }
    if (server_.ReadCached(handle, position, size, piece)) {
      // Found as a cached read finds it: at the range read ahead, the next
      // window is asked for.
      server_.ReadAheadIfReached(handle, position);
      return true;
    }
  }
  return false;
}

void FileServerActObj::ProcessMainThreadWork() {
  server_.ProcessHandlers(0);
  requesterReleases_.Drain();
}

void FileServerActObj::SubmitAll() {
  Post(kSubmitAll, [this] { server_.SubmitAll(); });
}

void FileServerActObj::WaitForCurrentOperation(int32_t timeoutMs) {
  Call(kWaitForCurrentOperation, [this, timeoutMs] {
    server_.WaitForCurrentOperation(timeoutMs);
    return WaitableVoid{};
  });
}

void FileServerActObj::Reset() {
  Call(kReset, [this] {
    ClearIndex();
    server_.Stop();
    server_.Start();
    return WaitableVoid{};
  });
}

int32_t FileServerActObj::IndexedFileCount() const {
  platform::ScopedLock lock(indexLock_);
  return index_->Count();
}

int32_t FileServerActObj::IndexedCompletionCount(const char* name) const {
  platform::ScopedLock lock(indexLock_);
  const FileRequests* const file = index_->Peek(name);
  return file != nullptr ? file->Tree().Count() : 0;
}

// FileServerActObjImpl

bool FileServerActObjImpl::FlushReadHandle(const char* name) {
  ForgetFile(name);
  const bool named = name != nullptr;
  return Call(kFlushReadHandle, [this, named, copy = std::string(named ? name : "")] {
    // The index knows files by the name they were first opened under, which
    // may differ from this one (a relative name, other letter case): the
    // preloads of the file's handle go as well, so that no request of them
    // keeps the handle or its pieces.
    if (named) ForgetHandleOf(copy.c_str());
    DrainReleases();
    return server_.FlushReadHandle(named ? copy.c_str() : nullptr);
  });
}

bool FileServerActObjImpl::Preload(FileReqRef& completion, RequestableObject* handler,
                                   std::unique_ptr<RequestableObject::RequestContext> context,
                                   int32_t priority, _fileServerHandle* handle, uint64_t position,
                                   uint64_t size) {
  return FileServerActObj::Preload(completion, handler, std::move(context), priority, handle,
                                   position, size);
}

PosQIStreamBuffer FileServerActObjImpl::Read(_fileServerHandle* handle, uint64_t position,
                                             uint64_t size) {
  return FileServerActObj::Read(handle, position, size);
}

uint64_t FileServerActObjImpl::ReadInto(_fileServerHandle* handle, uint64_t position, uint64_t size,
                                        void* destination) {
  return server_.ReadInto(handle, position, size, destination);
}

int FileServerActObjImpl::CopyLoaded(_fileServerHandle* handle, std::span<LoadedBytesWanted> wanted,
                                     LoadedBytesWindow window) {
  return server_.CopyLoaded(handle, wanted, window);
}

PosQIStreamBuffer FileServerActObjImpl::GetRequestData(FileReqRef reference, uint64_t size,
                                                       uint64_t position) {
  const RequestCompletion* const completion = dynamic_cast<RequestCompletion*>(reference.Get());
  // A request of the plain server, taken before the front end started.
  if (completion == nullptr) return server_.GetRequestData(std::move(reference), size, position);
  if (!completion->IsDone() || !completion->Request()) return PosQIStreamBuffer();
  return server_.GetRequestData(completion->Request(), size, position);
}

FileRequestRange FileServerActObjImpl::GetRequestRange(const FileReqRef& reference) {
  const RequestCompletion* const completion = dynamic_cast<RequestCompletion*>(reference.Get());
  if (completion == nullptr) return server_.GetRequestRange(reference);
  if (!completion->IsDone() || !completion->Request()) return FileRequestRange();
  return server_.GetRequestRange(completion->Request());
}

_fileServerHandle* FileServerActObjImpl::OpenReadHandle(const char* name) {
  ProfilerScope scope("fsAOp", "FileServerActObjImpl::OpenReadHandle");
  if (name == nullptr) return nullptr;
  return Call(kOpenReadHandle,
              [this, copy = std::string(name)] { return server_.OpenReadHandle(copy.c_str()); });
}

void FileServerActObjImpl::KeepReadHandleCached(_fileServerHandle* handle) {
  server_.KeepReadHandleCached(handle);
}

RString FileServerActObjImpl::GetReadHandleName(_fileServerHandle* handle) {
  return server_.GetReadHandleName(handle);
}

bool FileServerActObjImpl::CloseReadHandle(_fileServerHandle* handle) {
  ProfilerScope scope("fsACl", "FileServerActObjImpl::CloseReadHandle");
  Post(kCloseReadHandle, [this, handle] { server_.CloseReadHandle(handle); });
  return false;
}

bool FileServerActObjImpl::CheckReadHandle(_fileServerHandle* handle) {
  ProfilerScope scope("fsACh", "FileServerActObjImpl::CheckReadHandle");
  return Call(kCheckReadHandle, [this, handle] { return server_.CheckReadHandle(handle); });
}

int32_t FileServerActObjImpl::GetPageSize() {
  return server_.GetPageSize();
}

uint32_t FileServerActObjImpl::GetFileTime(_fileServerHandle* handle) {
  return Call(kGetFileTime, [this, handle] { return server_.GetFileTime(handle); });
}

Ref<FutureValue<uint32_t>> FileServerActObjImpl::RequestFileTime(const char* name) {
  _fileServerHandle* const handle = OpenReadHandle(name);
  const Ref<FutureValue<uint32_t>> time = new FutureValue<uint32_t>();
  Post(kGetFileTime, [this, handle, time] { time->SetResult(server_.GetFileTime(handle)); });
  // Commands run in order: the handle closes after the time was read.
  if (handle != nullptr) CloseReadHandle(handle);
  return time;
}

uint64_t FileServerActObjImpl::GetFileSize(_fileServerHandle* handle) {
  return Call(kGetFileSize, [this, handle] { return server_.GetFileSize(handle); });
}

intptr_t FileServerActObjImpl::GetWinHandle(_fileServerHandle* handle) {
  return Call(kGetWinHandle, [this, handle] { return server_.GetWinHandle(handle); });
}

// The program's front end

namespace {

// Built after the program's file server and destroyed before it.
FileServerActObjImpl gFileServerAsync __attribute__((init_priority(2001))){TheFileServer()};

// Runs level-0 handlers and releases requesters during long operations.
void FileServerAsyncKeepAlive() {
  if (IsMainThreadF()) gFileServerAsync.ProcessMainThreadWork();
}

}  // namespace

FileServerActObjImpl& TheFileServerAsync() {
  return gFileServerAsync;
}

void FileServerAsyncStart() {
  GlobalAliveRegister(&FileServerAsyncKeepAlive);
  gFileServerAsync.Start();
}

void FileServerAsyncStop() {
  gFileServerAsync.Stop();
  GlobalAliveUnregister(&FileServerAsyncKeepAlive);
}
