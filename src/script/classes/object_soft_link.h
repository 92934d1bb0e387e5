#pragma once
// A counted link to a world object that outlives the object: links share a
// tracker that the object clears when it goes, so a link reads null
// afterwards instead of a freed pointer. A link also counts its locks.
//
// This is the small form the script class "Link" needs until the object
// layer brings its own; resolving a gone object by its id again is that
// layer's job, and here always answers null.

#include <atomic>
#include <cstdint>

namespace zrn {

class LinkedObject;

class ObjectSoftLinkTracker {
 public:
  // The tracker every link to no object shares; never deleted.
  static ObjectSoftLinkTracker& Null();

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the tracker when the last reference goes (never the null one).
  void Release();
  int32_t Count() const { return count_.load(std::memory_order_relaxed); }

  // The tracked object, null once it reported itself gone.
  LinkedObject* Object() const { return object_.load(std::memory_order_acquire); }
  uint64_t ObjectId() const { return id_; }
  // The object's network part, null once it is gone.
  void* NetworkPart() const;

 private:
  friend class LinkedObject;
  ObjectSoftLinkTracker(LinkedObject* object, uint64_t id) : object_(object), id_(id) {}
  ~ObjectSoftLinkTracker() = default;

  std::atomic<int32_t> count_{0};
  std::atomic<LinkedObject*> object_;
  uint64_t id_;
};

// What a soft link needs of a world object: its id and its network part.
// The object's destruction reports it gone to its tracker.
class LinkedObject {
 public:
  LinkedObject() = default;
  virtual ~LinkedObject();
  LinkedObject(const LinkedObject&) = delete;
  LinkedObject& operator=(const LinkedObject&) = delete;

  virtual uint64_t ObjectId() const = 0;
  virtual void* NetworkPart() = 0;

  // The tracker links to this object share, made on first use.
  ObjectSoftLinkTracker& Tracker();

 protected:
  // Clears the tracker so every link reads null; the destructor does it too.
  void ReportGone();

 private:
  std::atomic<ObjectSoftLinkTracker*> tracker_{nullptr};
};

class ObjectSoftLink {
 public:
  // A link to object; null links to the shared null tracker. Not locked.
  explicit ObjectSoftLink(LinkedObject* object = nullptr);
  ObjectSoftLink(const ObjectSoftLink& other);
  // Unlocks the old tracker, shares other's tracker and locks it.
  ObjectSoftLink& operator=(const ObjectSoftLink& other);
  // Unlocks what this link still holds locked and releases the tracker.
  ~ObjectSoftLink();

  // Resolves the object and adds a lock; the object or null.
  LinkedObject* Lock();
  // Drops one lock; nothing when none is held.
  void Unlock();

  LinkedObject* Get() const { return tracker_->Object(); }
  const ObjectSoftLinkTracker& Tracker() const { return *tracker_; }
  int32_t LockCount() const { return locks_; }

 private:
  ObjectSoftLinkTracker* tracker_;
  int32_t locks_ = 0;
};

}  // namespace zrn
