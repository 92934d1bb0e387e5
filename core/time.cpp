#include "core/time.h"

#include <algorithm>
#include <cmath>

Time GlobalGameTime;

namespace {

// Durations beyond this many milliseconds saturate any time anyway.
constexpr float kDeltaLimit = 8.0e9f;

int32_t Saturate(int64_t ms) {
  return static_cast<int32_t>(std::clamp<int64_t>(ms, Time::kMin, Time::kMax));
}

// The duration in whole milliseconds, the product taken in single precision;
// a duration that is not a number changes nothing.
int64_t HalfUpMs(float seconds) {
  const float ms = std::floor(seconds * 1000.0f + 0.5f);
  return std::isnan(ms) ? 0 : static_cast<int64_t>(std::clamp(ms, -kDeltaLimit, kDeltaLimit));
}

int64_t NearestEvenMs(float seconds) {
  const float ms = std::nearbyint(seconds * 1000.0f);
  return std::isnan(ms) ? 0 : static_cast<int64_t>(std::clamp(ms, -kDeltaLimit, kDeltaLimit));
}

}  // namespace

Time& Time::operator+=(float seconds) {
  ms_ = Saturate(int64_t{ms_} + HalfUpMs(seconds));
  return *this;
}

Time& Time::operator-=(float seconds) {
  ms_ = Saturate(int64_t{ms_} - HalfUpMs(seconds));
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

Time& Time::AddRounded(float seconds) {
  ms_ = Saturate(int64_t{ms_} + NearestEvenMs(seconds));
  return *this;
}

Time Time::AddSecondsRounded(float seconds) const {
  Time copy = *this;
  return copy.AddRounded(seconds);
}

Time Time::SubSecondsRoundedCopy(float seconds) const {
  return Time(Saturate(int64_t{ms_} - NearestEvenMs(seconds)));
}

float Time::Diff(Time other) const {
  return static_cast<float>(static_cast<double>(Saturate(int64_t{ms_} - other.ms_)) * 0.001);
}

float Time::DiffSeconds(Time other) const {
  // Taken in 64 bits: the 32-bit difference of two far-apart times would wrap.
  return static_cast<float>(int64_t{ms_} - other.ms_) * 0.001f;
}
