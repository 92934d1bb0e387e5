#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "src/script/natives/core_natives.h"

namespace zrn::core_natives {

int32_t DrawRandom() {
  // The C library here draws 31 bits; scripts expect the classic 15-bit
  // range, taken from the better-mixed high bits.
  return (std::rand() >> 16) & kRandomMax;
}

int32_t RandomInt(int32_t min, int32_t max) {
  // The range wraps like 32-bit arithmetic.
  const auto range = static_cast<int32_t>(static_cast<uint32_t>(max) - static_cast<uint32_t>(min));
  if (range <= 0) return min;
  const int32_t drawn = DrawRandom();
  const int64_t scaled = static_cast<int64_t>(drawn) * range / 32767;
  const auto result =
      static_cast<int32_t>(static_cast<uint32_t>(min) + static_cast<uint32_t>(scaled));
  return result == max ? max - 1 : result;
}

float RandomFloat(float min, float max) {
  return RandomFloatOfDraw(DrawRandom(), min, max);
}

float RandomFloatOfDraw(int32_t r, float min, float max) {
  const float span = max - min - 0.00001f;
  return static_cast<float>(min + static_cast<double>(r) * (1.0 / 32767) * span);
}

int32_t Randomize(int32_t seed) {
  if (seed == -1) seed = static_cast<int32_t>(GetPerformanceTime(1000.0));
  std::srand(static_cast<unsigned>(seed));
  return seed;
}

float NormalizeAngle(float degrees) {
  if (!std::isfinite(degrees)) return degrees;
  // Far out, repeated steps of 360 no longer change the value.
  if (std::fabs(degrees) > 1.0e6f) degrees = std::fmod(degrees, 360.0f);
  while (!(degrees >= 0.0f)) degrees += 360.0f;
  while (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

float AbsFloat(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  bits &= 0x7fffffffu;
  std::memcpy(&value, &bits, sizeof(bits));
  return value;
}

int32_t AbsInt(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return static_cast<int32_t>(value < 0 ? 0u - bits : bits);
}

namespace {

// Whether value lies in the 32-bit range, so truncating it is defined.
bool FitsInt32(float value) {
  return value >= -2147483648.0f && value < 2147483648.0f;
}

}  // namespace

float Floor(float value) {
  if (!FitsInt32(value)) return value;
  const auto whole = static_cast<int32_t>(value);
  if (static_cast<float>(whole) == value) return value;
  return static_cast<float>(value < 0 ? whole - 1 : whole);
}

float Ceil(float value) {
  if (!FitsInt32(value)) return value;
  const auto whole = static_cast<int32_t>(value);
  if (static_cast<float>(whole) == value) return value;
  return static_cast<float>(value > 0 ? whole + 1 : whole);
}

namespace {

// Clamped to [-1, 1]; NaN counts as below -1.
float Clamped(float value) {
  if (!(value >= -1.0f)) return -1.0f;
  return value > 1.0f ? 1.0f : value;
}

}  // namespace

float Asin(float value) {
  return std::asin(Clamped(value));
}
float Acos(float value) {
  return std::acos(Clamped(value));
}

}  // namespace zrn::core_natives

namespace zrn::core_natives {

float SmoothCD(float current, float target, float* velocity, float smoothTime, float maxSpeed,
               float timeStep) {
  float speed = velocity != nullptr ? *velocity : 0.0f;
  const float omega = 2.0f / smoothTime;
  const float x = omega * timeStep;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float limit = maxSpeed * smoothTime;
  float change = current - target;
  if (change > limit) change = limit;
  if (change < -limit) change = -limit;
  const float temp = (speed + omega * change) * timeStep;
  speed = (speed - omega * temp) * e;
  if (velocity != nullptr) *velocity = speed;
  return (current - change) + (change + temp) * e;
}

}  // namespace zrn::core_natives
