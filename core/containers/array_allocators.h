#pragma once
// Storage policies of the growable array. A policy hands out blocks counted
// in elements and may grant more elements than asked for; the array then
// uses them all as its capacity.
//
// Every policy offers:
//   void* Alloc(int& count, size_t elementSize)   count may be raised
//   void Free(void* block, int capacity, size_t elementSize)
//   bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize)
//   static int GrowthStep(int capacity)
//   kStealableStorage: a block may be handed to another array unchanged
//   kRelocatableState: the policy object may be moved with a raw copy
// and may offer:
//   void* Grow(void* block, int capacity, int& count, size_t elementSize)
//     a block of at least count elements holding the old block's bytes,
//     where the old one lay when the heap can extend it; null (the old block
//     untouched) when this block cannot grow that way

#include <cstddef>
#include <cstdint>

// Appends grow a full array by 32 elements while it is small, otherwise by
// half its capacity.
struct DefaultArrayGrowth {
  static int GrowthStep(int capacity) { return capacity < 64 ? 32 : capacity / 2; }
};

// One element at a time while tiny, then by half: for short lists of wide
// elements kept in an inline buffer.
struct HalvingArrayGrowth {
  static int GrowthStep(int capacity) { return capacity < 2 ? 1 : capacity / 2; }
};

// The program's memory functions; the default policy.
struct MemAllocD : DefaultArrayGrowth {
  static constexpr bool kStealableStorage = true;
  static constexpr bool kRelocatableState = true;

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  // Keeps the block when the new size lies between half and all of its
  // usable size.
  bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize);
  void* Grow(void* block, int capacity, int& count, size_t elementSize);
};

// Blocks aligned to Alignment bytes, never resized in place.
template <size_t Alignment>
struct MemAllocDAligned : DefaultArrayGrowth {
  static constexpr bool kStealableStorage = true;
  static constexpr bool kRelocatableState = true;

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  bool ResizeInPlace(void*, int, int, size_t) { return false; }
};

// A buffer supplied by the owner (usually on its stack), used while a request
// fits in it and nothing else uses it; larger requests go to the memory
// functions. Point it at the buffer before the first request and clear the
// array before the buffer goes away. The buffer must be aligned for the
// element type.
class MemAllocSA : public DefaultArrayGrowth {
 public:
  static constexpr bool kStealableStorage = false;
  static constexpr bool kRelocatableState = true;

  void SetBuffer(void* buffer, size_t bytes) {
    buffer_ = buffer;
    bytes_ = bytes;
    inUse_ = false;
  }
  void* Buffer() const { return buffer_; }
  bool BufferInUse() const { return inUse_; }

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  bool ResizeInPlace(void*, int, int, size_t) { return false; }

 private:
  void* buffer_ = nullptr;
  size_t bytes_ = 0;
  bool inUse_ = false;
};

// The C runtime heap, bypassing the memory functions; blocks never move when
// resized in place.
struct MemAllocGlobalHeap : DefaultArrayGrowth {
  static constexpr bool kStealableStorage = true;
  static constexpr bool kRelocatableState = true;

  void* Alloc(int& count, size_t elementSize);
  void Free(void* block, int capacity, size_t elementSize);
  bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize);
};

// Storage for N elements inside the array object, used while a request fits
// in it; larger requests go to the memory functions.
template <class T, int N, class Growth = DefaultArrayGrowth>
class MemAllocLocal : public Growth {
 public:
  static constexpr bool kStealableStorage = false;
  static constexpr bool kRelocatableState = false;

  MemAllocLocal() = default;
  // A copy gets its own, unused storage.
  MemAllocLocal(const MemAllocLocal&) {}
  MemAllocLocal& operator=(const MemAllocLocal&) { return *this; }

  bool IsLocal(const void* block) const { return block == storage_; }

  void* Alloc(int& count, size_t elementSize) {
    if (count <= N && !inUse_) {
      inUse_ = true;
      count = N;
      return storage_;
    }
    return heap_.Alloc(count, elementSize);
  }
  void Free(void* block, int capacity, size_t elementSize) {
    if (IsLocal(block)) {
      inUse_ = false;
    } else {
      heap_.Free(block, capacity, elementSize);
    }
  }
  bool ResizeInPlace(void* block, int capacity, int count, size_t elementSize) {
    if (IsLocal(block)) return count <= N;
    return heap_.ResizeInPlace(block, capacity, count, elementSize);
  }
  void* Grow(void* block, int capacity, int& count, size_t elementSize) {
    if (IsLocal(block)) return nullptr;
    return heap_.Grow(block, capacity, count, elementSize);
  }

 private:
  alignas(T) unsigned char storage_[N * sizeof(T)];
  bool inUse_ = false;
  [[no_unique_address]] MemAllocD heap_;
};

namespace array_allocators_detail {
void* AllocAligned(size_t bytes, size_t alignment);
void FreeAligned(void* block);
}  // namespace array_allocators_detail

template <size_t Alignment>
void* MemAllocDAligned<Alignment>::Alloc(int& count, size_t elementSize) {
  return array_allocators_detail::AllocAligned(static_cast<size_t>(count) * elementSize, Alignment);
}

template <size_t Alignment>
void MemAllocDAligned<Alignment>::Free(void* block, int, size_t) {
  array_allocators_detail::FreeAligned(block);
}
