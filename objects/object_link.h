#pragma once
// Soft links between world objects (not the id list of
// core/links/soft_link.h): a link reads null once its target is destroyed, and a link to a static map object survives the unloading of
// the object's landscape cell. While no lock is held on it, a link to a
// static object keeps only the object's id, so nothing binds the object;
// the next Lock finds it again in the landscape and binds to it anew.
//
// Links share the target's tracker (network/messages/soft_link_tracker.h);
// an id-only tracker is private to the link that made it. While a link
// holds a lock on a static object, the object's landscape cell stays
// loaded. Main thread only; the tracker's count is atomic.

#include <cstdint>
#include <utility>

#include "core/ref_count.h"
#include "network/messages/soft_link_tracker.h"

class NetworkObject;
class Object;

// The tracker and lock count both link forms share; the target is the
// tracker's network object.
class ObjectLinkBase {
 public:
  // A copy of a bound link to a static object gets a tracker of its own
  // with the id alone; any other copy shares the tracker.
  ObjectLinkBase(const ObjectLinkBase& other)
      : tracker_(other.HasId() ? CopiedIdTracker(other.tracker_) : other.tracker_) {
    Lock();
  }
  // Drops every lock held, then takes the source's target as a copy does
  // and locks it once.
  ObjectLinkBase& operator=(const ObjectLinkBase& other);
  // A move takes the source's tracker and its locks, and leaves it a null
  // link holding none: no lock is taken or dropped, and a link handed on
  // (a location moved into place, a temporary assigned) costs no count.
  ObjectLinkBase(ObjectLinkBase&& other) noexcept : tracker_(std::move(other.tracker_)), locks_(other.locks_) {
    other.locks_ = 0;
  }
  // Drops every lock held first, as a copy does.
  ObjectLinkBase& operator=(ObjectLinkBase&& other) noexcept {
    if (this == &other) return *this;
    if (HasId()) {
      while (locks_ > 0) UnlockById();
    }
    tracker_ = std::move(other.tracker_);
    locks_ = other.locks_;
    other.locks_ = 0;
    return *this;
  }
  // Drops the locks still held, then the tracker.
  ~ObjectLinkBase() {
    // Without an id a lock pins nothing.
    if (!HasId()) return;
    while (locks_ > 0) UnlockById();
  }

  // Adds a lock; an id alone is looked up in the landscape, and a link
  // whose id is not found reads null for good.
  void Lock() {
    if (!HasId()) {
      ++locks_;
      return;
    }
    LockById();
  }
  // Drops one lock (nothing when none is held). The last lock on a static
  // object leaves the link holding only the object's id.
  void Unlock() {
    if (locks_ == 0) return;
    if (!HasId()) {
      --locks_;
      return;
    }
    UnlockById();
  }

  int32_t LockCount() const { return locks_; }
  // The null link's is the shared null tracker.
  const TrackSoftLinks& Tracker() const { return tracker_ != nullptr ? *tracker_ : TrackSoftLinks::Null(); }
  bool IsNull() const { return tracker_ == nullptr; }

 protected:
  // Locked once.
  explicit ObjectLinkBase(NetworkObject* target);
  explicit ObjectLinkBase(int64_t objectId);
  NetworkObject* Target() const { return tracker_ != nullptr ? tracker_->Target() : nullptr; }

 private:
  // The locks of a tracker with an id: a static object's cell is pinned.
  void LockById();
  void UnlockById();
  static Ref<TrackSoftLinks> CopiedIdTracker(const Ref<TrackSoftLinks>& source);
  // A static object's link: its tracker carries the object's id.
  bool HasId() const { return tracker_ != nullptr && tracker_->GetObjectId() != 0; }

  // Null for the null link, which so holds no count of the shared null
  // tracker: the links every entity carries are made, copied and dropped
  // without an atomic operation while they link nothing.
  Ref<TrackSoftLinks> tracker_;
  int32_t locks_ = 0;
};

// A link whose target is read as the Object.
class ObjectLink : public ObjectLinkBase {
 public:
  ObjectLink() : ObjectLink(static_cast<Object*>(nullptr)) {}
  explicit ObjectLink(Object* object);
  // Id 0 links nothing; any other id is looked up in the landscape.
  explicit ObjectLink(int64_t objectId) : ObjectLinkBase(objectId) {}

  Object* Get() const;
  // The target as its network-object part, read inline: a holder that
  // knows the target's complete class casts it there without a call.
  NetworkObject* TargetNetworkObject() const { return Target(); }
};

// The same link, given and read as the object's network-object part.
class LockableLink : public ObjectLinkBase {
 public:
  LockableLink() : ObjectLinkBase(static_cast<NetworkObject*>(nullptr)) {}
  explicit LockableLink(Object* object);
  explicit LockableLink(NetworkObject* object) : ObjectLinkBase(object) {}

  NetworkObject* Get() const { return Target(); }
};

// Casts by the network object's class test; each is null for null and for
// an object of another class. The classes above Object are not known at
// this layer: the object is answered as the Object it is.
Object* NetworkObjectToObject(NetworkObject* object);
Object* NetworkObjectToPerson(NetworkObject* object);
Object* CastToBuilding(Object* object);
Object* CastToEntityAI(Object* object);
Object* CastToCameraHolder(Object* object);
