#pragma once
// Objects that can give memory back when the allocator runs out. Registered
// objects are flushed by the out-of-memory handler, newest first, on the main
// thread only.

namespace zrn {

class FlushableObject {
 public:
  FlushableObject() = default;
  // Leaves the list when still registered.
  virtual ~FlushableObject();
  FlushableObject(const FlushableObject&) = delete;
  FlushableObject& operator=(const FlushableObject&) = delete;

  // Releases what the object can spare; level 0 on a first attempt, higher
  // when releasing already ran into memory exhaustion again.
  virtual void Flush(int level) = 0;

 private:
  friend void LinkFlushable(FlushableObject* object);
  friend void UnlinkFlushable(FlushableObject* object);
  friend void FlushAllFlushable(int level);

  FlushableObject* next_ = nullptr;
  FlushableObject* previous_ = nullptr;
  bool registered_ = false;
};

}  // namespace zrn

// Registering an object twice or unregistering one that is not registered
// does nothing.
void RegisterFlushableObject(zrn::FlushableObject* object);
void UnregisterFlushableObject(zrn::FlushableObject* object);
// Flushes every registered object, front to back. An object may unregister
// itself while it flushes.
void FlushFlushableObjects(int level);
