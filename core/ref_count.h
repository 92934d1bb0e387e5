#pragma once
// Intrusive reference counting: the count lives in the object beside its
// virtual table and changes only with atomic operations, so references may be
// taken and dropped on any thread. The release that brings the count to zero
// runs the object's release operation, which deletes it unless a class says
// otherwise.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/containers/relocatable.h"

namespace ref_count_detail {

// The count itself; a copy of a counted object starts with no references.
class AtomicCount {
 public:
  AtomicCount() = default;
  AtomicCount(const AtomicCount&) {}
  AtomicCount& operator=(const AtomicCount&) { return *this; }

  int32_t Increment() { return value_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Returns the count before the decrement.
  int32_t Decrement() { return value_.fetch_sub(1, std::memory_order_acq_rel); }
  int32_t Subtract(int32_t n) { return value_.fetch_sub(n, std::memory_order_acq_rel); }
  int32_t Load() const { return value_.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> value_{0};
};

}  // namespace ref_count_detail

// The count and its release; the object's release operation runs when the
// count falls from 1 to 0.
class RefCountSafe {
 public:
  RefCountSafe() = default;
  RefCountSafe(const RefCountSafe&) = default;
  RefCountSafe& operator=(const RefCountSafe&) = default;
  virtual ~RefCountSafe() = default;

  // Called by the release that brings the count from 1 to 0.
  virtual void OnUsedZero() const { delete this; }

  int32_t AddRef() const { return count_.Increment(); }
  // Returns the count left after the release.
  int32_t Release() const {
    const int32_t before = count_.Decrement();
    if (before == 1) OnUsedZero();
    return before - 1;
  }
  // Gives up n references at once, as n releases in a row would.
  int32_t ReleaseMany(int32_t n) const {
    const int32_t before = count_.Subtract(n);
    if (before == n) OnUsedZero();
    return before - n;
  }
  int32_t RefCounter() const { return count_.Load(); }

 private:
  mutable ref_count_detail::AtomicCount count_;
};

// The same counting for objects that also estimate the memory they hold.
class RefCount : public RefCountSafe {
 public:
  // An estimate of the memory the object holds beside itself.
  virtual size_t GetMemoryUsed() const { return 0; }
};

// An owning pointer holding one reference to its object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : object_(object) {  // NOLINT: implicit like a pointer
    if (object_ != nullptr) object_->AddRef();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT: derived to base
  Ref(Ref&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~Ref() { Free(); }

  Ref& operator=(const Ref& other) {
    Assign(other.object_);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      T* const old = object_;
      object_ = other.object_;
      other.object_ = nullptr;
      if (old != nullptr) old->Release();
    }
    return *this;
  }
  Ref& operator=(T* object) {
    Assign(object);
    return *this;
  }

  // The new object gains its reference before the old one loses its own, so
  // assigning the pointer already held keeps the object alive.
  void Assign(T* object) {
    if (object != nullptr) object->AddRef();
    T* const old = object_;
    object_ = object;
    if (old != nullptr) old->Release();
  }
  void AssignIfChanged(T* object) {
    if (object != object_) Assign(object);
  }
  void Free() {
    T* const old = object_;
    object_ = nullptr;
    if (old != nullptr) old->Release();
  }

  // Lets go of the object without releasing it: the caller takes over the
  // reference.
  T* Detach() {
    T* const object = object_;
    object_ = nullptr;
    return object;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool IsNull() const { return object_ == nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }
  friend bool operator==(const Ref& a, const T* b) { return a.object_ == b; }

 private:
  T* object_ = nullptr;
};

template <class T>
struct IsTriviallyRelocatable<Ref<T>> : std::true_type {};
