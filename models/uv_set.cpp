/*
 * Packs texture coordinates into 16-bit steps of a range and unpacks them again. Encoding takes
 * the minimum from the set but the scale from the caller, so the scale must come from the same
 * range. Changing the range therefore means decoding with the old one and encoding with the new.
 */
#include "models/uv_set.h"

#include <cmath>

namespace {

constexpr float kNarrowestRange = 1e-6f;
// 1 / 65534 as the float 0x8001 x 2^-31.
constexpr float kInverseSteps = 32769.0f / 2147483648.0f;

// An axis narrower than 1e-6 gets its maximum just above minimum + 1e-6.
float WidenedMaximum(float minimum, float maximum) {
  if (maximum - minimum < kNarrowestRange) {
    // The step up matters for large minimums: at 100, adding 1e-6 rounds back to 100, and
    // nextafter then gives about 100.0000076, so the range is never zero.
    return std::nextafter(minimum + kNarrowestRange, INFINITY);
  }
  return maximum;
}

// For a range of 0 to 1, 0 becomes -32767, 0.5 becomes 0 and 1 becomes 32767. NaN is stored as the
// minimum.
uint32_t EncodeAxis(float c, float minimum, float scale) {
  float steps = std::nearbyint((c - minimum) * scale * 65534.0f - 32767.0f);
  // Coordinates outside the range saturate instead of wrapping.
  if (!(steps >= -32768.0f)) steps = std::isnan(steps) ? -32767.0f : -32768.0f;
  if (steps > 32767.0f) steps = 32767.0f;
  // Going through uint16_t drops the sign extension, which would otherwise fill the v half when
  // the two are joined.
  return static_cast<uint16_t>(static_cast<int16_t>(steps));
}

float DecodeAxis(uint32_t half, float minimum, float maximum) {
  const int16_t steps = static_cast<int16_t>(half & 0xFFFFu);
  return (static_cast<float>(steps) + 32767.0f) * kInverseSteps * (maximum - minimum) + minimum;
}

}  // namespace

// Leaves stored values as they are, so they would decode to other coordinates; SetRange is the one
// that carries them over.
UVPair UVSet::InitRange(UVPair minimum, UVPair maximum) {
  minimum_ = minimum;
  maximum_ = {WidenedMaximum(minimum.u, maximum.u), WidenedMaximum(minimum.v, maximum.v)};
  return Scale();
}

void UVSet::InitCondensed(UVPair pair, int count) {
  minimum_ = pair;
  maximum_ = {pair.u + kNarrowestRange, pair.v + kNarrowestRange};
  // Step -32767 decodes to an offset of zero, so the pair comes back exactly.
  values_.SetCondensed(kMinimumPair, count);
}

UVPair UVSet::Scale() const {
  return {1.0f / (maximum_.u - minimum_.u), 1.0f / (maximum_.v - minimum_.v)};
}

void UVSet::SetRange(UVPair& scaleOut, UVPair minimum, UVPair maximum) {
  // The same widening as InitRange: an empty range would make the scale
  // infinite and every value undecodable.
  maximum = {WidenedMaximum(minimum.u, maximum.u), WidenedMaximum(minimum.v, maximum.v)};
  // Encodes with the new range while this set still decodes with the old one; the members may
  // change only after the last value is done.
  UVSet renewed;
  renewed.minimum_ = minimum;
  renewed.maximum_ = maximum;
  scaleOut = renewed.Scale();
  if (minimum == minimum_ && maximum == maximum_) return;
  const auto reencode = [&](uint32_t packed) {
    return renewed.Encode(scaleOut, DecodeU(packed), DecodeV(packed));
  };
  if (values_.IsCondensed()) {
    values_.SetCondensed(reencode(values_.CondensedValue()), values_.CondensedCount());
  } else {
    AutoArray<uint32_t>& plain = values_.PlainArray();
    for (uint32_t& packed : plain) packed = reencode(packed);
  }
  minimum_ = minimum;
  maximum_ = maximum;
}

uint32_t UVSet::Encode(UVPair scale, float u, float v) const {
  return EncodeAxis(u, minimum_.u, scale.u) | EncodeAxis(v, minimum_.v, scale.v) << 16;
}

float UVSet::DecodeU(uint32_t packed) const { return DecodeAxis(packed, minimum_.u, maximum_.u); }

float UVSet::DecodeV(uint32_t packed) const { return DecodeAxis(packed >> 16, minimum_.v, maximum_.v); }
