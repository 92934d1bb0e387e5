#pragma once
// A job run by the job threads: queued by priority (smallest first), run,
// and marked with how it ended.

#include <atomic>
#include <cstdint>

class QueuedJob {
 public:
  enum State : int32_t {
    kIdle = 0,
    kQueued = 1,
    kRunning = 2,
    kInterrupted = 3,
    kCancelled = 4,
    kFinished = 5,
  };
  enum Request : int32_t { kNoRequest = 0, kInterruptRequest = 1, kCancelRequest = 2 };

  explicit QueuedJob(int32_t priority) : priority_(priority) {}
  virtual ~QueuedJob() = default;
  QueuedJob(const QueuedJob&) = delete;
  QueuedJob& operator=(const QueuedJob&) = delete;

  // Does the work on a job thread. A long job polls PendingRequest() and
  // returns false when it stopped early because of one.
  virtual bool Run() = 0;

  int32_t CurrentState() const { return state_.load(); }
  int32_t PendingRequest() const { return request_.load(); }
  // The index of the job thread running the job, -1 when none is.
  int32_t ThreadIndex() const { return threadIndex_.load(); }
  int32_t Priority() const { return priority_; }

 private:
  friend class JobManager;

  std::atomic<int32_t> state_{kIdle};
  std::atomic<int32_t> request_{kNoRequest};
  std::atomic<int32_t> threadIndex_{-1};
  const int32_t priority_;
};
