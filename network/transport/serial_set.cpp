#include "network/transport/serial_set.h"

#include <algorithm>

namespace {

int32_t Index(uint64_t serial, uint64_t origin) {
  return static_cast<int32_t>(serial - origin);
}

}  // namespace

void SerialSet::Reset(uint64_t origin) {
  bits_.Clear();
  origin_ = origin & ~uint64_t{31};
}

void SerialSet::Insert(uint64_t serial) {
  if (serial < origin_) return;
  if (bits_.WordCount() > 0) {
    const uint64_t windowStart = origin_ + static_cast<uint64_t>(bits_.FirstBit());
    if (serial >= windowStart + kSpan) ForgetBelow(serial - kSpan / 2);
  }
  if (serial - origin_ >= kReach) MoveOrigin(serial - kSpan / 2);
  bits_.Set(Index(serial, origin_));
}

void SerialSet::Erase(uint64_t serial) {
  if (serial < origin_ || serial - origin_ >= 2 * kReach) return;
  bits_.Reset(Index(serial, origin_));
}

bool SerialSet::Contains(uint64_t serial) const {
  if (serial < origin_ || serial - origin_ >= 2 * kReach) return false;
  return bits_.IsSet(Index(serial, origin_));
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
  const int32_t found = index == 0 ? bits_.FirstSet() : bits_.FindNext(index - 1);
  return found == BitMask::kNoBit ? kNone : origin_ + static_cast<uint64_t>(found);
}

uint64_t SerialSet::Count() const {
  return static_cast<uint64_t>(bits_.CountSet());
}

void SerialSet::MoveOrigin(uint64_t origin) {
  origin &= ~uint64_t{31};
  BitMaskMTS moved;
  for (uint64_t serial = NextFrom(origin); serial != kNone; serial = NextFrom(serial + 1)) {
    moved.Set(Index(serial, origin));
  }
  bits_ = moved;
  origin_ = origin;
}
