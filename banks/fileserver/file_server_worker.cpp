#include "banks/fileserver/file_server_worker.h"

#include <algorithm>

#include "banks/fileserver/file_request.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"

namespace {

// Before a background read that needs a seek, the worker waits this long for
// an urgent operation, so that the seek is not wasted on background data.
constexpr uint32_t kUrgentGraceMs = 4;

// The worker lock, with a profiler scope around the wait for it.
class WorkerLock {
 public:
  explicit WorkerLock(platform::CriticalSection& section) : section_(section) {
    if (section_.TryEnter()) return;
    ProfilerScope scope("fsLck", "FileServerWorkerThread::EnterLock");
    section_.Enter();
  }
  ~WorkerLock() { section_.Leave(); }
  WorkerLock(const WorkerLock&) = delete;
  WorkerLock& operator=(const WorkerLock&) = delete;

 private:
  platform::CriticalSection& section_;
};

double WorkerNowMs() {
  return GetPerformanceTime(1000.0);
}

}  // namespace

bool IOverlapped::ServesUrgentRequest() const {
  const FileRequest* const request = GetRequest();
  return request != nullptr && request->IsUrgent();
}

FileServerWorkerThread::FileServerWorkerThread(FileServerIo& io) : io_(io) {}

FileServerWorkerThread::~FileServerWorkerThread() {
  StopWorkerThread();
  std::vector<Ref<IOverlapped>> left;
  {
    WorkerLock lock(lock_);
    left.swap(operations_);
    nextIndex_ = 0;
    startedCount_ = 0;
  }
  for (const Ref<IOverlapped>& operation : left) {
    operation->Settle();
    operation->OnDropped();
  }
}

void FileServerWorkerThread::StartWorkerThread() {
  if (IsRunning()) return;
  {
    WorkerLock lock(lock_);
    nextIndex_ = 0;
    startedCount_ = 0;
    urgentPending_ = 0;
  }
  terminate_.store(false, std::memory_order_seq_cst);
  stopped_ = false;
  thread_ = platform::Thread("FileServerWorker", [this] { DoWork(); });
}

void FileServerWorkerThread::StopWorkerThread() {
  if (!IsRunning()) return;
  terminate_.store(true, std::memory_order_seq_cst);
  work_.Release();
  urgent_.Release();
  // A stalled worker waits for the resume event before it looks at the flag.
  resume_.Set();
  thread_.Join();
  Maintain();
  stopped_ = true;
}

IOverlapped* FileServerWorkerThread::AddOperation(const Ref<IOverlapped>& operation, bool urgent) {
  operation->worker_ = this;
  {
    WorkerLock lock(lock_);
    operations_.push_back(operation);
    const int32_t end = static_cast<int32_t>(operations_.size()) - 1;
    if (urgent) {
      // After the urgent reads already waiting...
      int32_t first = startedCount_;
      for (int32_t i = startedCount_; i < end; ++i) {
        if (operations_[static_cast<size_t>(i)]->ServesUrgentRequest()) first = i + 1;
      }
      if (first < end) {
        // ...and after what it depends on (its file's open).
        int32_t target = first;
        for (int32_t i = end - 1; i >= first; --i) {
          if (operation->DependsOn(operations_[static_cast<size_t>(i)].Get())) {
            target = i + 1;
            break;
          }
        }
        MoveOperation(end, target);
      }
    }
  }
  if (urgent) urgent_.Release();
  work_.Release();
  return operation.Get();
}

void FileServerWorkerThread::MoveOperation(int32_t from, int32_t to) {
  if (to >= from) return;
  const auto begin = operations_.begin();
  std::rotate(begin + to, begin + from, begin + from + 1);
}

void FileServerWorkerThread::PrioritizeRequest(const FileRequest* request) {
  WorkerLock lock(lock_);
  const int32_t count = static_cast<int32_t>(operations_.size());
  int32_t first = startedCount_;
  for (int32_t i = startedCount_; i < count; ++i) {
    const IOverlapped* const operation = operations_[static_cast<size_t>(i)].Get();
    if (operation->GetRequest() == nullptr) continue;
    if (!operation->ServesUrgentRequest()) break;
    first = i + 1;
  }
  for (int32_t i = first; i < count; ++i) {
    const IOverlapped* const operation = operations_[static_cast<size_t>(i)].Get();
    if (operation->GetRequest() != request) continue;
    int32_t target = first;
    for (int32_t j = i - 1; j >= first; --j) {
      if (operation->DependsOn(operations_[static_cast<size_t>(j)].Get())) {
        target = j + 1;
        break;
      }
    }
    MoveOperation(i, target);
    first = target + 1;
  }
}

