/*
 * Hands out ranges of one running offset that spans all blocks: divided by the block size it gives
 * the block, and the remainder gives the place inside. Alloc moves the offset by compare-and-swap
 * and takes the lock only when the block it landed in does not exist yet. AddBlock publishes each
 * block through count_, which Alloc reads without the lock. Reset rewinds the offset but keeps the
 * blocks; Flush gives surplus ones back.
 */
#include "core/memory/lockless_stack_alloc.h"

#include "core/diagnostics.h"
#include "core/memory/global_allocator.h"

namespace zrn {
namespace {

constexpr uint64_t kGrain = 8;

uint64_t RoundUp(uint64_t value) {
  return (value + kGrain - 1) & ~(kGrain - 1);
}

}  // namespace

// The pointer array gets its full length here, so it never moves while Alloc reads it without the
// lock.
LocklessStackAlloc::LocklessStackAlloc(uint32_t blockSize, uint32_t maxBlocks)
    : blockSize_(static_cast<uint32_t>(RoundUp(blockSize == 0 ? kGrain : blockSize))),
      maxBlocks_(maxBlocks == 0 ? 1 : maxBlocks),
      blocks_(new char*[maxBlocks_]()) {
  // Without a first block the first Alloc asks for it again (and reports).
  static_cast<void>(AddBlock());
}

LocklessStackAlloc::~LocklessStackAlloc() {
  platform::ScopedLock lock(section_);
  const uint32_t count = count_.load();
  for (uint32_t index = 0; index < count; ++index) MemFree(blocks_[index]);
  count_ = 0;
}

void* LocklessStackAlloc::Alloc(size_t n) {
  if (n > blockSize_) {
    ErrF("Stack allocation of %zu bytes refused: blocks hold %u bytes", n, blockSize_);
    return nullptr;
  }
  const uint64_t reserved = RoundUp(n == 0 ? 1 : n);
  uint64_t old = offset_.load(std::memory_order_relaxed);
  uint64_t start = 0;
  do {
    // A range that would straddle two blocks starts at the next block
    // instead; the end of this one stays unused. Moving on by the request's
    // size alone could straddle again and skip whole blocks.
    start = old;
    // With blocks of 64 bytes, offset 48 and 24 bytes reserved, the last byte would be 71, in
    // block 1, so start moves to 64.
    if ((start + reserved - 1) / blockSize_ != start / blockSize_)
      start = (start / blockSize_ + 1) * blockSize_;
  } while (!offset_.compare_exchange_weak(old, start + reserved, std::memory_order_relaxed));
  const uint64_t index = start / blockSize_;
  if (index >= count_.load(std::memory_order_acquire) && !EnsureBlock(index)) return nullptr;
  return blocks_[index] + start % blockSize_;
}

bool LocklessStackAlloc::EnsureBlock(uint64_t index) {
  // AddBlock takes section_ again under this lock, so the section has to be recursive.
  platform::ScopedLock lock(section_);
  while (count_.load(std::memory_order_relaxed) <= index) {
    if (!AddBlock()) {
      ErrF("Stack allocator out of blocks: %u blocks of %u bytes are in use", maxBlocks_,
           blockSize_);
      return false;
    }
  }
  return true;
}

bool LocklessStackAlloc::AddBlock() {
  platform::ScopedLock lock(section_);
  const uint32_t count = count_.load(std::memory_order_relaxed);
  if (count >= maxBlocks_) return false;
  char* const block = static_cast<char*>(MemAlloc(blockSize_));
  if (block == nullptr) return false;
  // Stored before the release store of count_: a thread that sees the new count through an acquire
  // load also sees this pointer.
  blocks_[count] = block;
  count_.store(count + 1, std::memory_order_release);
  return true;
}

void LocklessStackAlloc::Reset() {
  platform::ScopedLock lock(section_);
  offset_.store(0, std::memory_order_relaxed);
}

void LocklessStackAlloc::Flush(int) {
  platform::ScopedLock lock(section_);
  const uint64_t current = offset_.load(std::memory_order_relaxed) / blockSize_;
  uint32_t count = count_.load(std::memory_order_relaxed);
  // At offset 0 the current block is 0, so blocks 0 and 1 stay.
  while (count > current + 2) {
    --count;
    count_.store(count, std::memory_order_release);
    MemFree(blocks_[count]);
    blocks_[count] = nullptr;
  }
}

}  // namespace zrn
