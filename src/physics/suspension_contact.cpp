/*
 * Advances one suspension per wheel contact and computes its spring and damper forces, and blends
 * float buffers. The caller owns the state: SuspensionContact changes the visited marks, the
 * compression and delta in place.
 */
#include "src/physics/suspension_contact.h"

#include <algorithm>
#include <cmath>

namespace zrn {

SuspensionForces SuspensionContact(std::span<uint8_t> visited, std::span<float> compression,
                                   const SuspensionConfig& config, int32_t wheel, bool firstSide,
                                   float& delta, float v) {
  const std::vector<int32_t>& map =
      firstSide ? config.firstSideSuspension : config.secondSideSuspension;
  if (wheel < 0 || static_cast<size_t>(wheel) >= map.size()) return {};
  const int32_t s = map[static_cast<size_t>(wheel)];
  if (s < 0) return {};
  const auto index = static_cast<size_t>(s);
  if (index >= visited.size() || index >= compression.size() || index >= config.springs.size()) {
    return {};
  }
  if (visited[index] != 0) return {};
  visited[index] = 1;

  float& travel = compression[index];
  travel += delta;
  if (delta > 0.0f) {
    // With maxTravel 0.3, travel 0.25 and delta 0.1, travel reaches 0.35, is held at 0.3, and
    // delta returns 0.05. A delta of zero or less is left as it came in.
    if (travel > config.maxTravel) {
      // What the suspension cannot absorb goes back to the caller.
      delta = travel - config.maxTravel;
      travel = config.maxTravel;
    } else {
      delta = 0.0f;
    }
  }
  travel = std::max(travel, -config.maxTravel);

  const SuspensionSpring& spring = config.springs[index];
  // At full compression the spring term is restLength * stiffness, and it shrinks as travel falls.
  // Multiplying by fabs(v) keeps the sign of v in the quadratic damper term, which a plain square
  // would lose.
  return {(spring.restLength - (config.maxTravel - travel)) * spring.stiffness,
          std::fabs(v) * v * spring.damperQuadratic + v * spring.damperLinear};
}

void BlendBuffers(std::span<const float> from, std::span<const float> to, float t,
                  std::span<float> destination) {
  const size_t count = std::min({from.size(), to.size(), destination.size()});
  for (size_t i = 0; i < count; ++i) destination[i] = from[i] + (to[i] - from[i]) * t;
}

}  // namespace zrn
