#pragma once
// A set of integer bit numbers kept as a window of 32-bit words over a range
// that starts on a multiple of 32. Setting a bit outside the window widens it
// at either end; Compact slides the window to drop whole words of zeros. A
// mask has no lock: its owner serialises access.

#include <cstdint>

#include "core/ref_count.h"

class BitMask : public RefCount {
 public:
  // The answer of the searches when there is no such bit.
  static constexpr int32_t kNoBit = INT32_MAX;

  BitMask() = default;
  // Same window, own copy of the words.
  BitMask(const BitMask& other);
  BitMask& operator=(const BitMask& other);
  ~BitMask() override;

  // Frees the words; the window becomes [0, 0).
  void Clear();
  // Widens the window so that it holds bit x.
  void EnsureBit(int32_t x);
  void Set(int32_t x);
  // Clears bit x when it lies in the window.
  void Reset(int32_t x);
  // Sets or clears count bits from first; clearing touches only the window.
  void SetRange(int32_t first, int32_t count, bool value);
  bool IsSet(int32_t x) const;

  // The lowest set bit above x, or kNoBit.
  int32_t FindNext(int32_t x) const;
  int32_t FirstSet() const;
  int32_t LastSet() const;
  int32_t CountSet() const;

  // Drops whole zero words in front (atFront) or at the back by sliding the
  // window, keeping its size. When no bit is set and bound is not kNoBit the
  // window is moved to start (front) or end (back) at bound, rounded outward
  // to a word boundary. The set bits never change.
  void Compact(bool atFront, int32_t bound);

  int32_t WordCount() const { return wordCount_; }
  int32_t FirstBit() const { return first_; }
  // Exclusive; may be 2^31 when the window holds the top word.
  int64_t EndBit() const {
    return static_cast<int64_t>(first_) + 32 * static_cast<int64_t>(wordCount_);
  }
  uint32_t Word(int32_t index) const { return words_[index]; }

 protected:
  // Where the words live; a class that overrides these frees its words in
  // its own destructor.
  virtual uint32_t* AllocWords(int32_t count);
  virtual void FreeWords(uint32_t*& words);

  void CopyFrom(const BitMask& other);

 private:
  int32_t WordOf(int64_t x) const { return static_cast<int32_t>((x - first_) >> 5); }
  void Resize(int32_t front, int32_t back);
  // The lowest set bit at or above from, or kNoBit.
  int32_t FindFrom(int64_t from) const;

  uint32_t* words_ = nullptr;
  int32_t wordCount_ = 0;
  int32_t first_ = 0;
};

// A mask whose words come from the program's memory functions.
class BitMaskMTS : public BitMask {
 public:
  BitMaskMTS() = default;
  BitMaskMTS(const BitMaskMTS& other) : BitMask() { CopyFrom(other); }
  BitMaskMTS& operator=(const BitMaskMTS& other) {
    BitMask::operator=(other);
    return *this;
  }
  ~BitMaskMTS() override { Clear(); }

 protected:
  uint32_t* AllocWords(int32_t count) override;
  void FreeWords(uint32_t*& words) override;
};
