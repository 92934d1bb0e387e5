/*
 * Lets links outlive the object they point to by putting a counted tracker between them. An object
 * makes its tracker on the first request and holds one reference to it; each link holds another.
 * When the object goes, it clears the tracker's pointer and drops its reference, so the remaining
 * links read null and the last of them frees the tracker.
 */
#include "src/script/classes/object_soft_link.h"

#include "platform/sync.h"

namespace zrn {
namespace {

// Guards tracker creation only; an existing tracker is read without it.
platform::CriticalSection& TrackerCreationLock() {
  static platform::CriticalSection lock;
  return lock;
}

}  // namespace

ObjectSoftLinkTracker& ObjectSoftLinkTracker::Null() {
  // Held by pointer and never destroyed, so links that die during static destruction can still
  // release it.
  static ObjectSoftLinkTracker* const null = new ObjectSoftLinkTracker(nullptr, 0);
  return *null;
}

void ObjectSoftLinkTracker::Release() {
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1 && this != &Null()) delete this;
}

void* ObjectSoftLinkTracker::NetworkPart() const {
  LinkedObject* const object = Object();
  return object != nullptr ? object->NetworkPart() : nullptr;
}

LinkedObject::~LinkedObject() {
  ReportGone();
}

ObjectSoftLinkTracker& LinkedObject::Tracker() {
  ObjectSoftLinkTracker* tracker = tracker_.load(std::memory_order_acquire);
  if (tracker != nullptr) return *tracker;
  platform::ScopedLock guard(TrackerCreationLock());
  // Read again under the lock, because another thread may have stored a tracker since the first
  // read.
  tracker = tracker_.load(std::memory_order_acquire);
  if (tracker == nullptr) {
    tracker = new ObjectSoftLinkTracker(this, ObjectId());
    tracker->AddRef();  // the object's own reference, dropped when it goes
    tracker_.store(tracker, std::memory_order_release);
  }
  return *tracker;
}

void LinkedObject::ReportGone() {
  ObjectSoftLinkTracker* const tracker = tracker_.exchange(nullptr, std::memory_order_acq_rel);
  if (tracker == nullptr) return;
  // Cleared before Release, which may delete the tracker.
  tracker->object_.store(nullptr, std::memory_order_release);
  tracker->Release();
}

ObjectSoftLink::ObjectSoftLink(LinkedObject* object)
    : tracker_(object != nullptr ? &object->Tracker() : &ObjectSoftLinkTracker::Null()) {
  tracker_->AddRef();
}

ObjectSoftLink::ObjectSoftLink(const ObjectSoftLink& other) : tracker_(other.tracker_) {
  tracker_->AddRef();
}

ObjectSoftLink& ObjectSoftLink::operator=(const ObjectSoftLink& other) {
  if (this == &other) return *this;
  while (locks_ > 0) Unlock();
  other.tracker_->AddRef();
  tracker_->Release();
  tracker_ = other.tracker_;
  Lock();
  return *this;
}

ObjectSoftLink::~ObjectSoftLink() {
  tracker_->Release();
}

LinkedObject* ObjectSoftLink::Lock() {
  ++locks_;
  return tracker_->Object();
}

void ObjectSoftLink::Unlock() {
  if (locks_ > 0) --locks_;
}

}  // namespace zrn
