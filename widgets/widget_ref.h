#pragma once
// A weak reference through an object's tracker: it reads null once the object
// is gone. Anchor is the base whose tracker the reference holds, so an object
// with two anchors (a widget is an instance and a handler) names which one.

#include <utility>

#include "src/script/vm/weak_ptr.h"

namespace zrn {

template <typename T, typename Anchor>
class WeakRef {
 public:
  WeakRef() = default;
  explicit WeakRef(T* object) { Reset(object); }
  WeakRef(const WeakRef& other) { Copy(other.tracker_); }
  WeakRef(WeakRef&& other) noexcept : tracker_(std::exchange(other.tracker_, nullptr)) {}
  WeakRef& operator=(const WeakRef& other) {
    if (this != &other) {
      Drop();
      Copy(other.tracker_);
    }
    return *this;
  }
  WeakRef& operator=(WeakRef&& other) noexcept {
    if (this != &other) {
      Drop();
      tracker_ = std::exchange(other.tracker_, nullptr);
    }
    return *this;
  }
  ~WeakRef() { Drop(); }

  void Reset(T* object = nullptr) {
    Drop();
    if (object != nullptr) WeakPtrTracker::Acquire(tracker_, static_cast<Anchor*>(object));
  }
  T* Get() const {
    if (tracker_ == nullptr) return nullptr;
    WeakPtrBase* const target = tracker_->Target();
    return target != nullptr ? static_cast<T*>(static_cast<Anchor*>(target)) : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  void Copy(WeakPtrTracker* tracker) {
    tracker_ = tracker;
    if (tracker_ != nullptr) tracker_->AddRef();
  }
  void Drop() {
    if (tracker_ != nullptr) tracker_->Release();
    tracker_ = nullptr;
  }

  WeakPtrTracker* tracker_ = nullptr;
};

}  // namespace zrn
