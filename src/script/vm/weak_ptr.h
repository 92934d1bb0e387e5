#pragma once
// Counted weak links to managed instances. Every counted reference to a
// managed object holds its tracker; the object's destruction writes null into
// the tracker, so references read null once the object is gone.

#include <atomic>
#include <cstdint>

namespace zrn {

class Instance;
class WeakPtrBase;

class WeakPtrTracker {
 public:
  // The target's instance is asked for once here, so reads through the
  // tracker never make a virtual call.
  explicit WeakPtrTracker(WeakPtrBase* target);
  virtual ~WeakPtrTracker() = default;
  WeakPtrTracker(const WeakPtrTracker&) = delete;
  WeakPtrTracker& operator=(const WeakPtrTracker&) = delete;

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the tracker when the last reference goes.
  virtual void Release();
  int32_t Count() const { return count_.load(std::memory_order_relaxed); }
  WeakPtrBase* Target() const { return target_.load(std::memory_order_acquire); }
  // The script instance the target is, null for another kind of target and
  // once the target is gone.
  Instance* TargetInstance() const { return instance_.load(std::memory_order_acquire); }
  void ClearTarget() {
    instance_.store(nullptr, std::memory_order_release);
    target_.store(nullptr, std::memory_order_release);
  }

  // Makes cell refer to object's tracker (created on first use), taking a
  // reference and releasing what the cell held before; null object gives null.
  static WeakPtrTracker*& Get(WeakPtrTracker*& cell, WeakPtrBase* object);
  // The same for a cell that starts out null.
  static WeakPtrTracker*& Acquire(WeakPtrTracker*& cell, WeakPtrBase* object);

 private:
  std::atomic<int32_t> count_{0};
  std::atomic<WeakPtrBase*> target_;
  std::atomic<Instance*> instance_;
};

class WeakPtrBase {
 public:
  WeakPtrBase() = default;
  virtual ~WeakPtrBase();
  WeakPtrBase(const WeakPtrBase&) = delete;
  WeakPtrBase& operator=(const WeakPtrBase&) = delete;

  // The script instance this object is, null for any other kind; saves a
  // cross-cast on every read through a tracker.
  virtual Instance* AsInstance() { return nullptr; }

  // The tracker, null until a reference first asked for one.
  WeakPtrTracker* Tracker() const { return tracker_.load(std::memory_order_acquire); }

 protected:
  // Nulls the tracker's target and drops this object's reference to it.
  void DropTracker();

 private:
  friend class WeakPtrTracker;
  std::atomic<WeakPtrTracker*> tracker_{nullptr};
};

// The instance a tracker refers to, null once it is gone.
inline Instance* TrackedInstance(const WeakPtrTracker& tracker) {
  return tracker.TargetInstance();
}

}  // namespace zrn
