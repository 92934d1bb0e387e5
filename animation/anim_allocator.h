#pragma once
// The allocator through which the graph system makes its objects, and its
// one process-wide implementation over the global heap's aligned blocks.

#include <cstddef>

namespace zrn {

class AnimAllocator {
 public:
  virtual ~AnimAllocator() = default;
  virtual void* Allocate(size_t size, size_t alignment) = 0;
  // A null block allocates; on failure the old block stays valid.
  virtual void* Reallocate(void* block, size_t size, size_t alignment) = 0;
  virtual void Free(void* block) = 0;
};

class IAnimAllocatorGlobal final : public AnimAllocator {
 public:
  // Made on first use, gone at program exit.
  static IAnimAllocatorGlobal& Instance();

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* block, size_t size, size_t alignment) override;
  void Free(void* block) override;
};

}  // namespace zrn
