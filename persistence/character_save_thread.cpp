/*
 * Takes closed batches off the queue on a thread of its own and commits them to the store, oldest
 * first. A round of Run sorts what it took by age into the outbox, pending_ or fresh_, then sends
 * those three in that order and stops at the first refusal. Other threads read the atomics; idle_,
 * ended_ and idleWaiters_ are guarded by stateMutex_ and waited on through stateChanged_. Start
 * comes first, and the queue has to be told to stop before the thread ends.
 */
#include "persistence/character_save_thread.h"

#include "economy/log_with_flags.h"
#include "persistence/storage_alert.h"

namespace {

constexpr uint32_t kSaveThreadStackBytes = 64 * 1024;

std::string CharactersText(size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

}  // namespace

CharacterSaveThread::CharacterSaveThread(CharacterSaveQueue& queue, ICharacterStore& store,
                                         Options options)
    : queue_(queue), store_(store), options_(std::move(options)) {}

CharacterSaveThread::~CharacterSaveThread() {
  // A thread never told to stop would wait for ever: stop it here.
  if (!HasThreadEnded()) queue_.Stop();
  // Run works on this class's own members, so the thread has to be gone before they are destroyed;
  // a join left to the base destructor would come too late.
  Join();
}

bool CharacterSaveThread::Start() {
  if (options_.outbox != nullptr) {
    const CharacterOutbox::Totals kept = options_.outbox->Count();
    // Stored before the thread is created, because Run reads the count once at its top to decide
    // whether to skip its first wait.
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
  // The queue is asked first, and a spill raises the outbox count before it acknowledges. A batch
  // on its way between the two is therefore seen in at least one of them.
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

// Taking the lock for a moment closes a gap: a waiter that has just found its cancel flag unset
// owns stateMutex_ until it sleeps, so the notify cannot fall between its check and its wait. The
// flag has to be set before this call.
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

void CharacterSaveThread::Alert(const std::string& line) const {
  if (options_.alert) {
    options_.alert(line);
  } else {
    AlertStorageLine("%s", line.c_str());
  }
}

void CharacterSaveThread::CountHeld() {
  size_t characters = pending_.Characters();
  for (const CharacterBatch& batch : fresh_) {
    for (const CharacterRecord& record : batch.records) {
      if (record.kind != character_kind::kTypes) ++characters;
    }
  }
  heldCharacters_.store(characters, std::memory_order_release);
}

void CharacterSaveThread::HoldFresh() {
  // Oldest first: pending_ keeps the newest save of a character, so another order would let an
  // older save replace it.
  for (CharacterBatch& batch : fresh_) pending_.Add(std::move(batch));
  fresh_.clear();
  if (options_.outbox != nullptr && pending_.StreamBytes() > options_.maxHeldBytes) SpillPending();
  CountHeld();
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
  pending_.Add(std::move(batch));
}

void CharacterSaveThread::SpillPending() {
  std::string errorText;
  while (!pending_.Empty()) {
    // The records stay in pending_ until Put has succeeded, so a refusal loses nothing. The cut by
    // maxBatchBytes need not match the batches the queue closed, so DropFront's result, not a
    // fixed 1, is what gets acknowledged.
    const CharacterBatch batch = pending_.Front(options_.maxBatchBytes);
    if (!options_.outbox->Put(batch, errorText)) {
      LogWithFlags(3, "Character outbox: %s", errorText.c_str());
      // What follows is newer and must not enter the outbox ahead of this batch, so the first
      // refusal ends the loop.
      break;
    }
    outboxBatches_.fetch_add(1, std::memory_order_acq_rel);
    queue_.Acknowledge(pending_.DropFront(batch.records.size()));
  }
  CountHeld();
}

void CharacterSaveThread::Hold(std::deque<CharacterBatch> batches) {
  for (CharacterBatch& batch : batches) {
    // Once batches wait in the outbox, later ones queue behind them there,
    // so the store sees every uid's records in order. What is held in
    // memory is newer than all of the outbox: while it holds anything, a
    // batch joins it.
    const bool outboxInUse = outboxBatches_.load(std::memory_order_acquire) > 0;
    if (options_.outbox != nullptr && outboxInUse && pending_.Empty()) {
      Spill(std::move(batch));
    } else if (pending_.Empty()) {
      fresh_.push_back(std::move(batch));
    } else {
      pending_.Add(std::move(batch));
    }
  }
  if (options_.outbox != nullptr && pending_.StreamBytes() > options_.maxHeldBytes) SpillPending();
  CountHeld();
}

// A batch leaves in three steps: commit, remove, count down. If either of the first two fails, the
// count stands and the batch is still due, so after a failed Remove the store can be given the
// same batch again.
bool CharacterSaveThread::SendOutbox(std::string& errorText) {
  while (options_.outbox != nullptr && outboxBatches_.load(std::memory_order_acquire) > 0) {
    std::optional<CharacterOutbox::Entry> entry = options_.outbox->Oldest(errorText);
    if (!errorText.empty()) {
      LogWithFlags(3, "Character outbox: %s", errorText.c_str());
      errorText.clear();
    }
    if (!entry) {
      // No entry came although the count promised one, so the outbox is counted anew. With 3
      // expected and 0 found the loop ends as if all were sent; with 2 found the send fails and is
      // retried.
      outboxBatches_.store(options_.outbox->Count().batches, std::memory_order_release);
      if (outboxBatches_.load(std::memory_order_acquire) == 0) break;
      errorText = "the outbox cannot be read";
      return false;
    }
    if (!store_.Commit(entry->batch, errorText)) return false;
    if (!options_.outbox->Remove(entry->id)) {
      errorText = "a sent batch cannot be removed from the outbox";
      return false;
    }
    outboxBatches_.fetch_sub(1, std::memory_order_acq_rel);
  }
  return true;
}

bool CharacterSaveThread::SendPending(std::string& errorText) {
  while (!pending_.Empty()) {
    const CharacterBatch batch = pending_.Front(options_.maxBatchBytes);
    if (!store_.Commit(batch, errorText)) return false;
    queue_.Acknowledge(pending_.DropFront(batch.records.size()));
    CountHeld();
  }
  return true;
}

bool CharacterSaveThread::SendFresh(std::string& errorText) {
  while (!fresh_.empty()) {
    if (!store_.Commit(fresh_.front(), errorText)) return false;
    fresh_.pop_front();
    queue_.Acknowledge();
    CountHeld();
  }
  return true;
}

bool CharacterSaveThread::SendHeld() {
  const size_t heldBefore = pending_.Characters();
  std::string errorText;
  // The outbox holds only what is older than everything held in memory,
  // which is older than the batches taken since.
  if (!SendOutbox(errorText) || !SendPending(errorText) || !SendFresh(errorText)) {
    // This leaves fresh_ empty before the next round, whose batches then join pending_ behind
    // these instead of being sent ahead of them.
    HoldFresh();
    if (!refusing_) {
      refusing_ = true;
      Alert("Character saves cannot be written to " + store_.Where() + " (" + errorText +
            "): they are kept in memory and retried");
    }
    return false;
  }
  if (refusing_) {
    refusing_ = false;
    Alert("Character saves are written to " + store_.Where() + " again: the last saves of " +
          CharactersText(heldBefore) + " kept meanwhile are written");
  }
  return true;
}

void CharacterSaveThread::KeepAtEnd() {
  HoldFresh();
  if (pending_.Empty()) return;
  const size_t characters = pending_.Characters();
  if (options_.outbox != nullptr) {
    const size_t batches = pending_.BatchCount(options_.maxBatchBytes);
    // The bytes as the outbox keeps them, which the next start reports.
    const CharacterOutbox::Totals before = options_.outbox->Count();
    SpillPending();
    const CharacterOutbox::Totals after = options_.outbox->Count();
    LogWithFlags(1, "Character outbox: %lld of %zu batches (%lld bytes) not acknowledged are kept for the next start",
                 static_cast<long long>(after.batches - before.batches), batches,
                 static_cast<long long>(after.bytes - before.bytes));
  }
  if (characters == 0) return;
  // SpillPending can stop part of the way: with 5 characters held and 2 still in memory, the line
  // says 3 are kept. Without an outbox nothing moved, so it says none is.
  const size_t kept = characters - pending_.Characters();
  Alert("Character saves: the last save of " + CharactersText(characters) +
        " was not written to " + store_.Where() + "; " +
        (kept == characters ? std::string("all are")
                            : kept == 0 ? std::string("none is") : std::to_string(kept) + " are") +
        " kept for the next start");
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
    if (!fresh_.empty() || !pending_.Empty() || outboxBatches_.load(std::memory_order_acquire) > 0) {
      SetIdle(false);
    }
    // Until the store is known the saves wait, asked again each second.
    const bool ready = store_.Ready();
    if (!ready) HoldFresh();
    const bool sent = ready && SendHeld();
    if (work.stop) {
      // One try only at the end: what the store refuses is kept.
      KeepAtEnd();
      break;
    }
    if (sent) {
      retry = std::chrono::milliseconds{0};
      // A successful send means that the outbox, pending_ and fresh_ are all empty, which is what
      // waiting loads need.
      SetIdle(true);
    } else if (!ready) {
      retry = kFirstSaveRetry;
    } else {
      // Refusals in a row wait 1, 2, 4, 8, 16, 32 and then 60 s, as 64 is capped; a success resets
      // the delay to 0.
      retry = retry.count() == 0 ? kFirstSaveRetry : std::min(retry * 2, kLongestSaveRetry);
    }
  }
  {
    const std::lock_guard hold(stateMutex_);
    // Set after KeepAtEnd, so when WaitForEnd returns true the unsent saves have been dealt with
    // and their line is out. It also releases loads while batches are still unacknowledged, since
    // no later round will come.
    ended_ = true;
    idle_ = true;
  }
  stateChanged_.notify_all();
}
