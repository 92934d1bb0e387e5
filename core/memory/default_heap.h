#pragma once
// The page heap behind the memory-function table. The program's default
// heap is created by the first call that asks for it; installing another
// heap (or none) replaces it.

#include <cstddef>
#include <cstdint>

class DefaultPageHeap {
 public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Pages for a block of the size at the alignment; null when none are left.
  virtual void* AllocPages(size_t size, size_t alignment) = 0;
  virtual void FreePages(void* address, size_t size) = 0;
  virtual size_t PageSize() const = 0;
  virtual uint64_t BytesInUse() const = 0;
  virtual uint64_t BytesCommitted() const = 0;
  virtual uint64_t BytesReserved() const = 0;
  // The largest run of free pages, in bytes.
  virtual uint64_t LargestFreeRun() const = 0;
  virtual int RefCount() const = 0;

 protected:
  ~DefaultPageHeap() = default;
};

// The installed heap, or null when none is installed.
DefaultPageHeap* DefaultHeap();
// Installs a heap (null removes it) and returns the one installed before.
DefaultPageHeap* SetDefaultHeap(DefaultPageHeap* heap);
// Called once by the creation of the program's default heap.
void InstallProgramDefaultHeap(DefaultPageHeap* heap);

// Holds the default heap's lock when there is a heap.
class DefaultHeapLock {
 public:
  DefaultHeapLock() : heap_(DefaultHeap()) {
    if (heap_ != nullptr) heap_->Lock();
  }
  ~DefaultHeapLock() {
    if (heap_ != nullptr) heap_->Unlock();
  }
  DefaultHeapLock(const DefaultHeapLock&) = delete;
  DefaultHeapLock& operator=(const DefaultHeapLock&) = delete;

  DefaultPageHeap* Heap() const { return heap_; }

 private:
  DefaultPageHeap* const heap_;
};