void FileServerWorkerThread::DoWork() {
  for (;;) {
    AwaitWork();
    if (terminate_.load(std::memory_order_seq_cst)) break;
    // The operation is taken and marked started under one hold of the lock:
    // from then on additions and priority changes go after it. Between two
    // holds an urgent addition could take its slot and never be performed.
    Ref<IOverlapped> operation;
    bool started = false;
    {
      WorkerLock lock(lock_);
      WaitWhileCallerPerforms();
      if (nextIndex_ >= static_cast<int32_t>(operations_.size())) continue;
      operation = operations_[static_cast<size_t>(nextIndex_)];
      if (!WaitsForUrgentWork(*operation)) {
        StartOperation(*operation);
        started = true;
      }
    }
    if (!started) {
      ProfilerScope scope("fsSek", "FileServerWorkerThread::DoWork");
      const bool signalled = urgent_.Wait(kUrgentGraceMs);
      WorkerLock lock(lock_);
      if (signalled) ++urgentPending_;
      // An urgent operation may have been moved to the front meanwhile, and
      // a waiting owner may have performed the one in front itself.
      WaitWhileCallerPerforms();
      if (nextIndex_ >= static_cast<int32_t>(operations_.size())) {
        // Its token is spent: the next addition brings a new one.
        continue;
      }
      operation = operations_[static_cast<size_t>(nextIndex_)];
      StartOperation(*operation);
    }
    if (takenHook_) takenHook_();
    bool performed;
    {
      ProfilerScope scope("fsWTP", "FileServerWorkerThread::DoWork");
      performed = operation->Perform(io_, lastRead_);
    }
    if (performed) {
      {
        WorkerLock lock(lock_);
        FinishOperation(*operation);
        operation.Free();
      }
      operationDone_.Set();
      continue;
    }
    // Stalled for lack of memory: the owner releases some in its next
    // maintenance and resumes the worker, which tries the same operation.
    // The stall is marked before waiters are woken: a waiter that woke first
    // would find no stall to resume and wait for ever.
    operation.Free();
    stalled_.Set();
    // After the stall: a maintenance that clears the mark then finds it.
    maintenanceDue_.store(true, std::memory_order_seq_cst);
    operationDone_.Set();
    {
      WorkerLock lock(lock_);
      if (doneNotify_ != nullptr) doneNotify_->Set();
    }
    resume_.Wait();
    if (terminate_.load(std::memory_order_seq_cst)) break;
    work_.Release();
    WorkerLock lock(lock_);
    --startedCount_;
  }
  ProfilerThreadExit(TheProfiler());
}

void FileServerWorkerThread::AwaitWork() {
  for (;;) {
    if (work_.TryWait()) return;
    if (!idleWork_ || !idleWork_()) break;
  }
  if (SpinForHandOff([this] { return work_.TryWait(); })) return;
  work_.Wait();
}

void FileServerWorkerThread::WaitWhileCallerPerforms() {
  while (callerPerforming_) {
    lock_.Leave();
    callerDone_.Wait();
    lock_.Enter();
  }
}

void FileServerWorkerThread::FinishOperation(IOverlapped& operation) {
  // Done only once maintenance can collect it, so that a waiter who sees it
  // done finds its completion at the next maintenance.
  ++nextIndex_;
  maintenanceDue_.store(true, std::memory_order_release);
  operation.MarkDone();
  if (doneNotify_ != nullptr && operation.TellsOwner()) doneNotify_->Set();
}

FileServerWorkerThread::CallerPerform FileServerWorkerThread::PerformOnCaller(
    const Ref<IOverlapped>& operation) {
  if (!IsRunning()) return CallerPerform::kNotTaken;
  {
    WorkerLock lock(lock_);
    if (callerPerforming_ || startedCount_ != nextIndex_ ||
        nextIndex_ >= static_cast<int32_t>(operations_.size()) ||
        operations_[static_cast<size_t>(nextIndex_)] != operation) {
      return CallerPerform::kNotTaken;
    }
    callerPerforming_ = true;
    StartOperation(*operation);
  }
  bool performed;
  {
    ProfilerScope scope("fsOTP", "FileServerWorkerThread::PerformOnCaller");
    performed = operation->Perform(io_, callerLastRead_);
  }
  {
    WorkerLock lock(lock_);
    if (performed) {
      // The worker's next read goes on from where this one ended, without a
      // seek: a read ahead must not wait for urgent work because of it.
      lastRead_ = callerLastRead_;
      FinishOperation(*operation);
    } else {
      // Short of memory: the worker takes it with its stall and retry.
      --startedCount_;
    }
    callerPerforming_ = false;
  }
  callerDone_.Set();
  if (!performed) return CallerPerform::kStalled;
  operationDone_.Set();
  return CallerPerform::kPerformed;
}

