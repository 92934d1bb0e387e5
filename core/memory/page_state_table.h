#pragma once
// One state byte per page of a heap region, kept per block of 1,024 pages.
// A block whose pages all share one state stores that one byte; only a block
// with mixed states keeps its 1,024-byte array, and it drops the array again
// as soon as its pages agree once more. The blocks live in memory the caller
// provides (the first pages of the region they describe).

#include <cstddef>
#include <cstdint>

namespace page_state {
inline constexpr uint8_t kCommitted = 1;
inline constexpr uint8_t kInUse = 2;
// Set by a commit in progress, so that a failed commit can be undone.
inline constexpr uint8_t kCommitting = 4;
// Part of the heap's free space (never set on the pages of the table itself).
inline constexpr uint8_t kHeapPage = 16;
}  // namespace page_state

// Which pages a rule or a search applies to: those whose state has every bit
// of `set` and no bit of `clear`.
struct PageStateMatch {
  uint8_t set = 0;
  uint8_t clear = 0;
  bool Matches(uint8_t state) const { return (state & set) == set && (state & clear) == 0; }
};

class PageStateTable {
 public:
  static constexpr size_t kPagesPerBlock = 1024;

  struct Block {
    uint8_t uniform;
    bool hasArray;
    uint16_t differingPairs;  // adjacent pages of the block whose states differ
    uint8_t states[kPagesPerBlock];
  };

  static constexpr size_t BytesFor(size_t blocks) { return blocks * sizeof(Block); }

  PageStateTable() = default;
  // Starts every page of the blocks in `memory` with the initial state.
  PageStateTable(void* memory, size_t blocks, uint8_t initial);

  size_t Pages() const { return blockCount_ * kPagesPerBlock; }
  uint8_t Get(size_t page) const;
  // Sets every page of [first, end) to the state.
  void Set(size_t first, size_t end, uint8_t state);
  // For the pages of [first, end) that match: state = (state & ~clear) | set.
  void Update(size_t first, size_t end, PageStateMatch match, uint8_t clear, uint8_t set);
  // The matching pages of [first, end).
  size_t Count(size_t first, size_t end, PageStateMatch match) const;
  // The first run of matching pages at or after `from`: true with the run in
  // [runFirst, runEnd), false when there is none.
  bool NextRun(size_t from, PageStateMatch match, size_t& runFirst, size_t& runEnd) const;
  // How many blocks keep an array of states now.
  size_t BlocksWithArrays() const;

 private:
  void UpdateInBlock(Block& block, size_t first, size_t end, PageStateMatch match, uint8_t clear,
                     uint8_t set);

  Block* blocks_ = nullptr;
  size_t blockCount_ = 0;
};
