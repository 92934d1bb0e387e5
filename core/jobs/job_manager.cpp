#include "core/jobs/job_manager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>

#include "core/diagnostics.h"
#include "core/jobs/cpu_count.h"
#include "core/jobs/micro_job.h"
#include "core/jobs/queued_job.h"
#include "core/profiler/profiler.h"
#include "platform/thread.h"

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Starts a named thread and waits until it runs under its name; an empty
// thread (and a report line) when the system refuses one.
platform::Thread StartThread(const std::string& name, std::function<void()> body) {
  // Shared: the thread may still be inside Set when the wait returns.
  auto started = std::make_shared<platform::Event>(platform::EventReset::Manual);
  try {
    platform::Thread thread(name, [started, body = std::move(body)] {
      started->Set();
      body();
    });
    started->Wait();
    return thread;
  } catch (const std::system_error&) {
    LstF("Cannot create job manager thread");
    return platform::Thread();
  }
}

}  // namespace

class JobManager::JobThread {
 public:
  explicit JobThread(int32_t index) : index(index) {}

  const int32_t index;
  platform::CriticalSection lock;
  QueuedJob* running = nullptr;  // guarded by lock
  platform::Event cancelled{platform::EventReset::Auto};
  platform::Thread thread;
};

class JobManager::MicroThread {
 public:
  explicit MicroThread(int32_t index) : index(index) {}

  const int32_t index;  // 1-based: the caller is participant 0
  platform::Event wake{platform::EventReset::Auto};
  platform::Thread thread;
};

int JobWorkerCount(int cpuCount) {
  if (cpuCount < 2) return 0;
  return std::max(std::min(cpuCount, 32) - 2, 1);
}

JobManager::JobManager() {
  // The threads leave the profiler when they end, so it must outlive us.
  TheProfiler();
}

JobManager::~JobManager() { JoinThreads(); }

void JobManager::JoinThreads() {
  initialised_ = true;
  {
    platform::ScopedLock lock(queueLock_);
    CancelQueuedJobs();
  }
  stop_.store(true);
  queued_.Release(static_cast<int32_t>(jobThreads_.size()));
  for (const auto& jobThread : jobThreads_) {
    {
      platform::ScopedLock lock(jobThread->lock);
      if (jobThread->running != nullptr) {
        int32_t request = jobThread->running->request_.load();
        jobThread->running->request_.store(std::max(request, int32_t{QueuedJob::kCancelRequest}));
      }
    }
    jobThread->thread.Join();
  }
  stopMicro_.store(true);
  for (const auto& microThread : microThreads_) {
    microThread->wake.Set();
    microThread->thread.Join();
  }
  jobThreads_.clear();
  microThreads_.clear();
}

void JobManager::Init() { Init(GetCpuCount()); }

void JobManager::Init(int cpuCount) {
  if (initialised_) return;
  initialised_ = true;
  const int count = JobWorkerCount(cpuCount);
  for (int i = 1; i <= count; ++i) {
    // Indices stay contiguous when a thread could not be started: a worker's
    // index is its participant number in a batch.
    const int32_t index = static_cast<int32_t>(microThreads_.size()) + 1;
    auto microThread = std::make_unique<MicroThread>(index);
    MicroThread& self = *microThread;
    microThread->thread = StartThread("MJob#" + std::to_string(index), [this, &self] { MicroLoop(self); });
    if (microThread->thread.Joinable()) microThreads_.push_back(std::move(microThread));
  }
  for (int i = 0; i < count; ++i) {
    const int32_t index = static_cast<int32_t>(jobThreads_.size());
    auto jobThread = std::make_unique<JobThread>(index);
    JobThread& self = *jobThread;
    jobThread->thread = StartThread("Job#" + std::to_string(index + 1), [this, &self] { JobLoop(self); });
    if (jobThread->thread.Joinable()) jobThreads_.push_back(std::move(jobThread));
  }
}

void JobManager::MicroLoop(MicroThread& thread) {
  for (;;) {
    thread.wake.Wait();
    if (stopMicro_.load()) break;
    busyWorkers_.fetch_add(1);
    if (!batchActive_.load()) {
      // Woken late: the batch was over before this worker got to it.
      ProfilerScope scope("mJobW", "MicroJobsThread::ThreadProcedure");
      busyWorkers_.fetch_sub(1);
      continue;
    }
    {
      ProfilerScope scope("mJob", "MicroJobsThread::ThreadProcedure");
      batch_.Work(thread.index);
    }
    busyWorkers_.fetch_sub(1);
  }
  ProfilerThreadExit(TheProfiler());
}

