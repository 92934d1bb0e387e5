#pragma once
// A stack (bump) allocator over a list of equal blocks from MemAlloc:
// threads allocate with one atomic addition and the owner resets the whole
// stack at once, between frames. Allocations never straddle two blocks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/memory/flushable_object.h"
#include "platform/sync.h"

namespace zrn {

class LocklessStackAlloc : public FlushableObject {
 public:
  // The block size is rounded up to a multiple of 8; the first block is
  // allocated at once.
  LocklessStackAlloc(uint32_t blockSize, uint32_t maxBlocks);
  ~LocklessStackAlloc() override;

  // An 8-byte aligned range of n bytes (reserved rounded up to 8) that no
  // other call hands out before the next reset. Null with an error line when
  // n exceeds the block size or the maximum block count is used up.
  void* Alloc(size_t n);
  // Adds one block; false when the maximum count is reached or memory is out.
  [[nodiscard]] bool AddBlock();
  // Hands out the blocks again from the start; must not race with Alloc.
  void Reset();
  // Frees the blocks beyond the current one plus one spare.
  void Flush(int level) override;

  uint32_t BlockSize() const { return blockSize_; }
  uint32_t BlockCount() const { return count_.load(std::memory_order_acquire); }
  // Bytes reserved since the last reset, skipped ones included.
  uint64_t Offset() const { return offset_.load(std::memory_order_relaxed); }

 private:
  [[nodiscard]] bool EnsureBlock(uint64_t index);

  const uint32_t blockSize_;
  const uint32_t maxBlocks_;
  std::unique_ptr<char*[]> blocks_;
  std::atomic<uint64_t> offset_{0};
  std::atomic<uint32_t> count_{0};
  platform::CriticalSection section_;
};

}  // namespace zrn
