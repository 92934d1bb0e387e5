#pragma once
// The older engine's growable array: it owns its elements, grows by its
// storage policy's step and never shrinks by itself; only Realloc, Reserve
// with a smaller want (down to the elements held) and Clear give memory
// back.
//
// Elements are moved between blocks with a raw memory copy when their type
// allows it (IsTriviallyRelocatable), otherwise move-constructed. An array is
// not guarded: one thread uses it at a time.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/containers/array_allocators.h"
#include "core/containers/relocatable.h"

namespace auto_array_detail {

// "Error: can't resize AutoArray to negative size!" through ErrF.
void ReportNegativeSize();
// "Array index out of range" through ErrF.
void ReportIndexOutOfRange();

// Moves n live elements from source to destination, which may overlap,
// leaving the source slots unconstructed.
template <class T>
void Relocate(T* destination, T* source, int n) {
  if (n <= 0 || destination == source) return;
  if constexpr (kIsTriviallyRelocatable<T>) {
    std::memmove(static_cast<void*>(destination), static_cast<const void*>(source),
                 sizeof(T) * static_cast<size_t>(n));
  } else if (destination < source) {
    for (int i = 0; i < n; ++i) {
      new (destination + i) T(std::move(source[i]));
      source[i].~T();
    }
  } else {
    for (int i = n - 1; i >= 0; --i) {
      new (destination + i) T(std::move(source[i]));
      source[i].~T();
    }
  }
}

template <class T>
void Destroy(T* items, int n) {
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (int i = 0; i < n; ++i) items[i].~T();
  }
}

}  // namespace auto_array_detail

template <class T, class Allocator = MemAllocD>
class AutoArray {
 public:
  using ValueType = T;

  AutoArray() = default;
  AutoArray(const AutoArray& other) { Copy(other.data_, other.count_); }
  AutoArray(AutoArray&& other) noexcept { TakeFrom(other); }
  ~AutoArray() { Clear(); }

  AutoArray& operator=(const AutoArray& other) {
    if (this != &other) Copy(other.data_, other.count_);
    return *this;
  }
  AutoArray& operator=(AutoArray&& other) noexcept {
    if (this != &other) {
      Clear();
      TakeFrom(other);
    }
    return *this;
  }

  // Appends the item and returns its index.
  int Add(const T& item) { return Emplace(item); }
  int Add(T&& item) { return Emplace(std::move(item)); }
  template <class... Args>
  int Emplace(Args&&... args) {
    // The count is read once and written after the element: an element
    // store may alias the count (arrays of int), and reading it back after
    // that store would chain every append to the previous one through memory.
    const int index = count_;
    if (index >= capacity_) [[unlikely]] {
      // The arguments may refer to an element that the growth moves.
      T made(std::forward<Args>(args)...);
      SetStorage(WithPolicy([&](Allocator& policy) {
        return Reallocated(policy, data_, count_, capacity_,
                           index + Allocator::GrowthStep(capacity_));
      }));
      new (data_ + index) T(std::move(made));
    } else {
      new (data_ + index) T(std::forward<Args>(args)...);
    }
    count_ = index + 1;
    return index;
  }

  // Adds n slots at the end and returns the first. They hold no element:
  // the caller constructs each of them (placement new or a relocation), or
  // gives the unused ones back with CutGivenUp, before the array is used
  // again. Many elements are then filled in one pass with no value
  // initialisation first. A negative n is reported and adds nothing.
  T* AddUnconstructed(int n) {
    if (n < 0) {
      auto_array_detail::ReportNegativeSize();
      n = 0;
    }
    const int end = count_ + n;
    if (capacity_ < end) Reserve(end, end + Allocator::GrowthStep(capacity_) - 1);
    T* const first = data_ != nullptr ? data_ + count_ : nullptr;
    count_ = end;
    return first;
  }

  // Sets the count to n (0..count) without destroying the elements cut:
  // each was relocated away, is an unconstructed slot of AddUnconstructed
  // or holds nothing to release. Another n changes nothing.
  void CutGivenUp(int n) {
    if (n >= 0 && n < count_) count_ = n;
  }

  // Inserts the item before index (0..count); false and "Array index out of
  // range" otherwise.
  bool Insert(int index, const T& item) {
    if (index < 0 || index > count_) {
      auto_array_detail::ReportIndexOutOfRange();
      return false;
    }
    T made(item);
    if (count_ >= capacity_) Reserve(count_ + 1, count_ + Allocator::GrowthStep(capacity_));
    auto_array_detail::Relocate(data_ + index + 1, data_ + index, count_ - index);
    new (data_ + index) T(std::move(made));
    ++count_;
    return true;
  }

