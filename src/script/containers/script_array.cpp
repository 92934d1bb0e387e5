/*
 * Keeps script elements in one growable raw buffer, with a linear search for arrays and a binary
 * search for sorted sets on top. Places below count_ hold live elements and those from there up to
 * capacity_ hold nothing, so elements are constructed, assigned and dropped through the trait.
 * Growing and shifting move plain bytes, because ownership travels with them. A bad index is
 * reported as a container error and leaves the array unchanged.
 */
#include "src/script/containers/script_array.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/memory/global_allocator.h"
#include "src/script/containers/container_errors.h"

namespace zrn {

template <typename Trait>
bool BaseArray<Trait>::ValidIndex(int32_t index) const {
  // A negative index becomes a huge unsigned number, so one comparison covers both ends.
  if (static_cast<uint32_t>(index) < static_cast<uint32_t>(count_)) return true;
  ReportContainerError(kWrongParameterValue);
  return false;
}

template <typename Trait>
void BaseArray<Trait>::Reallocate(int32_t places) {
  void* block = MemRealloc(items_, static_cast<size_t>(places) * sizeof(T));
  if (block == nullptr && places != 0) throw std::bad_alloc();
  items_ = static_cast<T*>(block);
  capacity_ = places;
}

template <typename Trait>
void BaseArray<Trait>::GrowForOne() {
  // Capacity runs 0, 1, 3, 7, 15; the + 1 lets an empty array grow.
  if (count_ >= capacity_) Reallocate(2 * capacity_ + 1);
}

template <typename Trait>
void BaseArray<Trait>::DropAll() {
  if constexpr (!Trait::kPlain) {
    for (int32_t i = 0; i < count_; ++i) Trait::Drop(items_[i]);
  }
  count_ = 0;
}

template <typename Trait>
typename BaseArray<Trait>::Out BaseArray<Trait>::OutOfRange() {
  ReportContainerError(kWrongParameterValue);
  return Trait::Default();
}

template <typename Trait>
int32_t BaseArray<Trait>::AppendSlow(const T& value) {
  GrowForOne();
  Trait::Construct(items_[count_], value, owner_);
  return count_++;
}

template <typename Trait>
int32_t BaseArray<Trait>::InsertPlace(const T& value, int32_t index) {
  if (index == count_) {
    Append(value);
    return count_ - 1;
  }
  // Construct before moving: value may be an element of this buffer.
  T fresh;
  Trait::Construct(fresh, value, owner_);
  GrowForOne();
  // Inserting at index 2 of {1, 2, 4} shifts 3 - 2 = 1 element. The memcpy then hands over what
  // fresh owns without taking it a second time.
  std::memmove(static_cast<void*>(items_ + index + 1), items_ + index,
               static_cast<size_t>(count_ - index) * sizeof(T));
  std::memcpy(static_cast<void*>(items_ + index), &fresh, sizeof(T));
  ++count_;
  // The new last index, not the place of insertion.
  return count_ - 1;
}

template <typename Trait>
int32_t BaseArray<Trait>::InsertAt(const T& value, int32_t index) {
  // An index equal to count_ is allowed and appends.
  if (static_cast<uint32_t>(index) > static_cast<uint32_t>(count_)) {
    ReportContainerError(kWrongParameterValue);
    return count_ - 1;
  }
  return InsertPlace(value, index);
}

template <typename Trait>
int32_t BaseArray<Trait>::RemoveUnordered(int32_t index) {
  if (!ValidIndex(index)) return count_;
  Trait::Drop(items_[index]);
  // The last element fills the gap: {a, b, c, d} without index 1 becomes {a, d, c}. Its old place
  // falls outside count_, so it is not dropped twice.
  std::memmove(static_cast<void*>(items_ + index), items_ + count_ - 1, sizeof(T));
  return --count_;
}

template <typename Trait>
int32_t BaseArray<Trait>::RemoveOrdered(int32_t index) {
  if (!ValidIndex(index)) return count_;
  Trait::Drop(items_[index]);
  std::memmove(static_cast<void*>(items_ + index), items_ + index + 1,
               static_cast<size_t>(count_ - index - 1) * sizeof(T));
  return --count_;
}

template <typename Trait>
void BaseArray<Trait>::Overwrite(int32_t index, const T& value) {
  if (ValidIndex(index)) Trait::Assign(items_[index], value, owner_);
}

template <typename Trait>
int32_t BaseArray<Trait>::SwapStorage(BaseArray& other) {
  std::swap(count_, other.count_);
  std::swap(items_, other.items_);
  std::swap(capacity_, other.capacity_);
  return count_;
}

template <typename Trait>
int32_t BaseArray<Trait>::CopyFrom(const BaseArray& other) {
  if (&other == this) return count_;
  // This sets count_ to 0, and the new count is stored only after the last Construct, so a failed
  // allocation leaves an empty array.
  DropAll();
  if (capacity_ < other.count_) Reallocate(other.count_);
  for (int32_t i = 0; i < other.count_; ++i) Trait::Construct(items_[i], other.items_[i], owner_);
  count_ = other.count_;
  return count_;
}

template <typename Trait>
int32_t BaseArray<Trait>::Adopt(const T* source, int32_t n) {
  if (n <= 0) {
    Destroy();
    return 0;
  }
  const auto address = [](const T* p) { return reinterpret_cast<uintptr_t>(p); };
  if (address(source + n) > address(items_) && address(source) < address(items_ + capacity_)) {
    // The source lies in this buffer, which the steps below drop and move:
    // take a copy first.
    BaseArray copy(owner_);
    // copy has storage of its own, so the nested call does not reach this branch again.
    copy.Adopt(source, n);
    SwapStorage(copy);
    return n;
  }
  if constexpr (!Trait::kPlain) {
    for (int32_t i = n; i < count_; ++i) Trait::Drop(items_[i]);
  }
  const int32_t kept = count_ < n ? count_ : n;
  // Capacity becomes exactly n, even if that shrinks the buffer. Going from 2 elements to 5 keeps
  // 2, constructs places 2 to 4, then assigns all five.
  if (capacity_ != n) Reallocate(n);
  // New places start as fresh elements, then every place is assigned, so a
  // source that overlaps this buffer still reads live elements.
  for (int32_t i = kept; i < n; ++i) Trait::Construct(items_[i], T(), owner_);
  count_ = n;
  for (int32_t i = 0; i < n; ++i) Trait::Assign(items_[i], source[i], owner_);
  return n;
}

template <typename Trait>
void BaseArray<Trait>::Clear() {
  DropAll();
}

// Unlike Clear, this gives the buffer back; the array can be filled again from capacity 0.
template <typename Trait>
void BaseArray<Trait>::Destroy() {
  DropAll();
  MemFree(items_);
  items_ = nullptr;
  capacity_ = 0;
}

template <typename Trait>
int32_t Array<Trait>::FindIndex(const typename Trait::Type& value) const {
  for (int32_t i = 0; i < this->count_; ++i) {
    if (Trait::Equal(this->items_[i], value)) return i;
  }
  return -1;
}

// Relies on the items being sorted by Less. Without a match, place is where the value belongs: for
// 5 in {2, 4, 6, 8} the loop ends with lo = 2. On a match place stays 0 and means nothing.
template <typename Trait>
int32_t Set<Trait>::Search(const typename Trait::Type& value, int32_t* place) const {
  const int32_t count = this->count_;
  const auto* items = this->items_;
  *place = 0;
  if (count == 0) return -1;
  if (Trait::Less(items[count - 1], value)) {
    *place = count;
    return -1;
  }
  if (Trait::Less(value, items[0])) return -1;
  int32_t lo = 0;
  int32_t hi = count - 1;
  while (hi >= lo) {
    const int32_t mid = (lo + hi) / 2;
    if (Trait::Less(value, items[mid])) {
      hi = mid - 1;
    } else if (Trait::Equal(items[mid], value)) {
      return mid;
    } else {
      lo = mid + 1;
    }
  }
  *place = lo;
  return -1;
}

template <typename Trait>
int32_t Set<Trait>::SetInsert(const typename Trait::Type& value) {
  int32_t place = 0;
  // A NaN equals nothing, so each insert of one adds another at the end.
  if (Search(value, &place) < 0) this->InsertPlace(value, place);
  // The last index whether or not value was added: {2, 4} gives 1 for another 4, and 2 for 3.
  return this->count_ - 1;
}

template <typename Trait>
int32_t Set<Trait>::FindIndex(const typename Trait::Type& value) const {
  int32_t place = 0;
  return Search(value, &place);
}

// Instantiating Array or Set does not instantiate the members of their base, so BaseArray needs
// lines of its own.
template class BaseArray<IntTrait>;
template class BaseArray<FloatTrait>;
template class BaseArray<VectorTrait>;
template class BaseArray<StringTrait>;
template class BaseArray<InstanceTrait>;
template class BaseArray<ManagedInstanceTrait>;
template class BaseArray<TypenameTrait>;

template class Array<IntTrait>;
template class Array<FloatTrait>;
template class Array<VectorTrait>;
template class Array<StringTrait>;
template class Array<InstanceTrait>;
template class Array<ManagedInstanceTrait>;
template class Array<TypenameTrait>;

// VectorTrait has no Less, so there is no set of vectors.
template class Set<IntTrait>;
template class Set<FloatTrait>;
template class Set<StringTrait>;
template class Set<InstanceTrait>;
template class Set<ManagedInstanceTrait>;
template class Set<TypenameTrait>;

}  // namespace zrn
