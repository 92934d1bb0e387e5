/*
 * Stores a set of signed 32-bit bit numbers as a window of 32-bit words starting at first_.
 * Setting a bit first grows the window to cover it, while clearing and testing treat bits outside
 * it as clear and allocate nothing. first_ stays a multiple of 32, so growing and sliding move
 * whole words and a bit keeps its place within its word. Positions are worked out in 64 bits
 * because the window's exclusive end can be one past INT32_MAX.
 */
#include "core/containers/bit_mask.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/memory/global_allocator.h"

namespace {

constexpr int64_t kBitLimit = int64_t{INT32_MAX} + 1;  // first bit number past the 32-bit range

// Masking rounds toward negative infinity, unlike division: -5 becomes -32, not 0.
int64_t RoundDown32(int64_t x) {
  return x & ~int64_t{31};
}
int64_t RoundUp32(int64_t x) {
  return RoundDown32(x + 31);
}

}  // namespace

BitMask::BitMask(const BitMask& other) : RefCount(other) {
  CopyFrom(other);
}

BitMask& BitMask::operator=(const BitMask& other) {
  // CopyFrom clears the target first, so copying a mask onto itself would lose its bits.
  if (this != &other) CopyFrom(other);
  return *this;
}

BitMask::~BitMask() {
  Clear();
}

uint32_t* BitMask::AllocWords(int32_t count) {
  return count > 0 ? new uint32_t[static_cast<size_t>(count)] : nullptr;
}

void BitMask::FreeWords(uint32_t*& words) {
  delete[] words;
  words = nullptr;
}

uint32_t* BitMaskMTS::AllocWords(int32_t count) {
  return count > 0 ? static_cast<uint32_t*>(MemAlloc(sizeof(uint32_t) * static_cast<size_t>(count)))
                   : nullptr;
}

void BitMaskMTS::FreeWords(uint32_t*& words) {
  MemFree(words);
  words = nullptr;
}

void BitMask::CopyFrom(const BitMask& other) {
  Clear();
  if (other.wordCount_ == 0) return;
  words_ = AllocWords(other.wordCount_);
  std::memcpy(words_, other.words_, sizeof(uint32_t) * static_cast<size_t>(other.wordCount_));
  wordCount_ = other.wordCount_;
  first_ = other.first_;
}

void BitMask::Clear() {
  if (words_ != nullptr) FreeWords(words_);
  words_ = nullptr;
  wordCount_ = 0;
  first_ = 0;
}

// Adds zeroed words below and above the old ones but leaves first_ alone, so a caller that adds
// front words must lower first_ by 32 for each.
void BitMask::Resize(int32_t front, int32_t back) {
  const int32_t count = wordCount_ + front + back;
  uint32_t* const words = AllocWords(count);
  std::memset(words, 0, sizeof(uint32_t) * static_cast<size_t>(count));
  if (wordCount_ > 0)
    std::memcpy(words + front, words_, sizeof(uint32_t) * static_cast<size_t>(wordCount_));
  if (words_ != nullptr) FreeWords(words_);
  words_ = words;
  wordCount_ = count;
}

void BitMask::EnsureBit(int32_t x) {
  if (wordCount_ == 0) {
    Clear();
    Resize(0, 1);
    first_ = static_cast<int32_t>(RoundDown32(x));
    return;
  }
  if (x < first_) {
    // Rounds up to whole words: with first_ at 0, bit -5 needs one front word and bit -33 needs
    // two.
    const int64_t k = (int64_t{first_} - x + 31) / 32;
    Resize(static_cast<int32_t>(k), 0);
    first_ = static_cast<int32_t>(first_ - 32 * k);
  } else if (x >= EndBit()) {
    const int64_t count = (int64_t{x} - first_ + 32) / 32;
    if (count > wordCount_) Resize(0, static_cast<int32_t>(count - wordCount_));
  }
}

void BitMask::Set(int32_t x) {
  EnsureBit(x);
  words_[WordOf(x)] |= 1u << ((x - int64_t{first_}) & 31);
}

void BitMask::Reset(int32_t x) {
  if (x < first_ || x >= EndBit()) return;
  words_[WordOf(x)] &= ~(1u << ((x - int64_t{first_}) & 31));
}

bool BitMask::IsSet(int32_t x) const {
  if (x < first_ || x >= EndBit()) return false;
  return (words_[WordOf(x)] >> ((x - int64_t{first_}) & 31)) & 1u;
}

