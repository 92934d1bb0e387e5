#pragma once
// The links by which game objects and message bodies name network objects
// through the objects' soft-link trackers, so that a link outlives its
// target (it then reads null) and a link to a static map object finds the
// object again after its landscape cell was reloaded.

#include <cstdint>

#include "core/ref_count.h"
#include "network/messages/network_object.h"
#include "network/messages/soft_link_tracker.h"

// The tracker a link to this object shares: the object's own, except that
// a static map object gets one of its own that holds only the id. Null
// gives the shared empty tracker.
Ref<TrackSoftLinks> NetworkLinkTrackerOf(NetworkObject* object);

// Only the counted tracker pointer; empty is the shared empty tracker,
// never null.
class NetworkTrackerRef {
 public:
  NetworkTrackerRef() : tracker_(&TrackSoftLinks::Null()) {}
  explicit NetworkTrackerRef(NetworkObject* object) : tracker_(NetworkLinkTrackerOf(object)) {}

  void Set(NetworkObject* object) { tracker_ = NetworkLinkTrackerOf(object); }
  // The target; for a static map object's id alone, the object when the
  // landscape holds it.
  // Inline for the usual case, a living target or none: servers resolve
  // links for every object and player.
  NetworkObject* Get() const {
    const TrackSoftLinks& tracker = *tracker_;
    if (tracker.Target() != nullptr || tracker.GetObjectId() == 0) return tracker.Target();
    return StaticMapTarget(tracker.GetObjectId());
  }
  const TrackSoftLinks& Tracker() const { return *tracker_; }
  bool IsEmpty() const { return tracker_.Get() == &TrackSoftLinks::Null(); }

 private:
  static NetworkObject* StaticMapTarget(int64_t objectId);

  Ref<TrackSoftLinks> tracker_;
};

// A tracker pointer and a lock count. While locked, the target's landscape
// cell stays pinned (PinCell once on the first lock, ReleaseCell on the
// last unlock). Assigning moves the locks to the new target; a copy starts
// unlocked; the destructor drops the locks it still holds.
class NetworkSoftLink {
 public:
  NetworkSoftLink() = default;
  explicit NetworkSoftLink(NetworkObject* object) : ref_(object) {}
  NetworkSoftLink(const NetworkSoftLink& other) : ref_(other.ref_) {}
  NetworkSoftLink& operator=(const NetworkSoftLink& other);
  ~NetworkSoftLink();

  void Set(NetworkObject* object);
  NetworkObject* Get() const { return ref_.Get(); }
  const TrackSoftLinks& Tracker() const { return ref_.Tracker(); }
  void Lock();
  void Unlock();
  int32_t Locks() const { return locks_; }

 private:
  NetworkTrackerRef ref_;
  int32_t locks_ = 0;
};

// The same link where a holder assigns through a temporary that it
// unlocks after the assignment.
using NetworkLockableLink = NetworkSoftLink;

// A soft link that keeps one lock on its target for its whole life: what a
// message body holds for the objects it must keep resolvable.
class NetworkHeldLink {
 public:
  NetworkHeldLink() { link_.Lock(); }
  NetworkHeldLink(const NetworkHeldLink&) = delete;
  NetworkHeldLink& operator=(const NetworkHeldLink&) = delete;
  ~NetworkHeldLink() { link_.Unlock(); }

  void Set(NetworkObject* object) { link_.Set(object); }
  NetworkObject* Get() const { return link_.Get(); }
  const NetworkSoftLink& Link() const { return link_; }

 private:
  NetworkSoftLink link_;
};
