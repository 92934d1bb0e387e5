#pragma once
// The save thread: wakes on the queue's work semaphore, takes every closed
// batch and commits them to the character store in order, one commit a
// batch. What the store refuses stays in memory, the newest save of each
// character replacing its older ones, and is retried with a backoff from
// 1 s doubling to 60 s; past
// 64 MiB held, and at the end when the store still refuses, it goes to the
// outbox, which is sent first at the next start. The first refusal of an
// outage and its end each write one line to the standard error and the
// report log; so does the count of characters whose last save is not
// written when the thread ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "persistence/character_outbox.h"
#include "persistence/character_save_queue.h"
#include "persistence/character_store.h"
#include "persistence/pending_character_saves.h"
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
    // The stream bytes of one batch sent of what is held.
    size_t maxBatchBytes = kCharacterSaveQueueCapacity;
    // Where the lines of an outage go; null: the standard error and the
    // report log.
    std::function<void(const std::string&)> alert;
  };

  CharacterSaveThread(CharacterSaveQueue& queue, ICharacterStore& store, Options options);
  ~CharacterSaveThread() override;

  // Starts "AsyncDBSaveThread" with a 64 KiB stack. The outbox's batches
  // count as unacknowledged from here on.
  bool Start();
  // After the queue was told to stop: waits at most the limit for the
  // thread to send or keep what it holds and end. False when it has not;
  // the line of the characters not written then says so.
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
  // The characters whose last save the thread holds unwritten.
  size_t HeldCharacters() const { return heldCharacters_.load(std::memory_order_acquire); }

 protected:
  void Run() override;

 private:
  void Hold(std::deque<CharacterBatch> batches);
  // Sends the outbox, then what is held, then the batches taken since,
  // oldest first, until the store refuses; false then.
  bool SendHeld();
  bool SendOutbox(std::string& errorText);
  bool SendPending(std::string& errorText);
  bool SendFresh(std::string& errorText);
  // The batches taken and not tried yet join what is held.
  void HoldFresh();
  // Puts what is held into the outbox, in batches; what it refuses stays.
  void SpillPending();
  void KeepAtEnd();
  void NoteRefused(const std::string& errorText);
  void NoteWritten(size_t characters);
  void Alert(const std::string& line) const;
  void SetIdle(bool idle);
  void Spill(CharacterBatch batch);
  void CountHeld();

  CharacterSaveQueue& queue_;
  ICharacterStore& store_;
  const Options options_;

  // Owned by the thread. Batches taken while nothing is held, each sent as
  // it came; and the saves held since the store refused.
  std::deque<CharacterBatch> fresh_;
  PendingCharacterSaves pending_;
  // The store refused since the last write: the outage's first line is out.
  bool refusing_ = false;

  std::atomic<int64_t> outboxBatches_{0};
  std::atomic<size_t> heldCharacters_{0};

  mutable std::mutex stateMutex_;
  // The loads waiting on the save-idle event now.
  int32_t idleWaiters_ = 0;
  std::condition_variable stateChanged_;
  bool idle_ = true;
  bool ended_ = false;
};
