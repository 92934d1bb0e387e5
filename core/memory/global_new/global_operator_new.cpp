// The program's global operator new and operator delete: every C++ heap
// object comes from the global allocator. Nothing here throws: a plain new
// that cannot be served ends the process with a fatal report.

#include <cstdlib>
#include <new>

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace {

size_t Alignment(std::align_val_t alignment) {
  return static_cast<size_t>(alignment);
}

// Alignments beyond what the global allocator can record come straight from
// the C runtime; the matching delete receives the alignment and knows.
bool ServedByGlobalAllocator(std::align_val_t alignment) {
  // The limit itself still counts as served: 512 goes to MemAllocAligned, 1024 to posix_memalign.
  return Alignment(alignment) <= kMaxMemAlignment;
}

// Returns null on failure and leaves the consequence to the caller: AllocateAligned ends the
// process, while the nothrow forms of operator new pass the null on.
void* TryAllocateAligned(size_t size, std::align_val_t alignment) {
  if (ServedByGlobalAllocator(alignment)) return MemAllocAligned(size, Alignment(alignment));
  void* block = nullptr;
  // posix_memalign wants a power of two that is a multiple of the pointer size, which holds for
  // each power of two above 512. It may answer a request for zero bytes with null, which would
  // look like a failure here, so one byte is asked for instead.
  return posix_memalign(&block, Alignment(alignment), size == 0 ? 1 : size) == 0 ? block : nullptr;
}

// Repeats the choice of TryAllocateAligned from the alignment alone. A delete must therefore pass
// the same alignment as its new, or the block may go to the wrong free function.
void FreeAligned(void* block, std::align_val_t alignment) {
  if (ServedByGlobalAllocator(alignment)) {
    MemFreeAligned(block);
  } else {
    std::free(block);
  }
}

// Does not return, so Allocate and AllocateAligned give their callers non-null blocks only.
[[noreturn]] void OutOfMemory(size_t size) {
  ErrorMessageF("Out of memory (requested %zu B).", size);
  std::abort();
}

void* Allocate(size_t size) {
  void* const block = MemAlloc(size);
  if (block == nullptr) OutOfMemory(size);
  return block;
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
  void* const block = TryAllocateAligned(size, alignment);
  if (block == nullptr) OutOfMemory(size);
  return block;
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
// Calls MemAlloc directly instead of Allocate, so that a failure reaches the caller as null and
// does not end the process.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return MemAlloc(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return MemAlloc(size);
}

void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TryAllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
  MemFree(block);
}
void operator delete[](void* block) noexcept {
  MemFree(block);
}
// The size is not needed, as MemFree takes the block alone.
void operator delete(void* block, size_t) noexcept {
  MemFree(block);
}
void operator delete[](void* block, size_t) noexcept {
  MemFree(block);
}
// A new expression calls this form by itself when the constructor throws after a nothrow new.
void operator delete(void* block, const std::nothrow_t&) noexcept {
  MemFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  MemFree(block);
}

void operator delete(void* block, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete(void* block, size_t, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, size_t, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  FreeAligned(block, alignment);
}
