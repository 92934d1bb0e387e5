#pragma once
// The block allocator of one size class with a short stack of freed blocks
// in front: scripts make and drop values and contexts in bursts, and a block
// dropped is most often the next one wanted. Blocks beyond the stack's bound
// go back to the allocator. Like the allocator, one thread at a time (values
// and contexts live on the main thread).

#include <cstddef>
#include <new>

#include "core/memory/fast_alloc.h"

class RecycledBlocks {
 public:
  RecycledBlocks(size_t size, const char* name)
      : allocator_(size, name), blockSize_(allocator_.ElementSize()) {}
  RecycledBlocks(const RecycledBlocks&) = delete;
  RecycledBlocks& operator=(const RecycledBlocks&) = delete;

  // A class derived elsewhere may be larger than the blocks: such requests
  // go to the general heap.
  void* Allocate(size_t size) {
    if (size > blockSize_) [[unlikely]]
      return ::operator new(size);
    if (freed_ != nullptr) {
      FreedBlock* const block = freed_;
      freed_ = block->next;
      --freedCount_;
      return block;
    }
    void* const block = allocator_.Alloc();
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }

  void Free(void* block, size_t size) {
    if (size > blockSize_) [[unlikely]] {
      ::operator delete(block);
    } else if (freedCount_ < kMaxFreed) {
      freed_ = ::new (block) FreedBlock{freed_};
      ++freedCount_;
    } else {
      allocator_.Free(block);
    }
  }

 private:
  struct FreedBlock {
    FreedBlock* next;
  };
  static constexpr int kMaxFreed = 1024;

  FastCAlloc allocator_;
  const size_t blockSize_;
  FreedBlock* freed_ = nullptr;
  int freedCount_ = 0;
};
