#pragma once
// Element storage of script arrays and sets: one contiguous buffer that grows
// to 2n + 1 places, owned elements of one kind (element_traits.h). A set is an
// array kept sorted without duplicates as long as it changes only through
// SetInsert, the removals, Clear and CopyFrom another set.
//
// An index outside the elements is the script's error: it is reported as
// "Wrong parameter value" and the operation changes nothing (a read answers
// the kind's default).

#include <cstdint>

#include "src/script/containers/element_traits.h"

namespace zrn {

template <typename Trait>
class BaseArray {
 public:
  using T = typename Trait::Type;
  using Out = typename Trait::Out;

  // owner: the module whose pooled texts string elements may share.
  explicit BaseArray(ScriptModule* owner = nullptr) : owner_(owner) {}
  ~BaseArray() { Destroy(); }
  BaseArray(const BaseArray&) = delete;
  BaseArray& operator=(const BaseArray&) = delete;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  const T* Items() const { return items_; }

  // Adds at the end; the new element's index.
  int32_t Append(const T& value) {
    if constexpr (Trait::kPlain) {
      if (count_ < capacity_) {
        items_[count_] = value;
        return count_++;
      }
    }
    return AppendSlow(value);
  }
  // Inserts before index (count appends); count - 1 afterwards.
  int32_t InsertAt(const T& value, int32_t index);
  // The last element takes the freed place; the new count.
  int32_t RemoveUnordered(int32_t index);
  // The tail moves down by one; the new count.
  int32_t RemoveOrdered(int32_t index);
  Out Get(int32_t index) const {
    // One unsigned compare covers negative indexes too.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(count_)) {
      return Trait::Read(items_[index]);
    }
    return OutOfRange();
  }
  void Overwrite(int32_t index, const T& value);
  int32_t SwapStorage(BaseArray& other);
  int32_t CopyFrom(const BaseArray& other);
  // Holds exactly the n given elements in their order; 0 gives the buffer back.
  int32_t Adopt(const T* source, int32_t n);
  // Drops every element; the buffer stays.
  void Clear();
  // Drops every element and gives the buffer back.
  void Destroy();

 protected:
  bool ValidIndex(int32_t index) const;
  int32_t AppendSlow(const T& value);
  // Reports the bad index; the kind's default.
  static Out OutOfRange();
  void GrowForOne();
  void Reallocate(int32_t places);
  void DropAll();
  // Opens a place at index (moving the tail up) and constructs value there.
  int32_t InsertPlace(const T& value, int32_t index);

  // The two counts side by side keep the storage at 24 bytes, so a script
  // container's native part stays 56.
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  T* items_ = nullptr;
  ScriptModule* owner_;
};

// Searched linearly.
template <typename Trait>
class Array : public BaseArray<Trait> {
 public:
  using BaseArray<Trait>::BaseArray;
  // Index of the first equal element, -1 when none.
  int32_t FindIndex(const typename Trait::Type& value) const;
};

// Kept in ascending order, searched by bisection.
template <typename Trait>
class Set : public BaseArray<Trait> {
 public:
  using BaseArray<Trait>::BaseArray;
  // Inserts at the sorted position unless an equal element exists; count - 1
  // afterwards in both cases.
  int32_t SetInsert(const typename Trait::Type& value);
  // Index of an equal element, -1 when none. After Overwrite, InsertAt or
  // Adopt broke the order a present element may be missed.
  int32_t FindIndex(const typename Trait::Type& value) const;

 private:
  // Index of the equal element, or -1 with the insertion position in *place.
  int32_t Search(const typename Trait::Type& value, int32_t* place) const;
};

}  // namespace zrn
