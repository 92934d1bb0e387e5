#pragma once
// The program-wide scratch area: a bump stack from which the per-call
// working arrays of the ground and collision queries take their first
// block, so the common case allocates nothing. A block is taken at the top
// and given back by lowering the top again; when the area lacks room the
// block comes from the general allocator instead.
//
// Blocks belong to scope objects (ScratchStack::Block), which give them
// back when they go. Blocks must go in the reverse order of their taking:
// a debug build stops at the first block given back out of order; a release
// build keeps such a block's room taken until every block is back, so a
// mistake wastes room for a while but never hands live memory out twice.
//
// Main thread only: the area has no lock.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class ScratchStack {
 public:
  static constexpr size_t kDefaultCapacity = size_t{1} << 20;

  class Block {
   public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept { Take(other); }
    Block& operator=(Block&& other) noexcept {
      if (this != &other) {
        Release();
        Take(other);
      }
      return *this;
    }
    ~Block() { Release(); }

    void* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Whether the block lies in the scratch area (not the allocator's).
    bool InScratch() const { return stack_ != nullptr; }
    // Gives the block back now; the scope object is empty afterwards.
    void Release();

   private:
    friend class ScratchStack;
    Block(ScratchStack* stack, void* data, size_t size, size_t previousTop, size_t alignment)
        : stack_(stack), data_(data), size_(size), previousTop_(previousTop), alignment_(alignment) {}
    void Take(Block& other) {
      stack_ = other.stack_;
      data_ = other.data_;
      size_ = other.size_;
      previousTop_ = other.previousTop_;
      alignment_ = other.alignment_;
      other.stack_ = nullptr;
      other.data_ = nullptr;
      other.size_ = 0;
    }

    ScratchStack* stack_ = nullptr;
    void* data_ = nullptr;
    size_t size_ = 0;
    size_t previousTop_ = 0;
    size_t alignment_ = 16;
  };

  explicit ScratchStack(size_t capacity = kDefaultCapacity)
      : base_(static_cast<unsigned char*>(::operator new(capacity, std::align_val_t{kMaxAlignment}))),
        capacity_(capacity) {}
  ScratchStack(const ScratchStack&) = delete;
  ScratchStack& operator=(const ScratchStack&) = delete;
  ~ScratchStack() {
    assert(outstanding_ == 0 && "scratch blocks outlive their stack");
    ::operator delete(base_, std::align_val_t{kMaxAlignment});
  }

  // The area the ground and collision queries share.
  static ScratchStack& Program() {
    static ScratchStack stack;
    return stack;
  }

  // A block of the size at the top, aligned to the alignment (a power of
  // two up to 16); from the allocator when the area lacks room. A block of
  // size 0 is empty and owns nothing.
  Block Take(size_t bytes, size_t alignment = 16) {
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment <= kMaxAlignment);
    if (bytes == 0) return Block();
    const size_t start = (top_ + alignment - 1) & ~(alignment - 1);
    if (start <= capacity_ && bytes <= capacity_ - start) {
      Block block(this, base_ + start, bytes, top_, alignment);
      top_ = start + bytes;
      ++outstanding_;
      return block;
    }
    return Block(nullptr, ::operator new(bytes, std::align_val_t{alignment}), bytes, 0, alignment);
  }

  size_t Capacity() const { return capacity_; }
  // Bytes from the base to the top.
  size_t Top() const { return top_; }
  int OutstandingBlocks() const { return outstanding_; }

 private:
  static constexpr size_t kMaxAlignment = 16;

  void GiveBack(const Block& block) {
    const size_t end = static_cast<size_t>(static_cast<unsigned char*>(block.data_) - base_) + block.size_;
    const bool onTop = end == top_;
    assert(onTop && "scratch blocks given back out of order");
    --outstanding_;
    if (onTop) top_ = block.previousTop_;
    // A block given back out of order leaves its room taken; once every
    // block is back the whole area is free again.
    if (outstanding_ == 0) top_ = 0;
  }

  unsigned char* const base_;
  const size_t capacity_;
  size_t top_ = 0;
  int outstanding_ = 0;
};

inline void ScratchStack::Block::Release() {
  if (data_ == nullptr) return;
  if (stack_ != nullptr) {
    stack_->GiveBack(*this);
  } else {
    ::operator delete(data_, std::align_val_t{alignment_});
  }
  stack_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}
