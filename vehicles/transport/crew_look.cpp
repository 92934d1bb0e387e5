/*
 * Turns look input into capped head rates, and applies rates or a set heading to the head's
 * angles. Both ways of moving the head store only what the view limits let through.
 */
#include "vehicles/transport/crew_look.h"

#include <algorithm>
#include <cmath>

namespace crew_look {
namespace {

constexpr float kMaxHorizontalRate = 6.0f;
constexpr float kMaxVerticalRate = 4.0f;
// The view mode a seated person's head keeps to.
constexpr int kInsideView = 0;

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace
}  // namespace crew_look

CrewLookRates ClampLookRates(float horizontal, float vertical) {
  using namespace crew_look;
  // Finite comes first because std::clamp would pass a NaN on. An input of 8 becomes -6, while an
  // infinite one becomes 0, not the cap.
  return {std::clamp(-Finite(horizontal), -kMaxHorizontalRate, kMaxHorizontalRate),
          std::clamp(-Finite(vertical), -kMaxVerticalRate, kMaxVerticalRate)};
}

void CrewHeadLook::Turn(CrewLookRates rates, float deltaT, const ViewPars& limits) {
  float heading = heading_ + rates.horizontal * deltaT;
  float pitch = pitch_ + rates.vertical * deltaT;
  // Clamp takes a field of view as well; the head has none, so this one is dropped.
  float fov = 1.0f;
  limits.Clamp(crew_look::kInsideView, heading, pitch, fov);
  heading_ = heading;
  pitch_ = pitch;
}

void CrewHeadLook::Face(float heading, const ViewPars& limits) {
  float pitch = 0.0f;
  float fov = 1.0f;
  limits.Clamp(crew_look::kInsideView, heading, pitch, fov);
  heading_ = heading;
  // Stores the clamped pitch, which need not stay 0.
  pitch_ = pitch;
}
