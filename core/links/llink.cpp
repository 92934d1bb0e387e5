/*
 * Makes a target's tracker on demand; the dying target clears it before releasing its own
 * reference, so links that still hold the tracker read null.
 */
#include "core/links/llink.h"

RemoveLLinks::~RemoveLLinks() {
  TrackLLinks* const tracker = tracker_.load(std::memory_order_acquire);
  if (tracker != nullptr) {
    tracker->Clear();
    tracker->Release();
  }
}

TrackLLinks* RemoveLLinks::GetTracker() {
  TrackLLinks* tracker = tracker_.load(std::memory_order_acquire);
  if (tracker != nullptr) return tracker;
  TrackLLinks* const fresh = new TrackLLinks(this);
  fresh->AddRef();
  // A failed exchange loads the winning thread's pointer into tracker, which is then returned.
  if (tracker_.compare_exchange_strong(tracker, fresh, std::memory_order_acq_rel, std::memory_order_acquire)) return fresh;
  fresh->Release();  // another thread made one first
  return tracker;
}
