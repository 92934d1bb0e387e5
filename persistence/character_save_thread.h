#pragma once
// The save thread: wakes on the queue's work semaphore, takes every closed
// batch and commits them to the character store in order. A batch stays
// until the store acknowledges it, retried with a backoff from 1 s doubling
// to 60 s; past 64 MiB held, and at the end when the store still refuses,
// batches go to the outbox, which is sent first at the next start.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "persistence/character_outbox.h"
#include "persistence/character_save_queue.h"
#include "persistence/character_store.h"
#include "src/system/engine_thread.h"

inline constexpr std::chrono::milliseconds kFirstSaveRetry{1000};
inline constexpr std::chrono::milliseconds kLongestSaveRetry{60000};
inline constexpr size_t kMaxHeldSaveBytes = size_t{64} << 20;
// How long the end of the server waits for the thread.
inline constexpr std::chrono::seconds kSaveThreadJoinLimit{30};

class CharacterSaveThread final : public zrn::CThread {
 public:
  struct Options {
    // Null: unacknowledged batches are held in memory only.
    CharacterOutbox* outbox = nullptr;
    // Replaces the timed wait before a retry (an injected clock in tests);
    // null waits on the queue's semaphore for the delay.
    std::function<void(std::chrono::milliseconds)> retryWait;
    size_t maxHeldBytes = kMaxHeldSaveBytes;
  };

  CharacterSaveThread(CharacterSaveQueue& queue, ICharacterStore& store, Options options);
  ~CharacterSaveThread() override;

  // Starts "AsyncDBSaveThread" with a 64 KiB stack. The outbox's batches
  // count as unacknowledged from here on.
  bool Start();
  // After the queue was told to stop: waits at most the limit for the
  // thread to send or keep what it holds and end. False when it has not.
  bool WaitForEnd(std::chrono::milliseconds limit);

  // Some batch is closed and not acknowledged yet (queued, held or in the
  // outbox): a character loaded now could be stale.
  bool IsPendingRequest() const;
  // The save-idle event: nothing held and every closed batch acknowledged
  // (or kept in the outbox). Load threads wait on it; a wait
  // given a cancel flag also ends once the flag is set and WakeWaiters
  // called.
  void WaitForIdle(const std::atomic<bool>* cancelled = nullptr);
  void WakeWaiters();
  // Waits at most the limit until that many loads wait on the save-idle
  // event; false when the limit passed.
  bool WaitForIdleWaiters(int32_t count, std::chrono::milliseconds limit);
  // Waits at most the limit until every batch closed so far is
  // acknowledged (or kept in the outbox); false when the limit passed.
  bool WaitForAcknowledged(std::chrono::milliseconds limit);
  bool IsIdle() const;

 protected:
  void Run() override;

 private:
  void Hold(std::deque<CharacterBatch> batches);
  // Sends held batches oldest first until one is refused; false then.
  bool SendHeld();
  void KeepAtEnd();
  void SetIdle(bool idle);
  void Spill(CharacterBatch batch);

  CharacterSaveQueue& queue_;
  ICharacterStore& store_;
  const Options options_;

  // Owned by the thread.
  std::deque<CharacterBatch> held_;
  size_t heldBytes_ = 0;

  std::atomic<int64_t> outboxBatches_{0};

  mutable std::mutex stateMutex_;
  // The loads waiting on the save-idle event now.
  int32_t idleWaiters_ = 0;
  std::condition_variable stateChanged_;
  bool idle_ = true;
  bool ended_ = false;
};
