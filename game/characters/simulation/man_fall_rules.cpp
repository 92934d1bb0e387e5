/*
 * Turns speeds, depths and times into damage amounts, speed factors and landing decisions, using
 * nothing but the arguments. Man::SimulateFreeFall takes its impact damage, fall clock and gravity
 * share from here, and applies the results itself. The one function that changes its arguments is
 * the fall clock, whose two values the caller owns and passes in again each step.
 */
#include "game/characters/simulation/man_fall_rules.h"

#include <algorithm>
#include <cmath>

namespace man_fall_rules {
namespace {

constexpr float kLandingWindow = 0.6f;
constexpr float kRestedSpeed = 7.2f;
constexpr float kTiredSpeed = 4.9f;
constexpr float kSpeedRangeLimit = 100.0f;

}  // namespace
}  // namespace man_fall_rules

// The normal must have length 1. Falling at 10 straight onto flat ground with armor 1 gives an
// impact of 10, vertical damage 3 x 0.3 x 3 = 2.7 and no sliding damage.
GroundImpactDamage GroundImpactOf(const Vector3& speed, const Vector3& groundNormal, float armor) {
  GroundImpactDamage damage;
  const float impact = -speed.Dot(groundNormal);
  if (impact >= 7.0f) damage.vertical = (impact - 7.0f) * 0.3f * (armor * 3.0f);
  const float sliding = (speed + groundNormal * impact).Size();
  if (sliding >= 10.0f) damage.sliding = (sliding - 10.0f) * 0.15f * (armor * 3.0f);
  return damage;
}

float WaterImpactOf(const Vector3& speed, float armor) {
  const float size = speed.Size();
  return size >= 20.0f ? (size - 20.0f) * 0.1f * (armor * 3.0f) : 0.0f;
}

bool AdvanceFreeFallClock(float& freeFallTime, float& freeFallMark, bool touchingGround, float dt) {
  freeFallTime += dt;
  // Ground touched at 0.6 or later resets nothing, so the clock runs on.
  if (!touchingGround || freeFallTime >= man_fall_rules::kLandingWindow) return false;
  freeFallTime = 0.0f;
  freeFallMark = 0.0f;
  return true;
}

float MaxWantedSpeed(float tired) {
  return (1.0f - tired) * man_fall_rules::kRestedSpeed + tired * man_fall_rules::kTiredSpeed;
}

float MoveSpeedFactor(float walkWanted, float sideWanted, float tired, float forward, float side, float minFactor,
                      float maxFactor) {
  const float maxSpeed = MaxWantedSpeed(tired);
  // Compared as squares, which leaves a single root for the end: wanted 3 and 4 give 25, and a
  // move speed of 2.5 then gives a factor of 2.
  const float wanted = std::min(walkWanted * walkWanted + sideWanted * sideWanted, maxSpeed * maxSpeed);
  const float moveSquared = forward * forward + side * side;
  float factor = moveSquared > 0.000001f ? std::sqrt(wanted / moveSquared) : 1.0f;
  factor = std::max(factor, minFactor);
  return std::min(factor, maxFactor);
}

bool SpeedRangeIsBad(float forwardLo, float forwardHi, float sideLo, float sideHi) {
  for (const float bound : {forwardLo, forwardHi, sideLo, sideHi}) {
    // Written as a negated test so that a NaN bound counts as bad.
    if (!(std::fabs(bound) <= man_fall_rules::kSpeedRangeLimit)) return true;
  }
  return false;
}

float DrowningDamageOf(float waterDepth, bool lying, float deltaT) {
  const float threshold = lying ? 0.6f : 1.2f;
  if (!(waterDepth > threshold)) return 0.0f;
  return 0.05f * deltaT * std::min(2.0f * (waterDepth - threshold), 2.0f);
}

// Here fallen is the net drop left after the push.
float GravityFractionOf(float pushUp, float fallen) {
  if (pushUp == 0.0f) return 1.0f;
  const float sum = pushUp + fallen;
  if (std::fabs(sum) <= 1e-5f) return 0.0f;
  return std::clamp(fallen / sum, 0.0f, 1.0f);
}