bool FileServerWorkerThread::WaitsForUrgentWork(const IOverlapped& operation) const {
  return urgentPending_ <= 0 && operation.NeedsSeek(lastRead_) &&
         operation.GetRequest() != nullptr && !operation.ServesUrgentRequest();
}

void FileServerWorkerThread::StartOperation(const IOverlapped& operation) {
  if ((operation.GetRequest() == nullptr || operation.ServesUrgentRequest()) &&
      urgentPending_ > 0) {
    --urgentPending_;
  }
  ++startedCount_;
}

void FileServerWorkerThread::Maintain() {
  // Cleared before looking: what finishes or stalls meanwhile marks it
  // again for the next call.
  if (!maintenanceDue_.load(std::memory_order_acquire) ||
      !maintenanceDue_.exchange(false, std::memory_order_seq_cst)) {
    return;
  }
  ProfilerScope scope("fsSWD", "FileServerWorkerThread::Maintain");
  if (stalled_.IsSet() && stalled_.Wait(0)) {
    Ref<IOverlapped> stalled;
    {
      WorkerLock lock(lock_);
      if (nextIndex_ < static_cast<int32_t>(operations_.size()))
        stalled = operations_[static_cast<size_t>(nextIndex_)];
    }
    if (stalled) stalled->OnStalled();
    resume_.Set();
  }
  std::vector<Ref<IOverlapped>> finished;
  {
    WorkerLock lock(lock_);
    if (nextIndex_ > 0) {
      const auto end = operations_.begin() + nextIndex_;
      finished.assign(std::make_move_iterator(operations_.begin()), std::make_move_iterator(end));
      operations_.erase(operations_.begin(), end);
      startedCount_ -= nextIndex_;
      nextIndex_ = 0;
    }
  }
  for (const Ref<IOverlapped>& operation : finished) operation->OnDone();
}

bool FileServerWorkerThread::Wait(const Ref<IOverlapped>& operation, int32_t timeoutMs) {
  if (!operation || operation->IsDone()) return true;
  ProfilerScope scope("fsIPW", "FileServerWorkerThread::Wait");
  const Ref<IOverlapped> held = operation;
  double remaining = timeoutMs;
  // After a stall the worker's retry after maintenance takes over.
  bool mayPerform = true;
  for (;;) {
    Maintain();
    if (held->IsDone()) return true;
    if (mayPerform) {
      const CallerPerform performed = PerformOnCaller(held);
      if (performed == CallerPerform::kPerformed) continue;
      mayPerform = performed == CallerPerform::kNotTaken;
    }
    const double started = WorkerNowMs();
    // Finished within a moment: no sleep and no wake-up.
    const double spinMs = timeoutMs < 0 ? std::numeric_limits<double>::infinity() : remaining;
    if (SpinForHandOff([&held] { return held->IsDone(); }, spinMs)) continue;
    const uint32_t wait = timeoutMs < 0 ? platform::kInfinite : static_cast<uint32_t>(remaining);
    if (!operationDone_.Wait(wait)) return held->IsDone();
    if (timeoutMs >= 0) remaining = std::max(0.0, remaining - (WorkerNowMs() - started));
  }
}

void FileServerWorkerThread::SetDoneNotify(platform::Event* event) {
  WorkerLock lock(lock_);
  doneNotify_ = event;
}

void FileServerWorkerThread::TellOwnerOf(IOverlapped& operation) {
  // Under the lock that finishing takes: either the finish sees the mark,
  // or this sees the operation done.
  WorkerLock lock(lock_);
  operation.TellOwner();
  if (operation.IsDone() && doneNotify_ != nullptr) doneNotify_->Set();
}

int32_t FileServerWorkerThread::OperationCount() const {
  WorkerLock lock(lock_);
  return static_cast<int32_t>(operations_.size());
}

Ref<IOverlapped> FileServerWorkerThread::NextOperation() const {
  WorkerLock lock(lock_);
  if (nextIndex_ >= static_cast<int32_t>(operations_.size())) return Ref<IOverlapped>();
  return operations_[static_cast<size_t>(nextIndex_)];
}

bool FileServerWorkerThread::CheckLockOwners() const {
  WorkerLock lock(lock_);
  for (const Ref<IOverlapped>& operation : operations_) {
    if (operation->worker_ != this) {
      LstF("Corrupt owner for %p", static_cast<const void*>(operation.Get()));
      return false;
    }
  }
  return true;
}
