#pragma once
// The queue the main thread fills with character records during the frame
// and the save thread drains. The main thread appends under the queue's
// lock; a flush closes the open batch and wakes the save thread, which
// takes every closed batch at once.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "persistence/character_batch.h"

// The bytes of the back end's stream the open batch may hold.
inline constexpr size_t kCharacterSaveQueueCapacity = size_t{1} << 20;

class CharacterSaveQueue {
 public:
  explicit CharacterSaveQueue(size_t capacityBytes = kCharacterSaveQueueCapacity)
      : capacityBytes_(capacityBytes) {}

  // Recursive: a store or a scripted save inside the frame's span takes it
  // again.
  std::recursive_mutex& Lock() { return lock_; }

  // Appends a record (taking the lock). A record that would carry the open
  // batch past the capacity first hands that batch over, as a flush does;
  // a record larger than the capacity then makes a batch of its own.
  void Append(CharacterRecord record);
  // Closes the open batch (when it holds anything) and wakes the save
  // thread.
  void Flush();
  // Counts a server frame; on every eighth with records queued, flushes.
  // Leaves the lock the frame took.
  void FrameFlush();
  // Sets the last kind to stop (nothing is written) and wakes the save
  // thread, which sends what is queued and ends.
  void Stop();

  // Records queued or batches closed and not yet acknowledged by the save
  // thread.
  bool HasUnacknowledged() const;
  size_t UnacknowledgedBatches() const { return unacknowledged_.load(std::memory_order_acquire); }
  void Acknowledge(size_t batches = 1) {
    unacknowledged_.fetch_sub(batches, std::memory_order_acq_rel);
  }
  // The character records queued and not yet taken by the save thread.
  size_t QueuedCharacterRecords() const;

  int32_t LastKind() const;
  size_t OpenBytes() const;
  // Batches closed and not yet taken, the open one not counted.
  size_t HandedOverBatches() const;

  // The save thread's side: every closed batch and whether the queue was
  // told to stop.
  struct Work {
    std::deque<CharacterBatch> batches;
    bool stop = false;
  };
  Work TakeWork();
  // Waits until woken (consuming the wake-up) or until the time passes.
  void WaitForSignal();
  void WaitForSignal(std::chrono::milliseconds atMost);

 private:
  void CloseOpenBatch();
  void Signal();

  const size_t capacityBytes_;
  mutable std::recursive_mutex lock_;
  CharacterBatch open_;
  size_t openBytes_ = 0;
  std::deque<CharacterBatch> closed_;
  int32_t lastKind_ = character_kind::kEndOfBatch;
  bool stop_ = false;
  uint32_t frameCounter_ = 0;
  // Closed batches not yet acknowledged.
  std::atomic<size_t> unacknowledged_{0};

  // The work semaphore: at most one pending wake-up.
  std::mutex signalMutex_;
  std::condition_variable signalled_;
  bool signal_ = true;
};