void JobManager::ProcessMicroJobs(IMicroJob* const* jobs, int32_t count) {
  // A batch started while another runs (from a micro-job, or from a second
  // thread) cannot share the batch state: it runs on its caller instead.
  std::unique_lock caller(batchCaller_, std::try_to_lock);
  if (microThreads_.empty() || count < 2 || !caller.owns_lock()) {
    for (int32_t i = 0; i < count; ++i) jobs[i]->Execute(nullptr, 0);
    return;
  }
  RunBatch(jobs, count);
}

void JobManager::RunBatch(IMicroJob* const* jobs, int32_t count) {
  const int32_t workers = std::min(static_cast<int32_t>(microThreads_.size()), int32_t{kMaxBatchWorkers});
  {
    ProfilerScope scope("mtIni", "JobManager::ProcessMicroJobs");
    batch_.Prepare(jobs, count, workers + 1);
  }
  {
    ProfilerScope scope("mtWkU", "JobManager::ProcessMicroJobs");
    batchActive_.store(true);
  }
  {
    ProfilerScope scope("mtRdE", "JobManager::ProcessMicroJobs");
    for (int32_t k = 0; k < workers; ++k) microThreads_[k]->wake.Set();
  }
  batch_.Work(0);
  ProfilerScope scope("mtWai", "JobManager::ProcessMicroJobs");
  batchActive_.store(false);
  // A worker that raised the busy count while the batch was active may still
  // be running its last job.
  while (busyWorkers_.load() != 0) Pause();
  batch_.Reset();
}

void JobManager::QueueJob(QueuedJob& job) {
  {
    platform::ScopedLock lock(queueLock_);
    job.state_.store(QueuedJob::kQueued);
    queue_.Push(&job);
  }
  queued_.Release(1);
}

void JobManager::JobLoop(JobThread& thread) {
  for (;;) {
    queued_.Wait();
    if (stop_.load()) break;
    QueuedJob* job = nullptr;
    {
      // The job becomes the running one in the same step that takes it off
      // the queue, so that StopThreads always sees it in one place or the other.
      platform::ScopedLock queueLock(queueLock_);
      job = queue_.Pop();
      if (job == nullptr) continue;
      platform::ScopedLock threadLock(thread.lock);
      job->state_.store(QueuedJob::kRunning);
      job->threadIndex_.store(thread.index);
      thread.running = job;
    }
    const bool completed = job->Run();
    {
      platform::ScopedLock threadLock(thread.lock);
      thread.running = nullptr;
      if (completed && job->request_.load() == QueuedJob::kInterruptRequest) {
        job->request_.store(QueuedJob::kNoRequest);
      }
      job->threadIndex_.store(-1);
      switch (job->request_.load()) {
        case QueuedJob::kInterruptRequest:
          job->request_.store(QueuedJob::kNoRequest);
          job->state_.store(QueuedJob::kInterrupted);
          continue;
        case QueuedJob::kCancelRequest:
          job->request_.store(QueuedJob::kNoRequest);
          job->state_.store(QueuedJob::kCancelled);
          thread.cancelled.Set();
          break;
        default:
          job->state_.store(QueuedJob::kFinished);
          break;
      }
    }
    jobFinished_.Set();
  }
  ProfilerThreadExit(TheProfiler());
}

void JobManager::CancelQueuedJobs() {
  for (QueuedJob* job : queue_.TakeAll()) {
    queued_.Wait(0);
    job->state_.store(QueuedJob::kCancelled);
  }
}

void JobManager::StopThreads() {
  std::vector<JobThread*> cancelling;
  {
    platform::ScopedLock lock(queueLock_);
    CancelQueuedJobs();
    for (const auto& jobThread : jobThreads_) {
      platform::ScopedLock threadLock(jobThread->lock);
      QueuedJob* const job = jobThread->running;
      if (job == nullptr) continue;
      job->request_.store(std::max(job->request_.load(), int32_t{QueuedJob::kCancelRequest}));
      // A signal left over from an earlier cancellation must not end our wait.
      jobThread->cancelled.Reset();
      cancelling.push_back(jobThread.get());
    }
  }
  for (JobThread* jobThread : cancelling) jobThread->cancelled.Wait();
}

bool JobManager::WaitForFinishedJob(uint32_t timeoutMs) { return jobFinished_.Wait(timeoutMs); }

JobManager& TheJobManager() {
  static JobManager manager;
  return manager;
}
