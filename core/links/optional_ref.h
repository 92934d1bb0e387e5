#pragma once
// A view of a reference that may be null: it remembers where the reference
// lives only when the reference holds an object.

#include "core/ref_count.h"

template <class T>
class OptionalRef {
 public:
  OptionalRef() = default;
  explicit OptionalRef(const Ref<T>* ref) { Init(ref); }

  void Init(const Ref<T>* ref) {
    const bool present = ref != nullptr && !ref->IsNull();
    ref_ = present ? ref : nullptr;
    present_ = present;
  }

  bool IsPresent() const { return present_; }
  // Null when absent.
  const Ref<T>* Get() const { return ref_; }

 private:
  const Ref<T>* ref_ = nullptr;
  bool present_ = false;
};
