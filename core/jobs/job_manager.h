#pragma once
// The job manager: job threads that run queued jobs one at a time by
// priority, and micro-job threads that work off a caller's batch of small
// tasks together with the caller.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/jobs/job_queue.h"
#include "core/jobs/micro_batch.h"
#include "platform/sync.h"

class IMicroJob;
class QueuedJob;

// How many threads of each kind a processor count gives: one per processor
// minus two (at least one), none below two processors.
int JobWorkerCount(int cpuCount);

class JobManager {
 public:
  // The most micro-job threads one batch wakes.
  static constexpr int kMaxBatchWorkers = 30;

  JobManager();
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // Creates the threads for GetCpuCount() processors, or for the given count.
  // Only the first call creates threads.
  void Init();
  void Init(int cpuCount);

  // Runs every job of the batch and returns when all have run. The caller
  // works with worker index 0.
  void ProcessMicroJobs(IMicroJob* const* jobs, int32_t count);

  // Queues a job for the job threads.
  void QueueJob(QueuedJob& job);
  // Cancels the queued jobs and waits for the running ones to end.
  void StopThreads();
  // Cancels what is queued, ends every thread and waits for them; no thread
  // runs afterwards and Init starts none again.
  void JoinThreads();
  // Waits for a job to end as finished or cancelled; false on time-out.
  bool WaitForFinishedJob(uint32_t timeoutMs);

  int JobThreadCount() const { return static_cast<int>(jobThreads_.size()); }
  int MicroJobThreadCount() const { return static_cast<int>(microThreads_.size()); }

 private:
  class JobThread;
  class MicroThread;

  void JobLoop(JobThread& thread);
  void MicroLoop(MicroThread& thread);
  void CancelQueuedJobs();
  void RunBatch(IMicroJob* const* jobs, int32_t count);

  // Job queue.
  platform::CriticalSection queueLock_;
  JobQueue queue_;
  platform::Semaphore queued_{0, 2147483647};
  platform::Event jobFinished_{platform::EventReset::Auto};
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<JobThread>> jobThreads_;

  // Micro-job batch.
  std::mutex batchCaller_;
  MicroBatch batch_;
  std::atomic<bool> batchActive_{false};
  std::atomic<int32_t> busyWorkers_{0};
  std::atomic<bool> stopMicro_{false};
  std::vector<std::unique_ptr<MicroThread>> microThreads_;

  bool initialised_ = false;
};

// The program's job manager.
JobManager& TheJobManager();
