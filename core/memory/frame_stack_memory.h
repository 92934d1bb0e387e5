#pragma once
// Memory for one frame's working lists taken at the top of a scratch stack:
// allocations are bumped through the block and, once it is used up, come
// from the heap; nothing is given back before the whole memory goes, which
// returns the stack's top to where it was.
//
// Lives on the taking function's stack, below any later block of the same
// stack: blocks go back in reverse order.

#include <cstddef>
#include <memory_resource>
#include <vector>

#include "core/memory/scratch_stack.h"

class FrameStackMemory {
 public:
  FrameStackMemory(ScratchStack& stack, size_t bytes)
      : block_(stack.Take(bytes < kSmallest ? kSmallest : bytes)),
        memory_(block_.Data(), block_.Size(), std::pmr::new_delete_resource()) {}
  FrameStackMemory(const FrameStackMemory&) = delete;
  FrameStackMemory& operator=(const FrameStackMemory&) = delete;

  std::pmr::memory_resource* Resource() { return &memory_; }
  bool InStack() const { return block_.InScratch(); }

 private:
  static constexpr size_t kSmallest = 16;
  // The block outlives the memory bumped through it.
  ScratchStack::Block block_;
  std::pmr::monotonic_buffer_resource memory_;
};

// A list of one frame whose first storage (the capacity given) is at the
// top of the stack.
template <class T>
class FrameStackList {
 public:
  FrameStackList(ScratchStack& stack, size_t capacity)
      : memory_(stack, (capacity == 0 ? 1 : capacity) * sizeof(T)), items_(memory_.Resource()) {
    items_.reserve(capacity == 0 ? 1 : capacity);
  }

  std::pmr::vector<T>& Items() { return items_; }
  const std::pmr::vector<T>& Items() const { return items_; }
  void push_back(const T& value) { items_.push_back(value); }
  bool InStack() const { return memory_.InStack(); }

 private:
  FrameStackMemory memory_;
  std::pmr::vector<T> items_;
};
