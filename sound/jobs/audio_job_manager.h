#pragma once
// The process's two audio worker threads ("AudioJob#2" and "AudioJob#3")
// and the queue of jobs they serve in submission order.
//
// The manager runs from the sound system's start to its shutdown; after
// Stop it refuses new jobs until started again. A cancel of a running job returns only once the
// worker has finished it. At most kMaxQueuedLoads load jobs wait at once:
// a stream whose job is refused asks again on its next call.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "sound/jobs/audio_job.h"

namespace Sound::Internal::Threading {

class AudioJobWorker;

class AudioJobManager {
 public:
  static constexpr int kWorkerSlots = 3;
  static constexpr int kMaxQueuedLoads = 1024;
  static constexpr uint32_t kWorkerStackBytes = 1048576;

  AudioJobManager();
  ~AudioJobManager();
  AudioJobManager(const AudioJobManager&) = delete;
  AudioJobManager& operator=(const AudioJobManager&) = delete;

  // Starts workers 1 and 2 (worker 0 serves a list nothing submits to);
  // after Stop, new ones.
  void Start();
  // False for a null job or a stopped manager; a load job (`bounded`) is
  // also refused while kMaxQueuedLoads wait.
  bool Submit(AudioJob* job, bool bounded = false);
  // True when the job has ended, is cancelling, was taken out of the queue
  // unrun, or was running and has now finished.
  bool Cancel(AudioJob* job);
  void Stop();
  bool IsStopped() const { return stopped_.load(std::memory_order_acquire) != 0; }
  int QueuedCount() const;
  // Blocks until every submitted job has finished or left the queue, so a
  // caller can order its next step after the workers' (tests do).
  void WaitUntilIdle() const;

 private:
  friend class AudioJobWorker;
  // The first queued job, or null.
  Ref<AudioJob> TakeFirst();

  // Jobs submitted and not yet finished or taken out of the queue.
  void JobFinished();
  std::atomic<int32_t> stopped_{0};
  std::atomic<int32_t> unfinished_{0};
  mutable std::mutex queueLock_;
  AutoArray<Ref<AudioJob>> queue_;
  std::counting_semaphore<2147483647> queueSemaphore_{0};
  std::unique_ptr<AudioJobWorker> workers_[kWorkerSlots];
};

// The process's manager, made on first use.
AudioJobManager& GetAudioJobManager();

}  // namespace Sound::Internal::Threading
