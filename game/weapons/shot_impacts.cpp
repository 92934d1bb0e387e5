// What a shell's impact does to the world: the crater of a fully explosive
// shell flying on, else (only for the local copy that deals damage) the
// explosion damage of the object hit and its surroundings. The projectile
// decal is left by a process with a renderer only, never by the server.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_shell.h"
#include "landscape/explosion_world.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "textures/surface_info.h"
#include "textures/texture.h"

namespace shot_impacts_impl {
namespace {

// Squared, so a shell slower than 0.001 after the impact counts as stopped.
constexpr float kStoppedSpeedSquared = 0.000001f;
constexpr float kUnderWater = 0.05f;
constexpr float kWaterEffectsSize = 0.3f;

// Takes the shell's current speed as the speed of the strike, so it has to run before
// velocityAfter is written to the shell's state.
HitInfo HitOfShell(const ShotShell& shell, const Vector3& position, const Vector3& normal,
                   const Vector3& velocityAfter) {
  const AmmoType& ammo = shell.Ammo();
  HitInfo hit;
  hit.hit = ammo.hit;
  hit.indirectHit = ammo.indirectHit;
  hit.indirectHitRange = ammo.indirectHitRange;
  hit.explosive = ammo.explosive;
  hit.value = std::min(shell.GetDamage(), 1.0f);
  hit.ammo = Ref<ObjectType>(const_cast<AmmoType*>(&ammo));
  hit.position = position;
  hit.surfaceNormal = normal;
  hit.projectileVelocity = shell.CurrentState().Speed();
  hit.hitObjectVelocity = velocityAfter;
  return hit;
}

// Takes three random draws in a fixed order, for size, strength and turn; another order gives
// other craters from the same sequence. Without a Landscape the crater keeps the small general
// effect and is given no id.
void LeaveCrater(const ShotShell& shell, const Vector3& position, const Vector3& velocityAfter) {
  ShotDraws& draws = CurrentShotDraws();
  const float m = std::min(shell.CurrentState().Speed().SquaredSize() - velocityAfter.SquaredSize(), 0.01f);
  const float e = std::min((0.8f + 0.3f * draws.Uniform()) * m * 0.2f, 0.05f);
  const float lifetime = std::clamp(e * 60.0f * 5.0f, 10.0f, 30.0f);
  const float strength = std::min((0.7f + 0.3f * draws.Uniform()) * m * 10.0f, 1.0f);
  CraterRecord crater;
  crater.type = "#crater";
  Matrix3 turn;
  turn.SetRotationY(draws.Uniform() * 2.0f * std::numbers::pi_v<float>);
  Matrix3 scale;
  scale.SetScale(e * 0.5f, e * 0.5f, e * 0.5f);
  crater.orientation = turn * scale;
  crater.position = position;
  crater.effects = "ImpactEffectsSmall";
  crater.size = std::clamp(std::min(5.0f * e, 0.1f * lifetime), 0.02f, 0.2f);
  if (Landscape* const landscape = CurrentLandscape()) {
    const Texture* texture = nullptr;
    // The probe starts 0.5 above the impact, so that a surface level with the point still lies
    // below it.
    const float ground = landscape->RoadSurfaceY(position + Vector3(0.0f, 0.5f, 0.0f), nullptr, nullptr, &texture, 0,
                                                 nullptr, nullptr);
    const float water = landscape->WaterSurfaceY(position);
    // Needs more than 0.05 of water over the ground: with water at 10.0, ground at 9.9 gives the
    // water effects and ground at 9.97 those of its surface.
    if (ground < water - kUnderWater) {
      crater.effects = "ImpactEffectsWater";
      crater.size = kWaterEffectsSize;
    } else if (const SurfaceInfo* const surface = texture != nullptr ? texture->Surface() : nullptr) {
      crater.effects = shell.Ammo().FindHitEffect(RString(surface->impact.c_str())).CStr();
    }
    crater.id = landscape->NewObjectId();
  }
  crater.lifetime = lifetime;
  crater.scale = e * 0.5f;
  crater.alpha = strength;
  TheExplosionWorld().CreateCrater(crater);
}

}  // namespace
}  // namespace shot_impacts_impl

bool ShotShell::HitEffects(const CollisionResult* result, const Vector3& position, const Vector3& normal,
                           const Vector3& velocityAfter) {
  using namespace shot_impacts_impl;
  Object* const hitEntity = result != nullptr ? result->object : nullptr;
  const int32_t component = result != nullptr ? result->component : -1;
  const bool stopped = velocityAfter.SquaredSize() < kStoppedSpeedSquared;
  const float explosive = Ammo().explosive;
  // Stands before the test for the damaging copy, so remote copies leave the crater too. A fully
  // explosive shell that stopped goes on to the damage below.
  if (!stopped && explosive >= 1.0f) {
    LeaveCrater(*this, position, velocityAfter);
    return true;
  }
  if (!effective_ || !IsLocal()) return true;
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return true;
  const float before = CurrentState().Speed().Size();
  const float lost = before - velocityAfter.Size();
  const float typical = Ammo().typicalSpeedSquared > 0.0f ? std::sqrt(Ammo().typicalSpeedSquared) : 0.0f;
  // The speed lost as a share of the typical speed, at most 2. With no typical speed known, any
  // loss counts as the full 2.
  const float loss = typical > 0.0f ? std::min(lost / typical, 2.0f) : (lost > 0.0f ? 2.0f : 0.0f);
  // The part that is not explosive scales with the speed lost; the explosive part counts only on a
  // stop. With explosive 0.25 and a typical speed of 800, a shell stopped from 800 gives 0.75 * 1
  // + 0.25 = 1, and one flying on at 400 gives 0.75 * 0.5 = 0.375.
  const float factor = (1.0f - explosive) * loss + (stopped ? explosive : 0.0f);
  const float length = result != nullptr ? result->SegmentLength() : 0.0f;
  // The point is passed in the hit object's model space; a hit on no object passes zero.
  const Vector3 inModel =
      hitEntity != nullptr ? hitEntity->GetVisualState().GetInvTransform().TransformPoint(position) : Vector3();
  const HitInfo hit = HitOfShell(*this, position, normal, velocityAfter);
  landscape->ExplosionDamage(Parent(), -CurrentState().Orientation().Direction(), hitEntity, inModel, hit, hitEntity,
                             component, factor, stopped ? 0.1f : 0.3f, length);
  return true;
}
