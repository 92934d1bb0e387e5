/*
 * Finds the tracker for an object and keeps a link's lock count in step with the pin on its
 * target's cell. However many locks a link has, it pins once, and reassigning the link carries
 * that pin to the new target.
 */
#include "network/messages/network_links.h"

Ref<TrackSoftLinks> NetworkLinkTrackerOf(NetworkObject* object) {
  if (object == nullptr) return Ref<TrackSoftLinks>(&TrackSoftLinks::Null());
  if (object->IsStaticMapObject()) return TrackSoftLinks::ForId(object->GetObjectId());
  return object->GetTracker();
}

NetworkObject* NetworkTrackerRef::StaticMapTarget(int64_t objectId) {
  return FindStaticMapObject(objectId);
}

NetworkSoftLink& NetworkSoftLink::operator=(const NetworkSoftLink& other) {
  if (this == &other) return *this;
  const int32_t locks = locks_;
  // Read before ref_ changes, since afterwards the old target cannot be reached through this link.
  NetworkObject* const before = Get();
  NetworkObject* const after = other.Get();
  // Pin the new cell before releasing the old one: a target shared by both
  // never sees its cell unpinned.
  if (locks > 0 && after != nullptr) after->PinCell();
  ref_ = other.ref_;
  if (locks > 0 && before != nullptr) before->ReleaseCell();
  return *this;
}

NetworkSoftLink::~NetworkSoftLink() {
  if (locks_ > 0) {
    NetworkObject* const target = Get();
    if (target != nullptr) target->ReleaseCell();
  }
}

// Assignment keeps this link's locks; the temporary has none, so its destructor releases nothing.
void NetworkSoftLink::Set(NetworkObject* object) {
  *this = NetworkSoftLink(object);
}

void NetworkSoftLink::Lock() {
  if (locks_++ == 0) {
    NetworkObject* const target = Get();
    if (target != nullptr) target->PinCell();
  }
}

void NetworkSoftLink::Unlock() {
  // A surplus unlock is ignored, so the count never goes negative.
  if (locks_ == 0) return;
  if (--locks_ == 0) {
    NetworkObject* const target = Get();
    if (target != nullptr) target->ReleaseCell();
  }
}