  // Sets the count; new elements are value-initialised (null pointers and
  // handles, zero numbers), cut ones destroyed. A negative size is reported
  // and changes nothing.
  void Resize(int n) {
    if (n < 0) {
      auto_array_detail::ReportNegativeSize();
      return;
    }
    if (capacity_ < n) Reserve(n, n + Allocator::GrowthStep(capacity_) - 1);
    if (n > count_) {
      if constexpr (std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T> &&
                    std::is_arithmetic_v<T>) {
        // Zero is the value of a new number; one fill instead of a store per
        // element through the member pointer, which the compiler must reload
        // after each store of a byte.
        std::memset(static_cast<void*>(data_ + count_), 0, sizeof(T) * static_cast<size_t>(n - count_));
      } else {
        for (int i = count_; i < n; ++i) new (data_ + i) T();
      }
    } else {
      auto_array_detail::Destroy(data_ + n, count_ - n);
    }
    count_ = n;
  }

  // Reallocates to want elements when the capacity is below min or above
  // want, but never to fewer than min or than the elements held: a
  // reservation gives spare memory back, it does not cut elements.
  void Reserve(int min, int want) {
    if (capacity_ >= min && capacity_ <= want) return;
    int target = want > min ? want : min;
    if (target < count_) target = count_;
    Realloc(target);
  }

  // Sets the capacity to n (or what the policy grants), cutting elements
  // beyond n.
  void Realloc(int n) {
    if (n < 0) {
      auto_array_detail::ReportNegativeSize();
      return;
    }
    if (n == capacity_) return;
    if (n < count_) Resize(n);
    SetStorage(WithPolicy(
        [&](Allocator& policy) { return Reallocated(policy, data_, count_, capacity_, n); }));
  }

  // Moves the elements into block, which has room for capacity of them (no
  // fewer than the count) and which the storage policy's Free accepts (a
  // block the policy placed elsewhere), and frees the old block.
  void MoveToBlock(T* block, int capacity) {
    auto_array_detail::Relocate(block, data_, count_);
    if (data_ != nullptr) allocator_.Free(data_, capacity_, sizeof(T));
    data_ = block;
    capacity_ = capacity;
  }

  // MoveToBlock, with the old block handed to emptied (whose own elements
  // and storage go first) instead of being freed, so that it can be filled
  // again without a new allocation.
  void MoveToBlockHandingOld(T* block, int capacity,
                             AutoArray& emptied) requires Allocator::kStealableStorage {
    auto_array_detail::Relocate(block, data_, count_);
    emptied.Clear();
    emptied.data_ = data_;
    emptied.capacity_ = capacity_;
    emptied.allocator_ = allocator_;
    data_ = block;
    capacity_ = capacity;
  }

  // Destroys every element and frees the storage.
  void Clear() {
    auto_array_detail::Destroy(data_, count_);
    ClearGivenUp();
  }

  // Frees the storage of elements that were each moved from or given up
  // already, so that they need no destructor (a released owner, a detached
  // handle): Clear without the pass over them.
  void ClearGivenUp() {
    count_ = 0;
    if (data_ != nullptr) {
      WithPolicy([&](Allocator& policy) { policy.Free(data_, capacity_, sizeof(T)); });
    }
    data_ = nullptr;
    capacity_ = 0;
  }

  // Removes n elements at index and closes the gap, keeping the order of the
  // rest. A range outside the array (or a negative n) is reported and
  // changes nothing.
  bool Delete(int index, int n = 1) {
    if (index < 0 || n < 0 || static_cast<int64_t>(index) + n > count_) {
      auto_array_detail::ReportIndexOutOfRange();
      return false;
    }
    auto_array_detail::Destroy(data_ + index, n);
    auto_array_detail::Relocate(data_ + index, data_ + index + n, count_ - index - n);
    count_ -= n;
    return true;
  }

