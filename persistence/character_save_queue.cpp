/*
 * Collects character records into an open batch and hands closed batches to the thread that saves
 * them. A batch closes when the next record would not fit, on a flush, or on stop; the signal then
 * wakes the waiting thread, which fetches everything closed so far with TakeWork. One lock guards
 * the batches and a separate mutex guards the signal flag.
 */
#include "persistence/character_save_queue.h"

void CharacterSaveQueue::Append(CharacterRecord record) {
  const std::lock_guard hold(lock_);
  // With a capacity of 1000 and 900 bytes open, a record of 99 bytes still fits, while one of 100
  // closes the batch first. A record too large for any batch goes alone into an empty one.
  const size_t bytes = CharacterRecordStreamBytes(record);
  // One byte stays free for the end-of-batch kind.
  if (!open_.Empty() && openBytes_ + bytes + 1 > capacityBytes_) {
    CloseOpenBatch();
    Signal();
  }
  lastKind_ = record.kind;
  openBytes_ += bytes;
  open_.records.push_back(std::move(record));
}

void CharacterSaveQueue::CloseOpenBatch() {
  if (open_.Empty()) return;
  // From here the counter stands for these records, so HasUnacknowledged stays true though the
  // open batch becomes empty.
  unacknowledged_.fetch_add(1, std::memory_order_acq_rel);
  closed_.push_back(std::move(open_));
  open_ = {};
  openBytes_ = 0;
  lastKind_ = character_kind::kEndOfBatch;
}

void CharacterSaveQueue::Flush() {
  const std::lock_guard hold(lock_);
  CloseOpenBatch();
  // Signals even when nothing was open, so a waiting thread wakes in either case.
  Signal();
}

void CharacterSaveQueue::FrameFlush() {
  {
    const std::lock_guard hold(lock_);
    ++frameCounter_;
    // Calls are counted whether or not records are open; each eighth call closes what there is.
    if (frameCounter_ % 8 == 0 && !open_.Empty()) {
      CloseOpenBatch();
      Signal();
    }
  }
  lock_.unlock();
}

void CharacterSaveQueue::Stop() {
  const std::lock_guard hold(lock_);
  // Closing comes first, so the last records go out together with the stop flag, and because it
  // sets lastKind_ itself.
  CloseOpenBatch();
  lastKind_ = character_kind::kStop;
  stop_ = true;
  Signal();
}

bool CharacterSaveQueue::HasUnacknowledged() const {
  const std::lock_guard hold(lock_);
  return !open_.Empty() || unacknowledged_.load(std::memory_order_acquire) != 0;
}

size_t CharacterSaveQueue::QueuedCharacterRecords() const {
  const std::lock_guard hold(lock_);
  size_t records = 0;
  const auto count = [&records](const CharacterBatch& batch) {
    for (const CharacterRecord& record : batch.records) {
      if (record.kind != character_kind::kTypes) ++records;
    }
  };
  count(open_);
  for (const CharacterBatch& batch : closed_) count(batch);
  return records;
}

int32_t CharacterSaveQueue::LastKind() const {
  const std::lock_guard hold(lock_);
  return lastKind_;
}

size_t CharacterSaveQueue::OpenBytes() const {
  const std::lock_guard hold(lock_);
  return openBytes_;
}

size_t CharacterSaveQueue::HandedOverBatches() const {
  const std::lock_guard hold(lock_);
  return closed_.size();
}

CharacterSaveQueue::Work CharacterSaveQueue::TakeWork() {
  const std::lock_guard hold(lock_);
  Work work;
  // The swap keeps the closing order and leaves the queue empty. The unacknowledged count is not
  // lowered by taking the batches.
  work.batches.swap(closed_);
  work.stop = stop_;
  return work;
}

void CharacterSaveQueue::Signal() {
  {
    const std::lock_guard hold(signalMutex_);
    // The flag keeps a signal sent before the wait begins. Several signals merge into one, so the
    // woken thread has to take all closed batches.
    signal_ = true;
  }
  signalled_.notify_one();
}

void CharacterSaveQueue::WaitForSignal() {
  std::unique_lock hold(signalMutex_);
  signalled_.wait(hold, [this] { return signal_; });
  signal_ = false;
}

void CharacterSaveQueue::WaitForSignal(std::chrono::milliseconds atMost) {
  std::unique_lock hold(signalMutex_);
  // A time-out returns just as a signal does, so the caller has to look for work either way.
  signalled_.wait_for(hold, atMost, [this] { return signal_; });
  signal_ = false;
}
