/*
 * Converts floats, directions, world positions and rotation matrices to small integers and back.
 * The packers scale a value to a step count, pass it through Step, which deals with NaN and the
 * range, and then store the low bits; the unpackers restore the sign and scale back. Directions
 * and world positions are stored negated, so packer and unpacker must both keep the minus sign.
 * There is no state beyond constants, so calls may come in any order.
 */
#include "network/formats/network_quantize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace network_quantize {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The int64 range that a double can hold on both ends.
constexpr double kInt64Low = -9223372036854775808.0;
// This is 2^63 - 1024, the largest double below 2^63. Converting 2^63 itself to int64_t is
// undefined behaviour, so the bound must stay under it.
constexpr double kInt64High = 9223372036854774784.0;

// The world box: centre and half-extent per axis, and the four ranges.
constexpr double kCentre[3] = {6400.0, 500.0, 6400.0};
constexpr double kHalfExtent[3] = {6400.0, 500.0, 6400.0};
constexpr double kRangeScale[4] = {1.0, 2.0, 8.0, 64.0};
constexpr double kRangeLimit[3] = {1.0, 2.0, 8.0};

constexpr double kOrientationUnit = 16384.0;

// Keeps the low bits of the two's complement form: step -3 in 11 bits becomes 2045. The step must
// already be clamped to what the field can hold.
uint32_t Field(int64_t step, int bits) {
  return static_cast<uint32_t>(step) & ((1u << bits) - 1u);
}

// Undoes Field: 2045 with bit 10 flipped is 1021, and 1021 - 1024 gives -3. The field must have no
// bits set above its width.
int32_t SignExtend(uint32_t field, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((field ^ sign)) - static_cast<int32_t>(sign);
}

int16_t ReadInt16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

