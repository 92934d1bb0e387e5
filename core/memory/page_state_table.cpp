#include "core/memory/page_state_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

constexpr size_t kBlockPages = PageStateTable::kPagesPerBlock;

// The differing adjacent pairs (i - 1, i) for i in [first, end).
size_t DifferingPairs(const uint8_t* states, size_t first, size_t end) {
  size_t count = 0;
  for (size_t i = std::max<size_t>(first, 1); i < end; ++i) count += states[i - 1] != states[i];
  return count;
}

// The first of states[at, end) whose match is `matching`, or end. A heap
// search passes over every page of a block of mixed states, most of them
// in use: eight at a time here.
size_t FindMatchEdge(const uint8_t* states, size_t at, size_t end, PageStateMatch match,
                     bool matching) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kBytes = 0x0101010101010101ull;
    const uint64_t tested = kBytes * static_cast<uint8_t>(match.set | match.clear);
    const uint64_t wanted = kBytes * match.set;
    for (; at + 8 <= end; at += 8) {
      uint64_t word = 0;
      std::memcpy(&word, states + at, sizeof word);
      // Zero exactly in the bytes of matching pages; then the high bit of
      // each byte that is not zero, without carries between bytes.
      const uint64_t differs = (word & tested) ^ wanted;
      const uint64_t unmatched = (((differs & kLow7) + kLow7) | differs) & kHigh;
      const uint64_t found = matching ? ~unmatched & kHigh : unmatched;
      if (found != 0) return at + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; at < end; ++at) {
    if (match.Matches(states[at]) == matching) return at;
  }
  return end;
}

}  // namespace

PageStateTable::PageStateTable(void* memory, size_t blocks, uint8_t initial)
    : blocks_(static_cast<Block*>(memory)), blockCount_(blocks) {
  for (size_t i = 0; i < blocks; ++i) {
    Block* const block = new (&blocks_[i]) Block;
    block->uniform = initial;
    block->hasArray = false;
    block->differingPairs = 0;
  }
}

uint8_t PageStateTable::Get(size_t page) const {
  const Block& block = blocks_[page / kBlockPages];
  return block.hasArray ? block.states[page % kBlockPages] : block.uniform;
}

void PageStateTable::Set(size_t first, size_t end, uint8_t state) {
  Update(first, end, PageStateMatch{}, 0xFF, state);
}

void PageStateTable::Update(size_t first, size_t end, PageStateMatch match, uint8_t clear,
                            uint8_t set) {
  end = std::min(end, Pages());
  while (first < end) {
    const size_t blockIndex = first / kBlockPages;
    const size_t blockStart = blockIndex * kBlockPages;
    const size_t blockEnd = std::min(end, blockStart + kBlockPages);
    UpdateInBlock(blocks_[blockIndex], first - blockStart, blockEnd - blockStart, match, clear,
                  set);
    first = blockEnd;
  }
}

void PageStateTable::UpdateInBlock(Block& block, size_t first, size_t end, PageStateMatch match,
                                   uint8_t clear, uint8_t set) {
  if (!block.hasArray) {
    if (!match.Matches(block.uniform)) return;
    const auto changed = static_cast<uint8_t>((block.uniform & ~clear) | set);
    if (changed == block.uniform) return;
    if (first == 0 && end == kBlockPages) {
      block.uniform = changed;
      return;
    }
    std::memset(block.states, block.uniform, kBlockPages);
    block.hasArray = true;
    block.differingPairs = 0;
  }
  // Only the pairs touching the range can change.
  const size_t pairsFirst = first;
  const size_t pairsEnd = std::min(end + 1, kBlockPages);
  const size_t before = DifferingPairs(block.states, pairsFirst, pairsEnd);
  for (size_t i = first; i < end; ++i) {
    if (match.Matches(block.states[i])) {
      block.states[i] = static_cast<uint8_t>((block.states[i] & ~clear) | set);
    }
  }
  const size_t after = DifferingPairs(block.states, pairsFirst, pairsEnd);
  block.differingPairs = static_cast<uint16_t>(block.differingPairs + after - before);
  if (block.differingPairs == 0) {
    block.uniform = block.states[0];
    block.hasArray = false;
  }
}

size_t PageStateTable::Count(size_t first, size_t end, PageStateMatch match) const {
  end = std::min(end, Pages());
  size_t count = 0;
  while (first < end) {
    const Block& block = blocks_[first / kBlockPages];
    const size_t blockEnd = std::min(end, (first / kBlockPages + 1) * kBlockPages);
    if (!block.hasArray) {
      if (match.Matches(block.uniform)) count += blockEnd - first;
    } else {
      for (size_t page = first; page < blockEnd; ++page) {
        count += match.Matches(block.states[page % kBlockPages]);
      }
    }
    first = blockEnd;
  }
  return count;
}

bool PageStateTable::NextRun(size_t from, PageStateMatch match, size_t& runFirst,
                             size_t& runEnd) const {
  const size_t pages = Pages();
  bool inRun = false;
  for (size_t page = from; page < pages;) {
    const Block& block = blocks_[page / kBlockPages];
    const size_t blockEnd = (page / kBlockPages + 1) * kBlockPages;
    if (!block.hasArray) {
      if (match.Matches(block.uniform)) {
        if (!inRun) runFirst = page;
        inRun = true;
      } else if (inRun) {
        runEnd = page;
        return true;
      }
      page = blockEnd;
      continue;
    }
    const size_t blockStart = blockEnd - kBlockPages;
    const size_t edge = FindMatchEdge(block.states, page - blockStart, kBlockPages, match, !inRun);
    page = blockStart + edge;
    if (edge == kBlockPages) continue;
    if (inRun) {
      runEnd = page;
      return true;
    }
    runFirst = page;
    inRun = true;
  }
  if (inRun) runEnd = pages;
  return inRun;
}

size_t PageStateTable::BlocksWithArrays() const {
  size_t count = 0;
  for (size_t i = 0; i < blockCount_; ++i) count += blocks_[i].hasArray;
  return count;
}
