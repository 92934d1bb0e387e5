/*
 * Runs submitted jobs on two worker threads. Submit queues a job and releases the semaphore once;
 * a worker woken by it takes the first job, runs it and reports it finished, while Cancel looks in
 * the queue first and then at each worker's current job. A worker's lock_ is taken before
 * queueLock_, never the other way round. Stop wakes the workers, joins them and drops what is
 * still queued.
 */
#include "sound/jobs/audio_job_manager.h"

#include <cstdio>

#include "sound/definitions/sound_error_report.h"
#include "src/system/engine_thread.h"

namespace Sound::Internal::Threading {

// One queue worker: its thread, the job it runs and the event a cancel of
// that job waits on.
class AudioJobWorker {
 public:
  AudioJobWorker(AudioJobManager& manager, int index) : manager_(manager) {
    char name[32];
    std::snprintf(name, sizeof(name), "AudioJob#%d", index + 1);
    name_ = name;
    thread_.SetBody(&AudioJobWorker::Body, this);
    started_ = thread_.Create(index, name_.c_str(), AudioJobManager::kWorkerStackBytes, 0);
    if (!started_) SoundErrorReport("Cannot create audio job manager thread.");
  }
  ~AudioJobWorker() { Join(); }
  AudioJobWorker(const AudioJobWorker&) = delete;
  AudioJobWorker& operator=(const AudioJobWorker&) = delete;

  // The thread ends only after seeing the manager stopped, so a join before that would go on
  // waiting.
  void Join() {
    if (started_) thread_.Join();
    started_ = false;
  }

  // True when the job was this worker's current one; returns after it ended.
  bool CancelCurrent(AudioJob* job) {
    std::unique_lock lock(lock_);
    if (current_.Get() != job) return false;
    job->SetState(JobCancelling);
    // The wait gives up lock_, which Serve needs to clear current_.
    finished_.wait(lock, [&] { return current_.Get() != job; });
    return true;
  }

 private:
  static void Body(void* self) { static_cast<AudioJobWorker*>(self)->Serve(); }

  void Serve() {
    for (;;) {
      manager_.queueSemaphore_.acquire();
      if (manager_.IsStopped()) return;
      Ref<AudioJob> job;
      {
        // lock_ is held from the take until current_ is set, so a cancel that no longer finds the
        // job in the queue finds it here.
        std::lock_guard lock(lock_);
        job = manager_.TakeFirst();
        // A job cancelled in the queue leaves its semaphore count behind, so a wake-up can find
        // nothing to run.
        if (job.IsNull()) continue;
        current_ = job;
        job->SetState(JobRunning);
      }
      job->Process();
      {
        std::lock_guard lock(lock_);
        // A cancelled job keeps JobCancelling; holding lock_ stops a cancel from slipping in
        // between the check and the store.
        if (job->GetState() != JobCancelling) job->SetState(JobDone);
        current_ = nullptr;
      }
      finished_.notify_all();
      manager_.JobFinished();
    }
  }

  AudioJobManager& manager_;
  std::string name_;
  std::mutex lock_;
  std::condition_variable finished_;
  Ref<AudioJob> current_;
  zrn::CThread thread_;
  bool started_ = false;
};

// Defined here because the array of unique_ptr needs AudioJobWorker complete.
AudioJobManager::AudioJobManager() = default;

AudioJobManager::~AudioJobManager() {
  if (!IsStopped()) Stop();
}

void AudioJobManager::Start() {
  // A sound system made again after a shutdown starts fresh workers.
  if (IsStopped()) {
    for (std::unique_ptr<AudioJobWorker>& worker : workers_) worker.reset();
    stopped_.store(0, std::memory_order_release);
  }
  for (int index = 1; index <= 2; ++index) {
    if (workers_[index] == nullptr)
      workers_[index] = std::make_unique<AudioJobWorker>(*this, index);
  }
}

bool AudioJobManager::Submit(AudioJob* job, bool bounded) {
  if (job == nullptr || IsStopped()) return false;
  {
    std::lock_guard lock(queueLock_);
    // The limit is compared with all waiting jobs, not load jobs alone.
    if (bounded && queue_.Size() >= kMaxQueuedLoads) return false;
    // State and count are set under the queue lock, before a worker can take the job, so JobQueued
    // cannot overwrite JobRunning and the count cannot drop early.
    job->SetState(JobQueued);
    queue_.Add(Ref<AudioJob>(job));
    unfinished_.fetch_add(1, std::memory_order_acq_rel);
  }
  queueSemaphore_.release();
  return true;
}

bool AudioJobManager::Cancel(AudioJob* job) {
  if (job == nullptr) return false;
  const AudioJobState state = job->GetState();
  // Only the call that sets JobCancelling waits; a later one returns here while the job may still
  // run.
  if (state == JobCancelling || state == JobDone) return true;
  {
    std::lock_guard lock(queueLock_);
    for (int i = 0; i < queue_.Size(); ++i) {
      if (queue_[i].Get() != job) continue;
      queue_.Delete(i);
      JobFinished();
      return true;
    }
  }
  for (const std::unique_ptr<AudioJobWorker>& worker : workers_) {
    if (worker != nullptr && worker->CancelCurrent(job)) return true;
  }
  // A worker may have finished it between the looks above.
  return job->IsDone();
}

void AudioJobManager::Stop() {
  stopped_.exchange(1, std::memory_order_acq_rel);
  // One count for each of the two workers, which may be asleep on the semaphore.
  queueSemaphore_.release(2);
  for (std::unique_ptr<AudioJobWorker>& worker : workers_) {
    if (worker != nullptr) worker->Join();
  }
  std::lock_guard lock(queueLock_);
  queue_.Clear();
  unfinished_.store(0, std::memory_order_release);
  unfinished_.notify_all();
}

void AudioJobManager::JobFinished() {
  unfinished_.fetch_sub(1, std::memory_order_acq_rel);
  unfinished_.notify_all();
}

void AudioJobManager::WaitUntilIdle() const {
  for (int32_t left = unfinished_.load(std::memory_order_acquire); left > 0;
       left = unfinished_.load(std::memory_order_acquire)) {
    unfinished_.wait(left, std::memory_order_acquire);
  }
}

int AudioJobManager::QueuedCount() const {
  std::lock_guard lock(queueLock_);
  return queue_.Size();
}

Ref<AudioJob> AudioJobManager::TakeFirst() {
  std::lock_guard lock(queueLock_);
  if (queue_.Empty()) return {};
  Ref<AudioJob> job = std::move(queue_[0]);
  queue_.Delete(0);
  return job;
}

AudioJobManager& GetAudioJobManager() {
  static AudioJobManager manager;
  return manager;
}

}  // namespace Sound::Internal::Threading
