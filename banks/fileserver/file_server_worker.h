#pragma once
// The file server's worker thread "FileServerWorker": it performs disk
// operations one at a time in list order and leaves each finished one in the
// list; the owner thread removes the finished ones and runs their
// completions (Maintain), so all bookkeeping of requests and the cache stays
// on the owner thread. Urgent operations move ahead of the others. An
// operation that cannot run for lack of memory stalls the worker until the
// owner's next maintenance, and is then tried again. An owner that waits for
// the very next operation while the worker has not taken it performs it
// itself: waking the worker and being woken by it cost more than a read from
// the system's cache, and far more when the machine is busy.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "banks/fileserver/overlapped_operation.h"
#include "core/ref_count.h"
#include "platform/sync.h"
#include "platform/thread.h"

class FileRequest;
class FileServerIo;

class FileServerWorkerThread {
 public:
  explicit FileServerWorkerThread(FileServerIo& io);
  // Stops the thread and drops the operations still listed.
  ~FileServerWorkerThread();
  FileServerWorkerThread(const FileServerWorkerThread&) = delete;
  FileServerWorkerThread& operator=(const FileServerWorkerThread&) = delete;

  // Starts the thread unless it runs.
  void StartWorkerThread();
  // Ends the thread once the operation it performs is done, then runs the
  // completions of the finished operations.
  void StopWorkerThread();
  bool IsRunning() const { return thread_.Joinable(); }

  // Appends the operation; an urgent one runs after the urgent operations
  // already waiting and after anything it depends on, before the others.
  IOverlapped* AddOperation(const Ref<IOverlapped>& operation, bool urgent);
  // Owner thread: resumes a stalled worker and completes finished operations.
  void Maintain();
  // Any thread: whether Maintain has anything to look at.
  bool MaintenanceDue() const { return maintenanceDue_.load(std::memory_order_acquire); }
  // Owner thread: true when the operation finished within the time-out (ms;
  // negative waits without one). When it is next in line and the worker has
  // not taken it, the calling thread performs it.
  bool Wait(const Ref<IOverlapped>& operation, int32_t timeoutMs);
  // Moves the request's operations ahead of every non-urgent one.
  void PrioritizeRequest(const FileRequest* request);

  // Operations in the list, finished or not.
  int32_t OperationCount() const;
  // The first operation not yet finished, or null.
  Ref<IOverlapped> NextOperation() const;
  // Every listed operation names this worker.
  bool CheckLockOwners() const;
  // Set after every performed operation.
  platform::Event& OperationDoneEvent() { return operationDone_; }
  // An event of the owner's, also set after every performed or stalled
  // operation; null for none. Once this returns, the worker no longer
  // touches the previous one.
  void SetDoneNotify(platform::Event* event);
  // From now on the operation wakes the owner when performed; at once when
  // it has been already.
  void TellOwnerOf(IOverlapped& operation);
  // Test seam: runs on the worker thread after it has taken an operation and
  // before it performs it, with no lock held. Set before the work starts.
  void SetTakenHook(std::function<void()> hook) { takenHook_ = std::move(hook); }
  // Work for the thread while no operation waits: steps run one at a time,
  // with a look for an operation before each, until a step returns false.
  // Set before the thread starts.
  void SetIdleWork(std::function<bool()> step) { idleWork_ = std::move(step); }

 private:
  void DoWork();
  // Under the lock: whether a background read that needs a seek should wait
  // a moment for urgent work first.
  bool WaitsForUrgentWork(const IOverlapped& operation) const;
  // Under the lock: the operation at nextIndex_ is performed next.
  void StartOperation(const IOverlapped& operation);
  // Moves the operation at index from to index to (to <= from).
  void MoveOperation(int32_t from, int32_t to);
  enum class CallerPerform { kNotTaken, kPerformed, kStalled };
  // Performs the operation on the calling thread when it is the next one
  // and the worker has not taken it; a stalled one goes back to the worker.
  CallerPerform PerformOnCaller(const Ref<IOverlapped>& operation);
  // Under the lock: records a performed operation as done and wakes waiters.
  void FinishOperation(IOverlapped& operation);
  // Under the lock: lets it go while an owner performs the next operation.
  void WaitWhileCallerPerforms();
  // Takes a token of work_, spinning a moment before the thread sleeps.
  void AwaitWork();

  FileServerIo& io_;
  platform::Thread thread_;
  std::vector<Ref<IOverlapped>> operations_;
  int32_t urgentPending_ = 0;
  int32_t nextIndex_ = 0;
  int32_t startedCount_ = 0;
  std::atomic<bool> terminate_{false};
  bool stopped_ = false;
  platform::Event operationDone_{platform::EventReset::Auto};
  platform::Semaphore urgent_{0, 0x7FFFFFFF};
  // Held a moment at a time: a waiter that has tried this often finds its
  // holder kept off a processor, and sleeps instead of keeping it off longer.
  static constexpr int kLockSpinCount = 200;
  mutable platform::CriticalSection lock_{kLockSpinCount};
  platform::Semaphore work_{0, 0x7FFFFFFF};
  platform::Event stalled_{platform::EventReset::Auto};
  // Set once an operation has finished or the worker has stalled, and
  // cleared by the maintenance that looks: while it is clear, Maintain has
  // nothing to do and takes no lock (the owner asks every frame, and a
  // reader at every window).
  std::atomic<bool> maintenanceDue_{false};
  platform::Event resume_{platform::EventReset::Auto};
  // The worker thread's, and the owner's after it performed an operation.
  LastRead lastRead_;
  // Set (under lock_) while an owner performs the next operation itself;
  // the worker takes nothing meanwhile and waits for callerDone_.
  bool callerPerforming_ = false;
  LastRead callerLastRead_;  // the performing owner's
  platform::Event callerDone_{platform::EventReset::Auto};
  platform::Event* doneNotify_ = nullptr;  // under lock_
  std::function<void()> takenHook_;
  std::function<bool()> idleWork_;
};