void WriteInt16(uint8_t* p, int64_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

struct Axis {
  double x, y, z;
  double Dot(const Axis& o) const { return x * o.x + y * o.y + z * o.z; }
  Axis Minus(const Axis& o, double s) const { return {x - o.x * s, y - o.y * s, z - o.z * s}; }
  double Length() const { return std::sqrt(Dot(*this)); }
  Axis Scaled(double s) const { return {x * s, y * s, z * s}; }
  Axis Cross(const Axis& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  Vector3 ToVector() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
};

// The unit part of v orthogonal to the unit axis, or a zero axis when v has
// none.
Axis OrthogonalUnit(const Axis& v, const Axis& axis) {
  const Axis rest = v.Minus(axis, axis.Dot(v));
  const double length = rest.Length();
  // Written as a negated test so that a NaN length also yields the zero axis.
  if (!(length > 1e-6)) return {0.0, 0.0, 0.0};
  return rest.Scaled(1.0 / length);
}

}  // namespace

int64_t Step(double v, double low, double high) {
  // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::nearbyint(std::clamp(v, low, high)));
}

// Uses 254 steps, not 255, so that the middle falls on a whole step: 0 under SignedUnitByte gives
// 127 and reads back as exactly 0. Values out of range stick to the nearest end, angles included,
// with no wrap.
uint8_t FloatToByte(float x, NetworkCompression method) {
  const double v = x;
  double scaled = 0.0;
  switch (method) {
    case NetworkCompression::UnitByte:
      scaled = v * 254.0;
      break;
    case NetworkCompression::DoubleUnitByte:
      scaled = v * 0.5 * 254.0;
      break;
    case NetworkCompression::SignedUnitByte:
      scaled = (v + 1.0) * 0.5 * 254.0;
      break;
    case NetworkCompression::AngleByte:
      scaled = (v + kPi) / kTwoPi * 254.0;
      break;
    default:
      return 0;
  }
  return static_cast<uint8_t>(Step(scaled, 0.0, 254.0));
}

float ByteToFloat(uint8_t b, NetworkCompression method) {
  switch (method) {
    case NetworkCompression::UnitByte:
      return static_cast<float>(b / 254.0);
    case NetworkCompression::DoubleUnitByte:
      return static_cast<float>(b / 127.0);
    case NetworkCompression::SignedUnitByte:
      return static_cast<float>(b / 127.0 - 1.0);
    case NetworkCompression::AngleByte:
      return static_cast<float>(b * (kTwoPi / 254.0) - kPi);
    default:
      return 0.0f;
  }
}

int32_t FloatToVarStep(float x, NetworkCompression method) {
  const double v = x;
  // Subtracting 127 puts the middle of the nominal range at step 0, where a varint is shortest:
  // 0.5 gives step 0, and 0 gives -127. Values outside that range just give larger steps.
  const double scaled = method == NetworkCompression::AngleVarInt
                            ? (v + kPi) / kTwoPi * 254.0 - 127.0
                            : v * 254.0 - 127.0;
  // The step travels in sign-magnitude form, which has no place for
  // INT32_MIN (it would go out as 1 and come back as 0, turning a far
  // negative value into a middle one): the lowest step is -INT32_MAX.
  return static_cast<int32_t>(Step(scaled, -2147483647.0, 2147483647.0));
}

float VarStepToFloat(int32_t step, NetworkCompression method) {
  const double s = static_cast<double>(step) + 127.0;
  if (method == NetworkCompression::AngleVarInt)
    return static_cast<float>(s * (kTwoPi / 254.0) - kPi);
  return static_cast<float>(s / 254.0);
}

// Signed steps of 1/256 that wrap outside [-128, 128): -1.5 gives -384, stored as 0xFE80, while
// 200 comes back as -56.
uint16_t FloatToFixed8(float x) {
  return static_cast<uint16_t>(
      static_cast<uint64_t>(Step(static_cast<double>(x) * 256.0, kInt64Low, kInt64High)));
}

float Fixed8ToFloat(uint16_t bits) {
  return static_cast<float>(static_cast<int16_t>(bits) / 256.0);
}

// An x of 0.5 gives -511.5, which rounds to the even -512 and reads back as 512 / 1023, about
// 0.5005.
uint32_t PackUnitDirection(const Vector3& v) {
  return Field(Step(v.x * -1023.0, -1023.0, 1023.0), 11) |
         Field(Step(v.y * -1023.0, -1023.0, 1023.0), 11) << 11 |
         Field(Step(v.z * -511.0, -511.0, 511.0), 10) << 22;
}

Vector3 UnpackUnitDirection(uint32_t word) {
  const int32_t x = SignExtend(word & 0x7FFu, 11);
  const int32_t y = SignExtend(word >> 11 & 0x7FFu, 11);
  const int32_t z = SignExtend(word >> 22, 10);
  return {static_cast<float>(-x / 1023.0), static_cast<float>(-y / 1023.0),
          static_cast<float>(-z / 511.0)};
}

uint32_t PackWorldPosition(const Vector3& p) {
  // No real position packs to this word. It would mean range 3 with a step of -1 on each axis, but
  // range 3 is chosen only when some axis lies beyond 8 half-extents, and that axis then has a
  // step of magnitude 16 or more.
  if (p.x == kUndefinedCoordinate || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
    return kUndefinedPositionWord;
  }
  double a[3];
  double largest = 0.0;
  for (int i = 0; i < 3; ++i) {
    a[i] = (static_cast<double>(p[i]) - kCentre[i]) / kHalfExtent[i];
    largest = std::max(largest, std::fabs(a[i]));
  }
  // The smallest range that holds the farthest axis serves all three, for the finest steps. An x
  // of 25600 lies 3 half-extents from the centre, so range 2 applies; beyond 64 half-extents the
  // step clamps.
  int range = 3;
  for (int r = 0; r < 3; ++r) {
    if (largest <= kRangeLimit[r]) {
      range = r;
      break;
    }
  }
  const double inverse = 1.0 / kRangeScale[range];
  return Field(Step(a[0] * inverse * -1023.0, -1023.0, 1023.0), 11) |
         Field(Step(a[1] * inverse * -127.0, -127.0, 127.0), 8) << 11 |
         Field(Step(a[2] * inverse * -1023.0, -1023.0, 1023.0), 11) << 19 |
         static_cast<uint32_t>(range) << 30;
}

Vector3 UnpackWorldPosition(uint32_t word) {
  if (word == kUndefinedPositionWord)
    return {kUndefinedCoordinate, kUndefinedCoordinate, kUndefinedCoordinate};
  const double s = kRangeScale[WorldPositionRange(word)];
  const int32_t x = SignExtend(word & 0x7FFu, 11);
  const int32_t y = SignExtend(word >> 11 & 0xFFu, 8);
  const int32_t z = SignExtend(word >> 19 & 0x7FFu, 11);
  return {static_cast<float>(kCentre[0] - x / 1023.0 * s * kHalfExtent[0]),
          static_cast<float>(kCentre[1] - y / 127.0 * s * kHalfExtent[1]),
          static_cast<float>(kCentre[2] - z / 1023.0 * s * kHalfExtent[2])};
}

void PackOrientation(const Matrix3& m, uint8_t (&out)[kOrientationBytes]) {
  std::memset(out, 0, sizeof(out));
  const Vector3 up = m.Up();
  const Vector3 direction = m.Direction();
  const double dx = direction.x, dy = direction.y, dz = direction.z;
  // A direction shorter than 0.5 leaves all ten bytes zero. UnpackOrientation recognises this by
  // byte 8, which is otherwise 1 or 0xFF.
  if (dx * dx + dy * dy + dz * dz < 0.25) return;
  const auto unit = [](float v) {
    return Step(v * kOrientationUnit, -kOrientationUnit, kOrientationUnit);
  };
  WriteInt16(out + 0, unit(up.x));
  WriteInt16(out + 2, unit(up.y));
  WriteInt16(out + 4, unit(direction.x));
  WriteInt16(out + 6, unit(direction.y));
  out[8] = up.z < 0.0f ? 0xFF : 1;
  out[9] = direction.z < 0.0f ? 0xFF : 1;
}

Matrix3 UnpackOrientation(const uint8_t (&in)[kOrientationBytes]) {
  Matrix3 result;
  if (in[8] == 0) {
    result.SetZero();
    return result;
  }
  const auto row = [](const uint8_t* p, uint8_t sign) {
    const double x = ReadInt16(p) / kOrientationUnit;
    const double y = ReadInt16(p + 2) / kOrientationUnit;
    // Rounded x and y may square to slightly more than 1, so the remainder is held at zero before
    // the root.
    const double z = std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
    return Axis{x, y, sign == 0xFF ? -z : z};
  };
  const Axis up = row(in + 0, in[8]);
  Axis direction = row(in + 4, in[9]);
  // x and y within [-1, 1] with z filling up to unit length give a row of
  // length at least 1; the checks keep a hand-made row from giving NaN.
  const double length = direction.Length();
  direction = length > 1e-6 ? direction.Scaled(1.0 / length) : Axis{0.0, 0.0, 1.0};
  Axis y = OrthogonalUnit(up, direction);
  if (y.Dot(y) == 0.0) {
    // Up parallel to the direction: take world up, or world forward when
    // the direction is itself near vertical.
    const Axis fallback = std::fabs(direction.y) < 0.9 ? Axis{0.0, 1.0, 0.0} : Axis{0.0, 0.0, 1.0};
    y = OrthogonalUnit(fallback, direction);
  }
  result.SetColumn(2, direction.ToVector());
  result.SetColumn(1, y.ToVector());
  // Column 0 is not transmitted; the cross product rebuilds it at right angles to the other two.
  result.SetColumn(0, y.Cross(direction).ToVector());
  return result;
}

}  // namespace network_quantize
