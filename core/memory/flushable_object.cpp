/*
 * Keeps an intrusive doubly linked list of objects that can release memory, threaded through their
 * own private links so that linking allocates nothing. Registration and removal filter out null
 * and pass on to the friend functions, which work under one lock; newcomers go in at the head,
 * where a flush starts.
 */
#include "core/memory/flushable_object.h"

#include <new>

#include "platform/sync.h"

namespace {

zrn::FlushableObject* gHead = nullptr;

// The list's own lock, taken by registration and by the walk; recursive, so
// that a flush may allocate, free or unregister itself. Never destroyed.
platform::CriticalSection& ListSection() {
  alignas(
      platform::CriticalSection) static unsigned char storage[sizeof(platform::CriticalSection)];
  static platform::CriticalSection* const section = new (storage) platform::CriticalSection;
  return *section;
}

}  // namespace

namespace zrn {

FlushableObject::~FlushableObject() {
  UnregisterFlushableObject(this);
}

void LinkFlushable(FlushableObject* object) {
  platform::ScopedLock lock(ListSection());
  // Linking the head a second time would make it its own next_, and a flush would never end.
  if (object->registered_) return;
  object->previous_ = nullptr;
  object->next_ = gHead;
  if (gHead != nullptr) gHead->previous_ = object;
  gHead = object;
  object->registered_ = true;
}

void UnlinkFlushable(FlushableObject* object) {
  platform::ScopedLock lock(ListSection());
  if (!object->registered_) return;
  if (object->previous_ != nullptr) {
    object->previous_->next_ = object->next_;
  } else {
    gHead = object->next_;
  }
  if (object->next_ != nullptr) object->next_->previous_ = object->previous_;
  object->next_ = object->previous_ = nullptr;
  object->registered_ = false;
}

void FlushAllFlushable(int level) {
  platform::ScopedLock lock(ListSection());
  for (FlushableObject* object = gHead; object != nullptr;) {
    // Read before the call, because an object that unregisters itself in Flush has its next_
    // cleared, which would end the walk early.
    FlushableObject* const next = object->next_;
    object->Flush(level);
    object = next;
  }
}

}  // namespace zrn

void RegisterFlushableObject(zrn::FlushableObject* object) {
  if (object != nullptr) zrn::LinkFlushable(object);
}

void UnregisterFlushableObject(zrn::FlushableObject* object) {
  if (object != nullptr) zrn::UnlinkFlushable(object);
}

void FlushFlushableObjects(int level) {
  zrn::FlushAllFlushable(level);
}
