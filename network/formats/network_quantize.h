#pragma once
// The quantized forms of floats, vectors and matrices. Every step count is
// nearest(...) computed in double precision and rounded half to even
// (std::nearbyint under the default rounding mode), then clamped to the
// method's range; NaN gives step 0. Clamping happens before the conversion
// to an integer, so no input is undefined behaviour.

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "network/formats/network_data_type.h"

namespace network_quantize {

// nearest(v) clamped to [low, high]; NaN gives 0.
int64_t Step(double v, double low, double high);

// Methods UnitByte, DoubleUnitByte, SignedUnitByte, AngleByte.
uint8_t FloatToByte(float x, NetworkCompression method);
float ByteToFloat(uint8_t b, NetworkCompression method);
// Methods UnitVarInt and AngleVarInt: the step count, clamped to 32 bits.
int32_t FloatToVarStep(float x, NetworkCompression method);
float VarStepToFloat(int32_t step, NetworkCompression method);
// Method Fixed8: the low 16 bits of nearest(x * 256), clamped to 64 bits.
uint16_t FloatToFixed8(float x);
float Fixed8ToFloat(uint16_t bits);

// Vector method UnitByte: x in bits 0-10, y in 11-21 (both -1023..1023
// steps of -1/1023), z in 22-31 (-511..511 steps of -1/511).
uint32_t PackUnitDirection(const Vector3& v);
Vector3 UnpackUnitDirection(uint32_t word);

// Vector method WorldPosition.
inline constexpr uint32_t kUndefinedPositionWord = 0xFFFFFFFFu;
inline constexpr float kUndefinedCoordinate = -3.4028235e38f;
uint32_t PackWorldPosition(const Vector3& p);
Vector3 UnpackWorldPosition(uint32_t word);
// The range index (0..3) of a packed position.
inline int WorldPositionRange(uint32_t word) {
  return static_cast<int>(word >> 30);
}

// Matrix method Orientation: ten bytes.
inline constexpr int kOrientationBytes = 10;
void PackOrientation(const Matrix3& m, uint8_t (&out)[kOrientationBytes]);
// Never NaN: a degenerate up is replaced by a fixed perpendicular one.
Matrix3 UnpackOrientation(const uint8_t (&in)[kOrientationBytes]);

}  // namespace network_quantize