void BitMask::SetRange(int32_t first, int32_t count, bool value) {
  if (count <= 0) return;
  int64_t lo = first;
  int64_t hi = std::min(int64_t{first} + count, kBitLimit);  // exclusive
  // Setting grows the window to both ends; clearing only trims the range to the window, which may
  // leave nothing to do.
  if (value) {
    EnsureBit(static_cast<int32_t>(lo));
    EnsureBit(static_cast<int32_t>(hi - 1));
  } else {
    lo = std::max(lo, int64_t{first_});
    hi = std::min(hi, EndBit());
  }
  const auto setBit = [&](int64_t x) {
    const uint32_t bit = 1u << ((x - first_) & 31);
    uint32_t& word = words_[WordOf(x)];
    word = value ? (word | bit) : (word & ~bit);
  };
  // Single bits run up to a word boundary, then whole words, then the rest: first 30 with count 40
  // does 30 and 31, the word 32 to 63, then 64 to 69.
  for (; lo < hi && ((lo - first_) & 31) != 0; ++lo) setBit(lo);
  for (; hi - lo >= 32; lo += 32) words_[WordOf(lo)] = value ? ~0u : 0u;
  for (; lo < hi; ++lo) setBit(lo);
}

int32_t BitMask::FindNext(int32_t x) const {
  return FindFrom(int64_t{x} + 1);
}

int32_t BitMask::FindFrom(int64_t from) const {
  const int64_t start = std::max(from, int64_t{first_});
  if (wordCount_ == 0 || start >= EndBit()) return kNoBit;
  int32_t w = WordOf(start);
  // Drops the bits below start from the first word; later words are taken whole.
  uint32_t bits = words_[w] & (~0u << ((start - first_) & 31));
  for (;;) {
    if (bits != 0) return static_cast<int32_t>(first_ + 32 * int64_t{w} + std::countr_zero(bits));
    if (++w >= wordCount_) return kNoBit;
    bits = words_[w];
  }
}

int32_t BitMask::FirstSet() const {
  return FindFrom(first_);
}

int32_t BitMask::LastSet() const {
  for (int32_t w = wordCount_ - 1; w >= 0; --w) {
    if (words_[w] != 0)
      return static_cast<int32_t>(first_ + 32 * int64_t{w} + 31 - std::countl_zero(words_[w]));
  }
  return kNoBit;
}

int32_t BitMask::CountSet() const {
  int32_t count = 0;
  for (int32_t w = 0; w < wordCount_; ++w) count += std::popcount(words_[w]);
  return count;
}

void BitMask::Compact(bool atFront, int32_t bound) {
  if (wordCount_ == 0) return;
  const int64_t size = 32 * int64_t{wordCount_};
  const int32_t edge = atFront ? FirstSet() : LastSet();
  // kNoBit is also a bit number that can be set, so IsSet tells that case from an empty mask.
  if (edge == kNoBit && !IsSet(kNoBit)) {
    // Nothing set: the window only moves.
    if (bound == kNoBit) return;
    // For a 64-bit window and bound 100, the front case starts it at 96 and the back case makes it
    // cover 64 to 127.
    int64_t first = atFront ? RoundDown32(bound) : RoundUp32(bound) - size;
    first = std::clamp(first, int64_t{INT32_MIN}, kBitLimit - size);
    first_ = static_cast<int32_t>(first);
    return;
  }
  if (atFront) {
    // Words may only slide up while the window stays inside the 32-bit range.
    const int64_t k = std::min((edge - int64_t{first_}) / 32, (kBitLimit - EndBit()) / 32);
    if (k <= 0) return;
    const auto n = static_cast<size_t>(k);
    // With four words from 0 and the lowest set bit at 70, k is 2: the upper two words move down,
    // zeros follow them and first_ becomes 64.
    std::memmove(words_, words_ + n, sizeof(uint32_t) * (wordCount_ - n));
    std::memset(words_ + (wordCount_ - n), 0, sizeof(uint32_t) * n);
    first_ = static_cast<int32_t>(first_ + 32 * k);
  } else {
    const int64_t k = std::min((EndBit() - 1 - edge) / 32, (int64_t{first_} - INT32_MIN) / 32);
    if (k <= 0) return;
    const auto n = static_cast<size_t>(k);
    std::memmove(words_ + n, words_, sizeof(uint32_t) * (wordCount_ - n));
    std::memset(words_, 0, sizeof(uint32_t) * n);
    first_ = static_cast<int32_t>(first_ - 32 * k);
  }
}
