/*
 * Copies each light's centre and squared reach into parallel arrays, then lights a point block by
 * block. A first pass over the arrays marks the lights whose reach holds the point, and a second
 * calls only the marked ones. An index means the same light in all five arrays, so they are
 * cleared and filled together.
 */
#include "entities/lights/packed_lights.h"

#include <algorithm>
#include <cstdint>

namespace packed_lights {
namespace {

// Lights tested at once before the ones in reach are asked.
constexpr size_t kBlock = 64;

}  // namespace
}  // namespace packed_lights

void PackedLights::Pack(const std::vector<LightPositionedColored*>& lights) {
  x_.clear();
  y_.clear();
  z_.clear();
  reach2_.clear();
  lights_.clear();
  for (LightPositionedColored* const light : lights) {
    if (light == nullptr) continue;
    const Vector3 from = light->LitFrom();
    x_.push_back(from.x);
    y_.push_back(from.y);
    z_.push_back(from.z);
    reach2_.push_back(light->Radius() * light->Radius());
    lights_.push_back(light);
  }
}

Color PackedLights::LightAtPrepared(const Vector3& point, const Vector3& normal) const {
  using packed_lights::kBlock;
  Color sum(0, 0, 0, 0);
  const size_t count = lights_.size();
  const float* const xs = x_.data();
  const float* const ys = y_.data();
  const float* const zs = z_.data();
  const float* const reaches = reach2_.data();
  uint8_t inReach[kBlock];
  for (size_t base = 0; base < count; base += kBlock) {
    // The last block may be short: 70 lights make one of 64 and one of 6.
    const size_t n = std::min(kBlock, count - base);
    uint32_t any = 0;
    for (size_t i = 0; i < n; ++i) {
      const float dx = point.x - xs[base + i];
      const float dy = point.y - ys[base + i];
      const float dz = point.z - zs[base + i];
      // Strictly less, so a light of radius 0 reaches nothing, not even its own centre.
      const uint8_t hit = dx * dx + dy * dy + dz * dz < reaches[base + i] ? 1 : 0;
      inReach[i] = hit;
      any |= hit;
    }
    if (any == 0) continue;
    for (size_t i = 0; i < n; ++i) {
      if (inReach[i] == 0) continue;
      const Color lit = lights_[base + i]->LightAtPrepared(point, normal);
      sum = light_color::Sum(sum, lit);
    }
  }
  return sum;
}
