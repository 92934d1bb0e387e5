/*
 * Keeps 64-bit serials as bits at serial - origin_ in a mask with signed 32-bit indexes. Insert
 * holds the window down by forgetting old members and rebuilds the mask through MoveOrigin when a
 * serial lies far above the origin. Distances are checked before Index is called, since its cast
 * would fold a distant serial onto a wrong bit.
 */
#include "network/transport/serial_set.h"

#include <algorithm>

namespace {

int32_t Index(uint64_t serial, uint64_t origin) {
  return static_cast<int32_t>(serial - origin);
}

}  // namespace

void SerialSet::Reset(uint64_t origin) {
  bits_.Clear();
  // Rounded down to a multiple of 32, as in MoveOrigin: 100 becomes 96.
  origin_ = origin & ~uint64_t{31};
}

void SerialSet::Insert(uint64_t serial) {
  if (serial < origin_) return;
  if (bits_.WordCount() > 0) {
    const uint64_t windowStart = origin_ + static_cast<uint64_t>(bits_.FirstBit());
    // With the window starting at 0, serial 1,048,576 is the first to come here, and the cut is
    // then at 524,288. ForgetBelow may move origin_, so the distance is measured again below.
    if (serial >= windowStart + kSpan) ForgetBelow(serial - kSpan / 2);
  }
  if (serial - origin_ >= kReach) MoveOrigin(serial - kSpan / 2);
  const int32_t index = Index(serial, origin_);
  if (bits_.WordCount() > 0 && index >= bits_.EndBit()) {
    // Serials mostly arrive above the window: it grows by half its size at
    // a time rather than a word, so that it is not copied every 32 serials.
    const int64_t slack = std::clamp<int64_t>(bits_.EndBit() - bits_.FirstBit(), 64, kSpan) / 2;
    bits_.EnsureBit(static_cast<int32_t>(std::min<int64_t>(index + slack, kReach * 2 - 1)));
  }
  bits_.Set(index);
}

void SerialSet::Erase(uint64_t serial) {
  if (serial < origin_ || serial - origin_ >= 2 * kReach) return;
  bits_.Reset(Index(serial, origin_));
}

bool SerialSet::Contains(uint64_t serial) const {
  if (serial < origin_ || serial - origin_ >= 2 * kReach) return false;
  return bits_.IsSet(Index(serial, origin_));
}

uint64_t SerialSet::Members64(uint64_t low) const {
  if (bits_.WordCount() == 0) return 0;
  // Positions relative to the origin, signed: the first serials may lie
  // below it.
  const int64_t start = low >= origin_
                            ? static_cast<int64_t>(std::min<uint64_t>(low - origin_, 2 * kReach))
                            : -static_cast<int64_t>(std::min<uint64_t>(origin_ - low, 64));
  const int64_t first = bits_.FirstBit();
  const int64_t end = bits_.EndBit();
  uint64_t members = 0;
  int64_t k = 0;
  while (k < 64) {
    const int64_t position = start + k;
    if (position >= end) break;
    if (position < first) {
      // Positions below the window read as zeros: with start -10 and first 0, k jumps to 10.
      k += std::min<int64_t>(first - position, 64 - k);
      continue;
    }
    const int64_t offset = position - first;
    const int64_t bit = offset & 31;
    // A step stays inside one word, the 64 answers and the window: offset 40 is bit 8 of word 1,
    // which leaves at most 24 bits.
    const int64_t count = std::min<int64_t>({32 - bit, 64 - k, end - position});
    const uint64_t word = bits_.Word(static_cast<int32_t>(offset >> 5)) >> bit;
    const uint64_t mask = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    members |= (word & mask) << k;
    k += count;
  }
  return members;
}

void SerialSet::ForgetBelow(uint64_t serial) {
  if (serial <= origin_) return;
  if (serial - origin_ >= kReach) {
    MoveOrigin(serial);
    return;
  }
  const int32_t end = Index(serial, origin_);
  bits_.SetRange(0, end, false);
  bits_.Compact(true, end);
}

uint64_t SerialSet::NextFrom(uint64_t from) const {
  if (from < origin_) from = origin_;
  if (from - origin_ >= 2 * kReach) return kNone;
  const int32_t index = Index(from, origin_);
  // Searching after index - 1 lets `index` itself be found; index 0 has no predecessor.
  const int32_t found = index == 0 ? bits_.FirstSet() : bits_.FindNext(index - 1);
  return found == BitMask::kNoBit ? kNone : origin_ + static_cast<uint64_t>(found);
}

uint64_t SerialSet::Count() const {
  return static_cast<uint64_t>(bits_.CountSet());
}

void SerialSet::MoveOrigin(uint64_t origin) {
  origin &= ~uint64_t{31};
  BitMaskMTS moved;
  // NextFrom reads the old mask through the old origin_, so both are replaced only after the loop.
  for (uint64_t serial = NextFrom(origin); serial != kNone; serial = NextFrom(serial + 1)) {
    moved.Set(Index(serial, origin));
  }
  bits_ = moved;
  origin_ = origin;
}
