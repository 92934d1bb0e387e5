/*
 * Gives each referenced object one shared tracker, made on first demand, and keeps the counts as
 * cells are repointed. The object holds one reference itself, so the tracker lives at least as
 * long as its target and longer while cells still use it.
 */
#include "src/script/vm/weak_ptr.h"

#include "platform/sync.h"

namespace zrn {
namespace {

// Guards tracker creation only; lookups of an existing tracker take no lock.
platform::CriticalSection& WeakPtrTrackerCreationLock() {
  static platform::CriticalSection lock;
  return lock;
}

WeakPtrTracker* TrackerOf(WeakPtrBase* object, std::atomic<WeakPtrTracker*>& slot) {
  WeakPtrTracker* tracker = slot.load(std::memory_order_acquire);
  if (tracker != nullptr) return tracker;
  platform::ScopedLock guard(WeakPtrTrackerCreationLock());
  // Loaded again under the lock, since another thread may have stored a tracker after the first
  // load.
  tracker = slot.load(std::memory_order_acquire);
  if (tracker == nullptr) {
    tracker = new WeakPtrTracker(object);
    tracker->AddRef();  // the object's own reference
    slot.store(tracker, std::memory_order_release);
  }
  return tracker;
}

}  // namespace

WeakPtrTracker::WeakPtrTracker(WeakPtrBase* target)
    : target_(target), instance_(target != nullptr ? target->AsInstance() : nullptr) {}

void WeakPtrTracker::Release() {
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

WeakPtrTracker*& WeakPtrTracker::Get(WeakPtrTracker*& cell, WeakPtrBase* object) {
  if (object == nullptr) {
    if (cell != nullptr) cell->Release();
    cell = nullptr;
    return cell;
  }
  WeakPtrTracker* tracker = TrackerOf(object, object->tracker_);
  // Repointing a cell at the same object leaves the count unchanged.
  if (tracker == cell) return cell;
  tracker->AddRef();
  if (cell != nullptr) cell->Release();
  cell = tracker;
  return cell;
}

WeakPtrTracker*& WeakPtrTracker::Acquire(WeakPtrTracker*& cell, WeakPtrBase* object) {
  // Get releases whatever the cell holds, so an uninitialised cell must be nulled first.
  cell = nullptr;
  return Get(cell, object);
}

WeakPtrBase::~WeakPtrBase() {
  DropTracker();
}

void WeakPtrBase::DropTracker() {
  // The exchange makes a second call do nothing.
  WeakPtrTracker* tracker = tracker_.exchange(nullptr, std::memory_order_acq_rel);
  if (tracker == nullptr) return;
  tracker->ClearTarget();
  tracker->Release();
}

}  // namespace zrn
