/*
 * Packs unit normals into 10-bit fields and turns normals and boxes half round the vertical axis.
 * Packed words are mirrored by unpacking, negating x and z, and packing again.
 */
#include "models/vertex_encodings.h"

#include <cmath>

namespace {

constexpr int kNormalFieldBits = 10;
constexpr uint32_t kNormalFieldMask = (1u << kNormalFieldBits) - 1;
constexpr float kNormalSteps = 511.0f;

// A component of 1 becomes -511, kept as the field 0x201. Without the clamp, 2 would give -1022,
// whose low ten bits are 2 and decode to about -0.004.
uint32_t PackNormalComponent(float component) {
  float steps = std::nearbyint(component * -kNormalSteps);
  // NaN compares false both ways and stores as 0.
  if (!(steps >= -kNormalSteps)) steps = std::isnan(steps) ? 0.0f : -kNormalSteps;
  if (steps > kNormalSteps) steps = kNormalSteps;
  return static_cast<uint32_t>(static_cast<int32_t>(steps)) & kNormalFieldMask;
}

float UnpackNormalComponent(uint32_t packed, int shift) {
  const uint32_t field = (packed >> shift) & kNormalFieldMask;
  // Sign-extends the 10-bit two's complement field.
  const int32_t steps = static_cast<int32_t>(field << (32 - kNormalFieldBits)) >> (32 - kNormalFieldBits);
  return static_cast<float>(steps) * (-1.0f / kNormalSteps);
}

}  // namespace

uint32_t PackNormal101010(const Vector3& normal) {
  // x takes bits 0 to 9, y 10 to 19 and z 20 to 29; the top two stay 0.
  return PackNormalComponent(normal.x) | PackNormalComponent(normal.y) << kNormalFieldBits |
         PackNormalComponent(normal.z) << (2 * kNormalFieldBits);
}

Vector3 UnpackNormal101010(uint32_t packed) {
  return {UnpackNormalComponent(packed, 0), UnpackNormalComponent(packed, kNormalFieldBits),
          UnpackNormalComponent(packed, 2 * kNormalFieldBits)};
}

uint32_t MirrorPackedNormal(uint32_t packed) {
  const Vector3 normal = UnpackNormal101010(packed);
  return PackNormal101010({-normal.x, normal.y, -normal.z});
}

void MirrorBox(Vector3& minimum, Vector3& maximum) {
  // Both corners are copied first because each result needs the other's old value: x from 1 to 3
  // becomes -3 to -1.
  const Vector3 oldMinimum = minimum;
  const Vector3 oldMaximum = maximum;
  minimum = {-oldMaximum.x, oldMinimum.y, -oldMaximum.z};
  maximum = {-oldMinimum.x, oldMaximum.y, -oldMinimum.z};
}
