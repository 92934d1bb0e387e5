#pragma once
// The per-contact suspension step of a two-wheeled vehicle's wheel contacts
// (a spring and a damper over a limited travel) and the blend of two float
// buffers that interpolates a vehicle's visual state.

#include <cstdint>
#include <span>
#include <vector>

namespace zrn {

struct SuspensionSpring {
  float stiffness = 0.0f;
  float restLength = 0.0f;
  float damperLinear = 0.0f;
  float damperQuadratic = 0.0f;
};

// Part of the vehicle type: which suspension each wheel's contact drives on
// either side (-1 for none), the travel limit and the springs.
struct SuspensionConfig {
  std::vector<int32_t> firstSideSuspension;
  std::vector<int32_t> secondSideSuspension;
  float maxTravel = 0.0f;
  std::vector<SuspensionSpring> springs;
};

struct SuspensionForces {
  float spring = 0.0f;
  float damper = 0.0f;
};

// One contact of a wheel on one side: moves the suspension's compression by
// delta and answers its forces at relative speed v. Each suspension answers
// once per step (visited marks those that did; the caller clears it each
// step); a later contact gets zero forces with delta untouched. A push past
// the travel limit comes back in delta. A wheel or suspension outside the
// tables acts as a wheel without suspension.
SuspensionForces SuspensionContact(std::span<uint8_t> visited, std::span<float> compression,
                                   const SuspensionConfig& config, int32_t wheel, bool firstSide,
                                   float& delta, float v);

// destination[i] = from[i] + (to[i] - from[i]) * t over the common length of
// the three buffers.
void BlendBuffers(std::span<const float> from, std::span<const float> to, float t,
                  std::span<float> destination);

}  // namespace zrn
