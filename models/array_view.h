#pragma once
// A read-only look at a run of elements in any growable array, whatever
// its storage policy: the shared level's arrays and an animation's copies
// (kept in storage handed in from outside) read through one type.

#include <cstdint>

#include "core/containers/auto_array.h"

template <class T>
class ArrayView {
 public:
  ArrayView() = default;
  ArrayView(const T* data, int32_t count) : data_(data), count_(count) {}
  template <class Allocator>
  ArrayView(const AutoArray<T, Allocator>& array)  // NOLINT(google-explicit-constructor): a view of it
      : data_(array.Data()), count_(array.Size()) {}

  const T& operator[](int32_t index) const { return data_[index]; }
  const T* Data() const { return data_; }
  int32_t Size() const { return count_; }
  bool Empty() const { return count_ == 0; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  const T* data_ = nullptr;
  int32_t count_ = 0;
};
