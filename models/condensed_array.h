#pragma once
// A growable array that can also hold one value repeated n times instead of
// n elements: per-vertex attributes are often the same for every vertex of a
// level. Either the condensed count is 0 and the plain elements are the
// array, or it is above 0 and the plain storage is freed.

#include <cstdint>

#include "core/containers/auto_array.h"

template <class T>
class CondensedArray {
 public:
  CondensedArray() = default;

  // Plain elements plus condensed ones.
  int Size() const { return plain_.Size() + condensedCount_; }
  bool IsCondensed() const { return condensedCount_ > 0; }
  const T& CondensedValue() const { return condensedValue_; }
  int CondensedCount() const { return condensedCount_; }

  const T& operator[](int i) const { return i < plain_.Size() ? plain_[i] : condensedValue_; }
  // Plain arrays only (expand first).
  T& Plain(int i) { return plain_[i]; }
  AutoArray<T>& PlainArray() { return plain_; }
  const AutoArray<T>& PlainArray() const { return plain_; }

  // A condensed array becomes plain, every element the value.
  void Expand() {
    if (condensedCount_ <= 0) return;
    const int n = condensedCount_;
    condensedCount_ = 0;
    plain_.Realloc(n);
    plain_.Resize(n);
    for (int i = 0; i < n; ++i) plain_[i] = condensedValue_;
  }

  // A plain array of at least one element, all equal, keeps the value and
  // the count and frees its elements; differing elements stay as they are.
  void CondenseIfUniform() {
    const int n = plain_.Size();
    if (n == 0) return;
    for (int i = 1; i < n; ++i) {
      if (!(plain_[i] == plain_[0])) return;
    }
    SetCondensed(plain_[0], n);
  }

  void SetCondensed(const T& value, int count) {
    condensedValue_ = value;
    plain_.Clear();
    condensedCount_ = count > 0 ? count : 0;
  }

  // To n elements; a condensed array only changes its count.
  void Resize(int n) {
    if (condensedCount_ > 0) {
      condensedCount_ = n > 0 ? n : 0;
      return;
    }
    plain_.Resize(n);
  }
  void Reserve(int n) {
    if (condensedCount_ == 0 && plain_.MaxSize() < n) plain_.Realloc(n);
  }
  // Appends to a plain array (expand first).
  int Add(const T& value) { return plain_.Add(value); }
  void Compact() { plain_.Realloc(plain_.Size()); }
  void Clear() {
    plain_.Clear();
    condensedCount_ = 0;
  }
  // Elements the storage has room for.
  int Capacity() const { return plain_.MaxSize(); }

 private:
  AutoArray<T> plain_;
  T condensedValue_{};
  int32_t condensedCount_ = 0;
};
