#pragma once
// Texture coordinates of a level: each (u, v) pair is kept as two signed
// 16-bit steps of the set's range, low half u, high half v. A coordinate c
// is stored as (c - minimum) / (maximum - minimum) x 65534 - 32767.

#include <cstdint>

#include "models/condensed_array.h"

struct UVPair {
  float u = 0.0f;
  float v = 0.0f;
  constexpr bool operator==(const UVPair&) const = default;
};

class UVSet {
 public:
  // The packed pair both of whose halves are -32767: the range's minimum.
  static constexpr uint32_t kMinimumPair = 0x80018001u;

  // Stores the range, widened on an axis narrower than 1e-6 to just over
  // 1e-6, and returns the scale pair 1 / (maximum - minimum).
  UVPair InitRange(UVPair minimum, UVPair maximum);
  // The range from one pair (1e-6 wide), every one of count values that pair.
  void InitCondensed(UVPair pair, int count);
  // Writes the scale of the new range to scaleOut; when the range changes,
  // every stored value is encoded again so that it decodes as before (within
  // one step of the new range).
  void SetRange(UVPair& scaleOut, UVPair minimum, UVPair maximum);

  uint32_t Encode(UVPair scale, float u, float v) const;
  // Plain values only.
  void Set(int index, UVPair scale, float u, float v) { values_.Plain(index) = Encode(scale, u, v); }
  void Append(UVPair scale, float u, float v) { values_.Add(Encode(scale, u, v)); }

  float GetU(int index) const { return DecodeU(values_[index]); }
  float GetV(int index) const { return DecodeV(values_[index]); }
  UVPair GetUV(int index) const { return {GetU(index), GetV(index)}; }
  float DecodeU(uint32_t packed) const;
  float DecodeV(uint32_t packed) const;

  UVPair Minimum() const { return minimum_; }
  UVPair Maximum() const { return maximum_; }
  // The scale pair of the current range.
  UVPair Scale() const;
  int Size() const { return values_.Size(); }
  CondensedArray<uint32_t>& Values() { return values_; }
  const CondensedArray<uint32_t>& Values() const { return values_; }

 private:
  UVPair maximum_;
  UVPair minimum_;
  CondensedArray<uint32_t> values_;
};
