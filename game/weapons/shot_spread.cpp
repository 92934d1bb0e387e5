/*
 * Flies a shot as eleven separate pellets. Simulate runs down the lifetime, has CreatePellets fan
 * the pellets out from the shot's current position and speed on the first step, and hands the time
 * to MovePellets. MovePellets applies gravity and friction, tests the segment against ground and
 * objects and retires a pellet at its hit. The two share pellets_, and finished_ carries the end
 * of the last pellet back to Simulate, which then calls Finish.
 */
#include "game/weapons/shot_spread.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "core/math/matrix3.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"

namespace shot_spread_impl {
namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
constexpr float kPelletGravity = 9.8066f;

// v turned about the vertical by `cone` degrees, then about v by `phase`.
Vector3 TurnedPellet(const Vector3& v, float cone, float phase) {
  Matrix3 aboutUp;
  aboutUp.SetRotationY(cone * kDegrees);
  const Vector3 coned = aboutUp * v;
  const Vector3 axis = v.Normalized();
  if (axis.SquaredSize() == 0.0f) return coned;
  Matrix3 aboutAxis;
  aboutAxis.SetRotationAxis(axis, phase * kDegrees);
  return aboutAxis * coned;
}

float SpreadOfMode(const WeaponModePtr* mode) {
  if (mode == nullptr) return 0.0f;
  const MuzzleType* const muzzle = GetMuzzleType(*mode);
  return muzzle != nullptr ? muzzle->fireSpreadAngle : 0.0f;
}

}  // namespace
}  // namespace shot_spread_impl

ShotSpread::ShotSpread(EntityAIFull* shooter, const AmmoType& ammo, const WeaponModePtr* mode, bool effective)
    : ShotBullet(shooter, ammo, effective), spreadAngle_(shot_spread_impl::SpreadOfMode(mode)) {}

void ShotSpread::AssignSeed() {
  Shot::AssignSeed();
  // Setting the lowest bit makes the seed odd and so never zero: 6 becomes 7, 7 stays 7.
  SetSeed(Seed() | 1u);
}

void ShotSpread::Simulate(float deltaT, int32_t) {
  if (finished_) return;
  // FLT_MAX stands for no time limit, so it is not counted down.
  if (timeToLive_ != FLT_MAX) {
    timeToLive_ -= deltaT;
    if (timeToLive_ <= 0.0f) {
      Finish();
      return;
    }
  }
  if (pellets_.empty()) CreatePellets();
  MovePellets(deltaT);
  if (finished_) Finish();
}

void ShotSpread::CreatePellets() {
  using namespace shot_spread_impl;
  const Vector3 p = CurrentState().Position();
  const Vector3 v = CurrentState().Speed();
  const float s = spreadAngle_;
  ShotDraws& draws = CurrentShotDraws();
  pellets_.clear();
  pellets_.reserve(kSpreadPellets);
  pellets_.push_back(ShotPellet{p, v, 1});
  // Inner ring: with s = 4, a draw r from 0 to 1 gives a cone of 1 to 2 degrees, and the phase
  // adds up to 45 degrees to the pellet's quarter mark. The draws are separate statements because
  // C++ leaves the order of call arguments open, and a swapped order would change the pattern a
  // seed gives.
  for (const float off : {0.0f, 90.0f, 180.0f, 270.0f}) {
    const float r = draws.Uniform();
    const float phase = draws.Uniform();
    pellets_.push_back(ShotPellet{p, TurnedPellet(v, (r + 1.0f) * s * 0.25f, 45.0f * phase + off), 1});
  }
  // Outer ring: the same s = 4 gives 3 to 4 degrees, with up to 40 degrees added to each 60-degree
  // mark.
  for (const float off : {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f}) {
    const float r = draws.Uniform();
    const float phase = draws.Uniform();
    pellets_.push_back(ShotPellet{p, TurnedPellet(v, (r + 3.0f) * s * 0.25f, 40.0f * phase + off), 1});
  }
}

void ShotSpread::MovePellets(float dt) {
  using namespace shot_spread_impl;
  if (!(dt > 0.0f)) return;
  if (pellets_.empty()) {
    finished_ = true;
    return;
  }
  const Landscape* const landscape = CurrentLandscape();
  bool anyAlive = false;
  for (ShotPellet& pellet : pellets_) {
    if (pellet.alive == 0) continue;
    // Set before the pellet's fate is known, so the shot finishes in the step after its last
    // pellet ended, not in the same one.
    anyAlive = true;
    Vector3& v = pellet.velocity;
    // The friction term is added, so a negative airFriction_ slows the pellet, and with the square
    // of its speed: twice the speed, four times the braking.
    v += (Vector3(0.0f, -kPelletGravity * Ammo().coefGravity, 0.0f) + v * (v.Size() * airFriction_)) * dt;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      pellet.alive = 0;
      continue;
    }
    const Vector3 end = pellet.position + v * dt;
    const float len = v.Size() * dt;
    const Vector3 dir = v.Normalized();
    Vector3 groundPoint = end;
    float groundDist = FLT_MAX;
    if (landscape != nullptr) {
      bool water = false;
      groundDist = landscape->IntersectWithGroundOrWaterEx(&groundPoint, &water, pellet.position, dir, -len, len);
    }
    CollisionBuffer results;
    CurrentShotLineQuery().CollisionLine(*this, results, pellet.position, end);
    bool anyObject = false;
    for (const CollisionResult& result : results) anyObject = anyObject || result.object != nullptr;
    if (!anyObject) {
      // Without a landscape groundDist is still FLT_MAX, which reads as free flight here.
      if (groundDist >= len) {
        pellet.position = end;
        continue;
      }
      const Vector3 normal = landscape != nullptr ? landscape->SurfaceNormal(groundPoint.x, groundPoint.z) : Vector3();
      HitEffects(nullptr, groundPoint, normal, Vector3());
      pellet.position = groundPoint;
      pellet.alive = 0;
      continue;
    }
    pellet.alive = 0;
    const float segLen = (end - pellet.position).Size();
    const bool groundValid = groundDist >= 0.1f;
    float best = FLT_MAX;
    const int32_t nearest = NearestHit(results, segLen, groundDist, groundValid, best);
    if (effective_ && IsLocal()) PathDamage(results, segLen, groundDist, groundValid, best);
    if (nearest < 0) continue;
    const CollisionResult& hit = results[nearest];
    pellet.position = hit.position;
    HitEffects(&hit, hit.position, Vector3(), Vector3());
  }
  if (!anyAlive) finished_ = true;
}

ShotSpread* CastToShotSpread(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::ShotSpread) ? static_cast<ShotSpread*>(object)
                                                                               : nullptr;
}