  // Makes the array an element-wise copy of n source elements.
  void Copy(const T* source, int n) {
    if (n < 0) {
      auto_array_detail::ReportNegativeSize();
      return;
    }
    if (n > 0 && OverlapsStorage(source, n)) [[unlikely]] {
      CopyFromOwnStorage(source, n);
      return;
    }
    if (capacity_ < n) {
      if (data_ == nullptr) {
        // An empty array has nothing to move: its first block (a policy's
        // inline storage, for one) is taken without the general reallocation.
        int granted = n;
        data_ = static_cast<T*>(
            WithPolicy([&](Allocator& policy) { return policy.Alloc(granted, sizeof(T)); }));
        capacity_ = data_ != nullptr ? granted : 0;
      } else {
        Realloc(n);
      }
    }
    if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) {
      // Bytes and numbers: one block copy instead of a store per element.
      if (n > 0) std::memcpy(static_cast<void*>(data_), source, sizeof(T) * static_cast<size_t>(n));
    } else {
      const int kept = n < count_ ? n : count_;
      for (int i = 0; i < kept; ++i) data_[i] = source[i];
      for (int i = kept; i < n; ++i) new (data_ + i) T(source[i]);
      if (n < count_) auto_array_detail::Destroy(data_ + n, count_ - n);
    }
    count_ = n;
  }

  // The element, or null when the index is outside the array (arrays of
  // pointers).
  T Get(int index) const requires std::is_pointer_v<T> {
    return index >= 0 && index < count_ ? data_[index] : nullptr;
  }

  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  int Size() const { return count_; }
  int MaxSize() const { return capacity_; }
  bool Empty() const { return count_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  Allocator& GetAllocator() { return allocator_; }
  const Allocator& GetAllocator() const { return allocator_; }

 private:
  // A source anywhere in the array's own block (its elements or its spare
  // capacity) would be moved or freed by a reallocation, and would overlap
  // the block copy: it is copied out first.
  [[gnu::noinline]] void CopyFromOwnStorage(const T* source, int n) {
    AutoArray<T> copy;
    copy.Copy(source, n);
    Copy(copy.Data(), n);
  }

  // Whether [source, source + n) shares any byte with the whole block
  // [data_, data_ + capacity_). Compared as addresses: the source is usually
  // another object, which built-in pointer comparison does not order.
  bool OverlapsStorage(const T* source, int n) const {
    if (source == nullptr || data_ == nullptr) return false;
    const auto from = reinterpret_cast<uintptr_t>(source);
    const auto begin = reinterpret_cast<uintptr_t>(data_);
    return from < begin + sizeof(T) * static_cast<size_t>(capacity_) &&
           begin < from + sizeof(T) * static_cast<size_t>(n);
  }

  struct Storage {
    T* data;
    int capacity;
  };

  // Stateless policies are called through a copy of their own: the array's
  // address then never reaches an out-of-line call, so a local array's
  // fields can stay in registers while elements are stored (an element of
  // type int could otherwise be the count itself).
  template <class Call>
  decltype(auto) WithPolicy(Call&& call) {
    if constexpr (std::is_empty_v<Allocator>) {
      Allocator stateless;
      return call(stateless);
    } else {
      return call(allocator_);
    }
  }

  void SetStorage(const Storage& storage) {
    data_ = storage.data;
    capacity_ = storage.capacity;
  }

  // The storage of n slots (at least count) holding the count elements of
  // data, whose block of capacity slots is given up unless it was kept.
  static Storage Reallocated(Allocator& policy, T* data, int count, int capacity, int n) {
    if constexpr (kIsTriviallyRelocatable<T> && requires(int& granted) {
                    { policy.Grow(data, capacity, granted, sizeof(T)) } -> std::same_as<void*>;
                  }) {
      // A mostly full block that must grow: the heap may extend it where it
      // lies; when it moves it, the whole old block is copied, which costs
      // little more than copying the live elements.
      if (data != nullptr && n > capacity && count > capacity / 2) {
        int granted = n;
        if (void* const grown = policy.Grow(data, capacity, granted, sizeof(T))) {
          return {static_cast<T*>(grown), granted};
        }
      }
    }
    if (data != nullptr && n >= 1 && policy.ResizeInPlace(data, capacity, n, sizeof(T)))
      return {data, n};
    int granted = n;
    T* const block = n > 0 ? static_cast<T*>(policy.Alloc(granted, sizeof(T))) : nullptr;
    auto_array_detail::Relocate(block, data, count);
    if (data != nullptr) policy.Free(data, capacity, sizeof(T));
    return {block, block != nullptr ? granted : 0};
  }

  void TakeFrom(AutoArray& other) {
    if constexpr (Allocator::kStealableStorage) {
      data_ = other.data_;
      count_ = other.count_;
      capacity_ = other.capacity_;
      allocator_ = other.allocator_;
      other.data_ = nullptr;
      other.count_ = 0;
      other.capacity_ = 0;
    } else {
      Realloc(other.count_);
      auto_array_detail::Relocate(data_, other.data_, other.count_);
      count_ = other.count_;
      other.count_ = 0;
      other.Clear();
    }
  }

  T* data_ = nullptr;
  int count_ = 0;
  [[no_unique_address]] Allocator allocator_;
  int capacity_ = 0;
};

template <class T, class Allocator>
struct IsTriviallyRelocatable<AutoArray<T, Allocator>>
    : std::bool_constant<Allocator::kRelocatableState> {};
