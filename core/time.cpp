#include "core/time.h"

#include <cmath>

Time GlobalGameTime;

namespace {

// Sums and differences of two 64-bit counts are taken in 128 bits, so that
// saturation never meets a wrapped value.
using Wide = __int128;

// Durations beyond this many milliseconds saturate any time anyway; the
// limit is above twice the 64-bit range and well inside the wide type.
constexpr float kDeltaLimit = 1.0e20f;

int64_t Saturate(Wide ms) {
  if (ms > Time::kMax) return Time::kMax;
  if (ms < Time::kMin) return Time::kMin;
  return static_cast<int64_t>(ms);
}

Wide ClampedMs(float ms) {
  if (std::isnan(ms)) return 0;
  if (ms > kDeltaLimit) return static_cast<Wide>(kDeltaLimit);
  if (ms < -kDeltaLimit) return -static_cast<Wide>(kDeltaLimit);
  return static_cast<Wide>(ms);
}

// The duration in whole milliseconds, the product taken in single precision;
// a duration that is not a number changes nothing.
Wide HalfUpMs(float seconds) { return ClampedMs(std::floor(seconds * 1000.0f + 0.5f)); }

Wide NearestEvenMs(float seconds) { return ClampedMs(std::nearbyint(seconds * 1000.0f)); }

}  // namespace

Time& Time::operator+=(float seconds) {
  ms_ = Saturate(Wide{ms_} + HalfUpMs(seconds));
  return *this;
}

Time& Time::operator-=(float seconds) {
  ms_ = Saturate(Wide{ms_} - HalfUpMs(seconds));
  return *this;
}

Time Time::AddSeconds(float seconds) const {
  Time copy = *this;
  return copy += seconds;
}

Time Time::SubSeconds(float seconds) const {
  Time copy = *this;
  return copy -= seconds;
}

Time Time::AddMilliseconds(int64_t milliseconds) const { return Time(Saturate(Wide{ms_} + milliseconds)); }

Time& Time::AddRounded(float seconds) {
  ms_ = Saturate(Wide{ms_} + NearestEvenMs(seconds));
  return *this;
}

Time Time::AddSecondsRounded(float seconds) const {
  Time copy = *this;
  return copy.AddRounded(seconds);
}

Time Time::SubSecondsRoundedCopy(float seconds) const {
  return Time(Saturate(Wide{ms_} - NearestEvenMs(seconds)));
}

float Time::Diff(Time other) const {
  return static_cast<float>(static_cast<double>(Saturate(Wide{ms_} - other.ms_)) * 0.001);
}

float Time::DiffSeconds(Time other) const {
  // Taken wide: the 64-bit difference of two far-apart times would wrap.
  return static_cast<float>(Wide{ms_} - other.ms_) * 0.001f;
}
