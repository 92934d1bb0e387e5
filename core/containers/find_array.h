#pragma once
// Growable arrays that look their elements up: FindArray compares elements
// with ==, or with the Equal function object given; RefArray holds one
// reference to each object it lists.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"

struct FindArrayEqual {
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return a == b;
  }
};

template <class T, class Allocator = MemAllocD, class Equal = FindArrayEqual>
class FindArray : public AutoArray<T, Allocator> {
 public:
  using AutoArray<T, Allocator>::AutoArray;

  // The index of the first element equal to the key, or -1.
  template <class Key>
  int Find(const Key& key) const {
    for (int i = 0; i < this->Size(); ++i) {
      if (Equal()((*this)[i], key)) return i;
    }
    return -1;
  }

  // Appends the item unless an equal one is present; its index, or -1 when
  // it was present.
  template <class Key>
  int AddUnique(const Key& item) {
    if (Find(item) >= 0) return -1;
    return this->Add(T(item));
  }

  // Removes the first element equal to the key, keeping the order of the
  // rest; false when there is none.
  template <class Key>
  bool DeleteKey(const Key& key) {
    const int index = Find(key);
    if (index < 0) return false;
    return this->Delete(index);
  }

  // Puts the item into the first empty slot, else appends it; returns its
  // index. It does not look for the item itself.
  template <class Key>
  int AddToFreeSlot(const Key& item) {
    for (int i = 0; i < this->Size(); ++i) {
      if (!(*this)[i]) {
        (*this)[i] = T(item);
        return i;
      }
    }
    return this->Add(T(item));
  }
};

template <class T, class Allocator, class Equal>
struct IsTriviallyRelocatable<FindArray<T, Allocator, Equal>> : IsTriviallyRelocatable<AutoArray<T, Allocator>> {};

// New slots are null; a slot that is cut off, deleted or overwritten releases
// its reference.
template <class T, class Allocator = MemAllocD>
class RefArray : public FindArray<Ref<T>, Allocator> {
 public:
  using FindArray<Ref<T>, Allocator>::FindArray;

  // The object, or null when the index is outside the array.
  T* Get(int index) const { return index >= 0 && index < this->Size() ? (*this)[index].Get() : nullptr; }
};

template <class T, class Allocator>
struct IsTriviallyRelocatable<RefArray<T, Allocator>> : IsTriviallyRelocatable<AutoArray<Ref<T>, Allocator>> {};
