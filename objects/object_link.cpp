#include "objects/object_link.h"

#include "network/messages/network_object.h"
#include "objects/object.h"
#include "objects/object_landscape.h"

namespace {

// The tracker a new link to the target holds: a static object is linked by
// its id alone until a lock binds it.
Ref<TrackSoftLinks> TrackerFor(NetworkObject* target) {
  if (target == nullptr) return Ref<TrackSoftLinks>();
  if (target->IsStaticMapObject()) return TrackSoftLinks::ForId(target->GetObjectId());
  return target->GetTracker();
}

// What a copy holds: the same tracker, except that a copy of a bound link
// to a static object gets one of its own with the id alone.
Ref<TrackSoftLinks> CopiedTracker(const Ref<TrackSoftLinks>& source) {
  // Only a static object's own tracker carries an id: dynamic objects
  // answer 0, which spares asking the object.
  if (source != nullptr && source->Target() != nullptr && source->GetObjectId() != 0)
    return TrackSoftLinks::ForId(source->GetObjectId());
  return source;
}

Object* AsKind(Object* object, NetworkObjectKind kind) {
  return object != nullptr && object->IsKindOf(kind) ? object : nullptr;
}

}  // namespace

ObjectLinkBase::ObjectLinkBase(NetworkObject* target) : tracker_(TrackerFor(target)) { Lock(); }

ObjectLinkBase::ObjectLinkBase(int64_t objectId)
    : tracker_(objectId == 0 ? Ref<TrackSoftLinks>() : TrackSoftLinks::ForId(objectId)) {
  Lock();
}

Ref<TrackSoftLinks> ObjectLinkBase::CopiedIdTracker(const Ref<TrackSoftLinks>& source) { return CopiedTracker(source); }

ObjectLinkBase& ObjectLinkBase::operator=(const ObjectLinkBase& other) {
  if (this == &other) return *this;
  // Links to dynamic objects (neither carries an id) pin nothing: their
  // locks are a count alone, and the same tracker needs no new reference.
  if (!HasId() && !other.HasId()) {
    if (tracker_.Get() != other.tracker_.Get()) tracker_ = other.tracker_;
    locks_ = 1;
    return *this;
  }
  // Every lock goes, not one: a link locked twice would otherwise keep a
  // cell use nobody releases.
  while (locks_ > 0) Unlock();
  tracker_ = CopiedTracker(other.tracker_);
  Lock();
  return *this;
}

void ObjectLinkBase::LockById() {
  ++locks_;
  if (NetworkObject* const target = Target()) {
    // Only static objects (the trackers with an id) have a cell to pin.
    if (tracker_->GetObjectId() != 0) target->PinCell();
    return;
  }
  const int64_t id = tracker_ != nullptr ? tracker_->GetObjectId() : 0;
  if (id == 0) return;
  // The landscape answers the object with a use of its cell, which is this
  // lock's; an id it does not find leaves the link null from now on.
  Object* const found = CurrentObjectLandscape().GetObject(id);
  tracker_ = found != nullptr ? found->GetTracker() : Ref<TrackSoftLinks>();
}

void ObjectLinkBase::UnlockById() {
  --locks_;
  NetworkObject* const target = Target();
  if (target == nullptr) return;
  const int64_t id = tracker_->GetObjectId();
  if (id == 0) return;
  if (locks_ == 0) tracker_ = TrackSoftLinks::ForId(id);
  target->ReleaseCell();
}

ObjectLink::ObjectLink(Object* object) : ObjectLinkBase(static_cast<NetworkObject*>(object)) {}

// An ObjectLink only ever holds the tracker of an Object (made from one, or
// found again by the landscape), so its target needs no class test.
Object* ObjectLink::Get() const { return static_cast<Object*>(Target()); }

LockableLink::LockableLink(Object* object) : ObjectLinkBase(static_cast<NetworkObject*>(object)) {}

Object* NetworkObjectToObject(NetworkObject* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Object) ? static_cast<Object*>(object)
                                                                          : nullptr;
}

Object* NetworkObjectToPerson(NetworkObject* object) {
  return AsKind(NetworkObjectToObject(object), NetworkObjectKind::Person);
}

Object* CastToBuilding(Object* object) { return AsKind(object, NetworkObjectKind::Building); }
Object* CastToEntityAI(Object* object) { return AsKind(object, NetworkObjectKind::EntityAI); }
Object* CastToCameraHolder(Object* object) { return AsKind(object, NetworkObjectKind::CameraHolder); }
