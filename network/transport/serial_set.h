#pragma once
// A set of channel serials, counted in 64 bits so that the 32-bit wire
// serials of a long-lived channel never wrap inside it. The bits live in a
// BitMaskMTS over serial - origin; the origin moves up as the set forgets
// its low end, so the window always fits the mask's 31-bit range.

#include <cstdint>

#include "core/containers/bit_mask.h"

class SerialSet {
 public:
  // The answer of the searches when there is no such serial.
  static constexpr uint64_t kNone = UINT64_MAX;

  // Empties the set; serials below `origin` are never members.
  void Reset(uint64_t origin);
  // A serial below the origin is ignored. One that lies kSpan or more above
  // the window's start makes the set forget its members below serial -
  // kSpan / 2 first, so that the words never cover more than kSpan serials.
  void Insert(uint64_t serial);
  void Erase(uint64_t serial);
  bool Contains(uint64_t serial) const;
  // The membership of the 64 serials from `low`: bit k for low + k. A word
  // at a time, for callers that would ask Contains for each.
  uint64_t Members64(uint64_t low) const;
  // Forgets every member below `serial`.
  void ForgetBelow(uint64_t serial);
  // The lowest member at or above `from`, or kNone.
  uint64_t NextFrom(uint64_t from) const;
  uint64_t Count() const;

  static constexpr uint64_t kSpan = uint64_t{1} << 20;

 private:
  // Serials the window may reach above the origin before it is moved.
  static constexpr uint64_t kReach = uint64_t{1} << 30;

  void MoveOrigin(uint64_t origin);

  BitMaskMTS bits_;
  uint64_t origin_ = 0;
};
