#pragma once
// Links that read null once their target dies. A target derives from
// RemoveLLinks, which is counted like any RefCount object and owns a small
// counted tracker; every link holds the tracker, not the target, and the
// target's destructor clears the tracker. A link never keeps its target
// alive.

#include <atomic>

#include "core/containers/relocatable.h"
#include "core/ref_count.h"

class RemoveLLinks;

// Points at its target until the target dies.
class TrackLLinks : public RefCountSafe {
 public:
  explicit TrackLLinks(RemoveLLinks* target) : target_(target) {}

  RemoveLLinks* Target() const { return target_.load(std::memory_order_acquire); }
  void Clear() { target_.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<RemoveLLinks*> target_;
};

class RemoveLLinks : public RefCount {
 public:
  RemoveLLinks() = default;
  // A copy is a new target with no links of its own.
  RemoveLLinks(const RemoveLLinks& other) : RefCount(other) {}
  RemoveLLinks& operator=(const RemoveLLinks&) { return *this; }
  ~RemoveLLinks() override;

  // The tracker, made when the first link is taken.
  TrackLLinks* GetTracker();

 private:
  std::atomic<TrackLLinks*> tracker_{nullptr};
};

template <class T>
class LLink {
 public:
  LLink() = default;
  LLink(T* object) : tracker_(object != nullptr ? object->GetTracker() : nullptr) {}  // NOLINT: like a pointer

  LLink& operator=(T* object) {
    tracker_ = object != nullptr ? object->GetTracker() : nullptr;
    return *this;
  }

  // The target, or null once it has died.
  T* Get() const {
    RemoveLLinks* const target = tracker_ ? tracker_->Target() : nullptr;
    return target != nullptr ? static_cast<T*>(target) : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }

  friend bool operator==(const LLink& a, const LLink& b) { return a.Get() == b.Get(); }
  friend bool operator==(const LLink& a, const T* b) { return a.Get() == b; }

 private:
  Ref<TrackLLinks> tracker_;
};

template <class T>
struct IsTriviallyRelocatable<LLink<T>> : std::true_type {};

template <class T, class Allocator>
class AutoArray;
struct MemAllocD;

template <class T, class Allocator = MemAllocD>
using LLinkArray = AutoArray<LLink<T>, Allocator>;
