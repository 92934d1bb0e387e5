#include "persistence/character_save_thread.h"

#include "economy/log_with_flags.h"

namespace {

constexpr uint32_t kSaveThreadStackBytes = 64 * 1024;

size_t StreamBytesOf(const CharacterBatch& batch) { return batch.StreamBytes(); }

}  // namespace

CharacterSaveThread::CharacterSaveThread(CharacterSaveQueue& queue, ICharacterStore& store,
                                         Options options)
    : queue_(queue), store_(store), options_(std::move(options)) {}

CharacterSaveThread::~CharacterSaveThread() {
  // A thread never told to stop would wait for ever: stop it here.
  if (!HasThreadEnded()) queue_.Stop();
  Join();
}

bool CharacterSaveThread::Start() {
  if (options_.outbox != nullptr) {
    const CharacterOutbox::Totals kept = options_.outbox->Count();
    outboxBatches_.store(kept.batches, std::memory_order_release);
    if (kept.batches > 0) {
      LogWithFlags(1, "Character outbox: %lld batches (%lld bytes) kept from the last run are sent first",
                   static_cast<long long>(kept.batches), static_cast<long long>(kept.bytes));
      SetIdle(false);
    }
  }
  return Create(-1, "AsyncDBSaveThread", kSaveThreadStackBytes, 0);
}

bool CharacterSaveThread::WaitForEnd(std::chrono::milliseconds limit) {
  std::unique_lock hold(stateMutex_);
  return stateChanged_.wait_for(hold, limit, [this] { return ended_; });
}

bool CharacterSaveThread::IsPendingRequest() const {
  return queue_.HasUnacknowledged() || outboxBatches_.load(std::memory_order_acquire) > 0;
}

void CharacterSaveThread::WaitForIdle(const std::atomic<bool>* cancelled) {
  std::unique_lock hold(stateMutex_);
  ++idleWaiters_;
  stateChanged_.notify_all();
  stateChanged_.wait(hold, [this, cancelled] {
    // A batch closed but not yet taken leaves the thread idle for a moment:
    // a load must wait for it too, or it could read the record it replaces.
    return (idle_ && queue_.UnacknowledgedBatches() == 0) || ended_ ||
           (cancelled != nullptr && cancelled->load(std::memory_order_acquire));
  });
  --idleWaiters_;
}

bool CharacterSaveThread::WaitForIdleWaiters(int32_t count, std::chrono::milliseconds limit) {
  std::unique_lock hold(stateMutex_);
  return stateChanged_.wait_for(hold, limit, [this, count] { return idleWaiters_ >= count; });
}

bool CharacterSaveThread::WaitForAcknowledged(std::chrono::milliseconds limit) {
  std::unique_lock hold(stateMutex_);
  return stateChanged_.wait_for(hold, limit, [this] {
    return ended_ || (idle_ && queue_.UnacknowledgedBatches() == 0);
  });
}

void CharacterSaveThread::WakeWaiters() {
  { const std::lock_guard hold(stateMutex_); }
  stateChanged_.notify_all();
}

bool CharacterSaveThread::IsIdle() const {
  const std::lock_guard hold(stateMutex_);
  return idle_;
}

void CharacterSaveThread::SetIdle(bool idle) {
  {
    const std::lock_guard hold(stateMutex_);
    idle_ = idle;
  }
  stateChanged_.notify_all();
}

void CharacterSaveThread::Spill(CharacterBatch batch) {
  std::string errorText;
  if (options_.outbox->Put(batch, errorText)) {
    outboxBatches_.fetch_add(1, std::memory_order_acq_rel);
    queue_.Acknowledge();
    return;
  }
  // The outbox cannot take it: hold it in memory rather than lose it.
  LogWithFlags(3, "Character outbox: %s", errorText.c_str());
  heldBytes_ += StreamBytesOf(batch);
  held_.push_back(std::move(batch));
}

void CharacterSaveThread::Hold(std::deque<CharacterBatch> batches) {
  for (CharacterBatch& batch : batches) {
    const size_t bytes = StreamBytesOf(batch);
    // Once batches wait in the outbox, later ones queue behind them there,
    // so the store sees every uid's records in order.
    const bool outboxInUse = outboxBatches_.load(std::memory_order_acquire) > 0;
    if (options_.outbox != nullptr && (outboxInUse || heldBytes_ + bytes > options_.maxHeldBytes)) {
      Spill(std::move(batch));
      continue;
    }
    heldBytes_ += bytes;
    held_.push_back(std::move(batch));
  }
}

