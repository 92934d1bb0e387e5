#pragma once
// One piece of slow audio work (reading, decoding, mixing, freeing) that
// runs on an audio worker thread while the wave thread polls its state.
//
// A job is shared by atomic reference counts: its creator may drop it while
// it runs and the worker frees it. Results are written before the state
// becomes JobDone, and pollers read them only after seeing JobDone.

#include <atomic>
#include <cstdint>

#include "core/ref_count.h"

namespace Sound::Internal::Threading {

enum AudioJobState : int32_t { JobQueued = 0, JobRunning = 1, JobCancelling = 2, JobDone = 3 };

class AudioJob : public RefCount {
 public:
  virtual bool Process() = 0;
  virtual const char* GetName() const = 0;

  AudioJobState GetState() const { return state_.load(std::memory_order_acquire); }
  void SetState(AudioJobState state) {
    state_.store(state, std::memory_order_release);
    state_.notify_all();
  }
  // Blocks until a worker has finished the job, for a caller that needs its
  // result now rather than at its next poll.
  void WaitUntilDone() const {
    for (AudioJobState seen = GetState(); seen != JobDone; seen = GetState()) state_.wait(seen);
  }
  bool IsCancelled() const { return GetState() == JobCancelling; }
  bool IsDone() const { return GetState() == JobDone; }
  bool IsIdle() const { return GetState() == JobQueued; }

 private:
  std::atomic<AudioJobState> state_{JobQueued};
};

}  // namespace Sound::Internal::Threading
