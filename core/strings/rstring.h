#pragma once
// The older engine's text type: a handle to one heap block of characters that
// any number of handles share. Copying a handle only adds a reference; a
// block is changed in place only while a single handle holds it. The null
// handle is the empty text, and no operation makes a block for an empty text.
//
// One handle is used by one thread at a time; handles sharing a block may
// live on different threads, since the count changes atomically.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/containers/relocatable.h"

// The owner of memory that texts are made in (RStringCT::MakeInLentMemory)
// rather than taken from the heap: a block there goes back to it, not to the
// heap, when its last handle lets go, on whatever thread that happens.
class IRStringLender {
 public:
  virtual void LentBlockGone() = 0;

 protected:
  ~IRStringLender() = default;
};

template <class Char>
class RStringCT {
 public:
  RStringCT() = default;
  // A null text gives the null handle.
  RStringCT(const Char* text);  // NOLINT: implicit like a C string
  RStringCT(const RStringCT& other) : block_(other.block_) { AddRef(block_); }
  RStringCT(RStringCT&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  ~RStringCT() { Release(); }

  // The source gains its reference before the old block loses this one, so
  // assigning a string to itself is safe.
  RStringCT& operator=(const RStringCT& other) {
    AddRef(other.block_);
    Block* const old = block_;
    block_ = other.block_;
    ReleaseBlock(old);
    return *this;
  }
  RStringCT& operator=(RStringCT&& other) noexcept {
    if (this != &other) {
      Block* const old = block_;
      block_ = other.block_;
      other.block_ = nullptr;
      ReleaseBlock(old);
    }
    return *this;
  }
  RStringCT& operator=(const Char* text);

  // With chars: a copy of at most n of them, stopping at a terminator (null
  // when n is 0 or the text is empty). Without chars: an empty text with room
  // for n characters, or null when n is 0.
  void AssignChars(const Char* chars, size_t n);
  // Releases the block and takes a new one with room for n characters and
  // terminators at 0 and n; returns the characters for the caller to fill.
  // n = 0 leaves the handle null and returns null.
  Char* CreateBuffer(size_t n);
  // Lower-cases A to Z, copying the block first when it is shared; a text
  // without capitals is left alone, shared or not.
  void Lower();

  static RStringCT Concat(const Char* a, const Char* b);

  const Char* CStr() const { return block_ != nullptr ? Chars(block_) : kEmpty; }
  // Counted by scanning to the terminator; 0 for the null handle.
  size_t GetLength() const;
  bool IsNull() const { return block_ == nullptr; }
  bool IsEmpty() const { return CStr()[0] == 0; }

  // Block identity and bookkeeping, for interning and for tests.
  bool SharesBlockWith(const RStringCT& other) const { return block_ == other.block_; }
  int32_t BlockRefCount() const { return block_ != nullptr ? block_->count.load(std::memory_order_acquire) : 0; }
  // Character slots of the block including the terminator; 0 for null.
  uint64_t BlockSize() const { return block_ != nullptr ? block_->size & ~kLentBit : 0; }
  // Whether the block lies in a lender's memory rather than on the heap.
  bool IsLent() const { return block_ != nullptr && (block_->size & kLentBit) != 0; }

  // The bytes, aligned for a pointer, that a text of length characters
  // (length > 0) takes in lent memory.
  static size_t LentBytes(size_t length) {
    return sizeof(IRStringLender*) + sizeof(Block) + (length + 1) * sizeof(Char);
  }
  // Takes a new block made in memory (LentBytes(length) bytes, aligned for
  // a pointer) holding the length characters, which hold no terminator;
  // the lender is told when the block's last handle lets go of it.
  void MakeInLentMemory(void* memory, const Char* chars, size_t length, IRStringLender& lender);

  // Drops this handle's reference only while the block has more than floor
  // (at least 1) references, so that this release can never be the last;
  // true when it dropped it or the handle was null.
  bool ReleaseIfCountAbove(int32_t floor);

  // A 32-bit value kept in the block for the table that lists it (a string
  // bank keeps the text's hash there); 0 for a new block and the null
  // handle. It is set only while no other thread can reach the block.
  uint32_t BlockTag() const { return block_ != nullptr ? block_->tag : 0; }
  void SetUnpublishedBlockTag(uint32_t tag) {
    if (block_ != nullptr) block_->tag = tag;
  }

  void Release() {
    Block* const old = block_;
    block_ = nullptr;
    ReleaseBlock(old);
  }

  // Uncounted handles, for an owner that keeps one reference for many
  // holders of a block (a parsed file keeps one per distinct member name).
  // The handle, which must hold no reference of its own, points at other's
  // block without counting it; ForgetUncounted lets it go without releasing.
  // An uncounted handle is never released, copied from only while its owner
  // lives, and forgotten before it is destroyed.
  void PointUncountedAt(const RStringCT& other) { block_ = other.block_; }
  void ForgetUncounted() { block_ = nullptr; }

  friend bool operator==(const RStringCT& a, const RStringCT& b) { return a.block_ == b.block_ || Equal(a.CStr(), b.CStr()); }
  friend bool operator==(const RStringCT& a, const Char* b) { return Equal(a.CStr(), b != nullptr ? b : kEmpty); }

 private:
  // The header of a block; the characters follow it in the same allocation.
  struct Block {
    std::atomic<int32_t> count;
    uint32_t tag;  // in what would be padding
    uint64_t size;
  };
  static_assert(sizeof(Block) % alignof(Char) == 0);

  // Set in a block's size when the block lies in lent memory, just after the
  // pointer to its lender.
  static constexpr uint64_t kLentBit = uint64_t{1} << 63;

  static Char* Chars(Block* block) { return reinterpret_cast<Char*>(block + 1); }
  static void AddRef(Block* block) {
    if (block != nullptr) block->count.fetch_add(1, std::memory_order_relaxed);
  }
  static void ReleaseBlock(Block* block) {
    if (block != nullptr && block->count.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeBlock(block);
  }
  static void FreeBlock(Block* block);
  static bool Equal(const Char* a, const Char* b);

  // New blocks have the count 0; the handle that takes one adds the first
  // reference.
  static Block* NewBlock(uint64_t size);
  static Block* CreateData(const Char* text);
  static Block* CreateDataFromChars(const Char* chars, size_t n);
  // Takes a block just made, which holds no reference yet.
  void Take(Block* block);

  static constexpr Char kEmpty[1] = {0};

  Block* block_ = nullptr;
};

extern template class RStringCT<char>;
extern template class RStringCT<char16_t>;

using RString = RStringCT<char>;
// The 16-bit form that texts take on their way to wide system interfaces.
using RWString = RStringCT<char16_t>;

template <class Char>
struct IsTriviallyRelocatable<RStringCT<Char>> : std::true_type {};

// out takes a new string holding a followed by b; a and b are unchanged.
void RStringConcat(RString& out, const RString& a, const RString& b);
// out takes the characters [start, end) of source, both clamped to its
// length; the whole text shares the source block, an empty or reversed range
// gives the null handle.
void RStringSubstring(const RString& source, RString& out, size_t start, size_t end);
