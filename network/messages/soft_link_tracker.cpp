/*
 * Makes the trackers, enters those with a nonzero id in the installed list, and takes them out
 * again when the last reference goes. A tracker keeps the list it joined at construction, so
 * installing another list later does not move it. Resolve exchanges an id-only tracker for that of
 * the object found.
 */
#include "network/messages/soft_link_tracker.h"

#include <atomic>

#include "network/messages/network_object.h"

namespace {
std::atomic<IdTrackerList*> gIdTrackers{nullptr};
}  // namespace

void InstallIdTrackerList(IdTrackerList* list) { gIdTrackers.store(list); }

TrackSoftLinks::TrackSoftLinks(NetworkObject* target, int64_t objectId) : target_(target), objectId_(objectId) {
  if (objectId_ == 0) return;
  list_ = gIdTrackers.load();
  if (list_ != nullptr) list_->Add(*this);
}

TrackSoftLinks& TrackSoftLinks::Null() {
  static TrackSoftLinks* const none = [] {
    auto* const made = new TrackSoftLinks(nullptr, 0);
    made->AddRef();  // held for the life of the process
    return made;
  }();
  return *none;
}

Ref<TrackSoftLinks> TrackSoftLinks::ForId(int64_t objectId) {
  return Ref<TrackSoftLinks>(new TrackSoftLinks(nullptr, objectId));
}

Ref<TrackSoftLinks> TrackSoftLinks::Resolve(const Ref<TrackSoftLinks>& tracker) {
  if (tracker == nullptr) return Ref<TrackSoftLinks>(&Null());
  if (tracker->target_ != nullptr || tracker->objectId_ == 0) return tracker;
  NetworkObject* const found = FindStaticMapObject(tracker->objectId_);
  return found != nullptr ? found->GetTracker() : Ref<TrackSoftLinks>(&Null());
}

void TrackSoftLinks::OnUsedZero() const {
  // The object and the list both drop their pointers to this tracker before the delete, or they
  // would dangle.
  if (target_ != nullptr) target_->ForgetTracker(this);
  if (list_ != nullptr) list_->Remove(const_cast<TrackSoftLinks&>(*this));
  delete this;
}