bool CharacterSaveThread::SendHeld() {
  std::string errorText;
  while (!held_.empty()) {
    if (!store_.Commit(held_.front(), errorText)) {
      LogWithFlags(3, "Character save batch kept for a retry: %s", errorText.c_str());
      return false;
    }
    heldBytes_ -= StreamBytesOf(held_.front());
    held_.pop_front();
    queue_.Acknowledge();
  }
  while (options_.outbox != nullptr && outboxBatches_.load(std::memory_order_acquire) > 0) {
    std::optional<CharacterOutbox::Entry> entry = options_.outbox->Oldest(errorText);
    if (!errorText.empty()) {
      LogWithFlags(3, "Character outbox: %s", errorText.c_str());
      errorText.clear();
    }
    if (!entry) {
      outboxBatches_.store(options_.outbox->Count().batches, std::memory_order_release);
      if (outboxBatches_.load(std::memory_order_acquire) > 0) return false;
      break;
    }
    if (!store_.Commit(entry->batch, errorText)) {
      LogWithFlags(3, "Character outbox batch kept for a retry: %s", errorText.c_str());
      return false;
    }
    if (!options_.outbox->Remove(entry->id)) return false;
    outboxBatches_.fetch_sub(1, std::memory_order_acq_rel);
  }
  return true;
}

void CharacterSaveThread::KeepAtEnd() {
  size_t bytes = 0;
  const size_t batches = held_.size();
  for (const CharacterBatch& batch : held_) bytes += StreamBytesOf(batch);
  if (batches == 0) return;
  if (options_.outbox == nullptr) {
    LogWithFlags(3, "Character saves lost at the end: %zu batches (%zu bytes) not acknowledged",
                 batches, bytes);
    return;
  }
  size_t kept = 0;
  std::string errorText;
  // The bytes as the outbox keeps them, which the next start reports.
  const int64_t bytesBefore = options_.outbox->Count().bytes;
  while (!held_.empty()) {
    if (options_.outbox->Put(held_.front(), errorText)) {
      ++kept;
      queue_.Acknowledge();
      outboxBatches_.fetch_add(1, std::memory_order_acq_rel);
    } else {
      LogWithFlags(3, "Character outbox: %s", errorText.c_str());
    }
    held_.pop_front();
  }
  heldBytes_ = 0;
  LogWithFlags(1, "Character outbox: %zu of %zu batches (%lld bytes) not acknowledged are kept for the next start",
               kept, batches, static_cast<long long>(options_.outbox->Count().bytes - bytesBefore));
}

void CharacterSaveThread::Run() {
  // Batches kept from the last run go out at once: while they wait every
  // joining player waits, so no later save may be needed to send them.
  std::chrono::milliseconds retry{0};
  bool sendKept = outboxBatches_.load(std::memory_order_acquire) > 0;
  for (;;) {
    if (sendKept) {
      sendKept = false;
    } else if (retry.count() == 0) {
      queue_.WaitForSignal();
    } else if (options_.retryWait) {
      options_.retryWait(retry);
    } else {
      queue_.WaitForSignal(retry);
    }
    CharacterSaveQueue::Work work = queue_.TakeWork();
    Hold(std::move(work.batches));
    if (!held_.empty() || outboxBatches_.load(std::memory_order_acquire) > 0) SetIdle(false);
    // Until the store is known the batches wait, asked again each second.
    const bool ready = store_.Ready();
    const bool sent = ready && SendHeld();
    if (work.stop) {
      // One try only at the end: what the store refuses is kept.
      KeepAtEnd();
      break;
    }
    if (sent) {
      retry = std::chrono::milliseconds{0};
      SetIdle(true);
    } else if (!ready) {
      retry = kFirstSaveRetry;
    } else {
      retry = retry.count() == 0 ? kFirstSaveRetry : std::min(retry * 2, kLongestSaveRetry);
    }
  }
  {
    const std::lock_guard hold(stateMutex_);
    ended_ = true;
    idle_ = true;
  }
  stateChanged_.notify_all();
}
