/*
 * Builds a tank from its type and answers for its condition: who may enter or fire, how it rests
 * on the ground, what its tracks push aside and how damaged its parts are. The answers draw on the
 * type's hit points and on the model's ground contact or geometry level, and several overrides
 * check the tank's own state before handing on to TankOrCar. TankWithAI adds flags set at the
 * start of each step and the archiving of the drive state around Tank's own Simulate and
 * Serialize.
 */
#include "vehicles/ground/tank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/archive_defaults.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "entities/weapons_state.h"
#include "models/animation_context.h"
#include "models/animation_sections.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace tank {
namespace {

constexpr float kStartRpm = 0.1f;
constexpr float kSecondaryPeriod = 0.2f;
constexpr float kBrokenDamage = 0.9f;
// How far above the ground a placed tank's tracks rest, on level ground.
constexpr float kRestClearance = 0.075f;
// How much wider than a level its drawn bounds are: the turret and gun
// swing out sideways far beyond the hull.
constexpr float kBoundsWidthScale = 3.0f;
constexpr float kBoundsDepthScale = 1.2f;
constexpr float kBoundsRadiusScale = 2.5f;
// How far beyond its ground radius walkers keep from a tank.
constexpr float kAvoidanceMargin = 2.0f;
// How far from a track's line its push reaches (beyond the unit's
// radius), where it is full, and how fast it moves a unit at most.
constexpr float kTrackReach = 0.5f;
// The push is full up to 0.125 from the unit's edge and fades to nothing at 0.5.
constexpr float kTrackFullPush = 0.25f * kTrackReach;
constexpr float kTrackPushSpeed = 5.0f;
// Archives of this range hold no tank drive state.
constexpr int32_t kReducedArchiveBits = 0x10000;

// Compares the version without its low 16 bits, so 0x10000 to 0x1FFFF match.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

}  // namespace
}  // namespace tank

Tank::Tank(TankType* type, bool flag)
    : TankOrCar(type, flag), lastObjectContact(Time::kMin), lastTurnInput(Time::kMin) {
  AttachToNativeClass("Tank");
  // Varies the engine sound a little between tanks: a random value of 0.5 gives 0.975.
  engineSoundFactor = 1.0f - 0.05f * RandomFloat();
  LandState().rpm = tank::kStartRpm;
  rpmWanted = tank::kStartRpm;
  SetSimulationPrecisions(kContactPeriod, kContactPeriod);
  SetSecondaryPrecisions(tank::kSecondaryPeriod);
  // A tank without a type ends here, since everything below reads the type's configuration.
  if (type == nullptr) return;
  const ParamEntryPtr& entry = type->GetConfigClass();
  if (entry) {
    const ParamEntryPtr gears = entry->FindEntry("gearBox");
    // A class without "gearBox" still gets a working box, as Load puts in its three-entry table.
    // The top speed serves as the scale of the ratios.
    gearBox.Load(gears, type->Values().maxSpeed);
    if (LODShape* const model = GetShape()) trackMarks.Init(*model, *entry);
  }
}

Tank::~Tank() = default;

// The cast holds because the constructor accepts nothing but a TankType.
const TankType& Tank::Type() const { return static_cast<const TankType&>(TankOrCar::Type()); }

// A broken hull bars entry in every case; a broken track or engine does so unless crews are
// allowed in an immobile tank. CanBeEnteredAtAll leaves the mobility test out.
bool Tank::CanBeEntered() const {
  const TankType& type = Type();
  if (IsHitPointBroken(type.hitHull)) return false;
  if (!allowCrewInImmobile &&
      (IsHitPointBroken(type.hitLTrack) || IsHitPointBroken(type.hitRTrack) || IsHitPointBroken(type.hitEngine))) {
    return false;
  }
  return TankOrCar::CanBeEntered();
}

// Either of two cases is enough. The driver counts as out until 99 percent hidden, which matters
// without a turret type or with one that locks for him. The gunner must be at most 10 percent
// hidden and not allowed to fire while out.
bool Tank::IsFreeViewOfVehicle(const TurretContextEx& context) const {
  if (Type().hasDriver && TransportState().driverHidden < 0.99f &&
      (context.turretType == nullptr || context.turretType->lockWhenDriverOut)) {
    return true;
  }
  return context.turret != nullptr && context.turretType != nullptr && context.gunner != nullptr &&
         context.turretState != nullptr && !context.turretType->OutGunnerMayFire(context.gunner) &&
         context.turretState->crewHidden <= 0.1f;
}

bool Tank::MayContextFire(const TurretContextEx& context) {
  if (const TurretType* const turret = context.turretType) {
    // A turret without such a hit point has nothing of it to break.
    const auto broken = [this](int32_t hitPoint) { return hitPoint >= 0 && IsHitPointBroken(hitPoint); };
    if (broken(turret->hitGun) || broken(turret->hitTurret)) return false;
  }
  return TankOrCar::MayContextFire(context);
}

// The land vehicle's placement comes first; this then corrects the height alone, so that the
// lowest point under the centre of mass rests just above the surface.
void Tank::PlaceOnSurface(Matrix4& transform, bool ignoreWater) const {
  TankOrCar::PlaceOnSurface(transform, ignoreWater);
  if (!transform.IsFinite()) return;
  const LODShape* const model = GetShape();
  const int32_t contact = model == nullptr ? -1
                          : model->landContactLevel >= 0 ? static_cast<int32_t>(model->landContactLevel)
                                                         : static_cast<int32_t>(model->geometryLevel);
  const Shape* const ground = contact >= 0 ? model->LevelShape(contact) : nullptr;
  Vector3 lowest(0.0f, 0.0f, 0.0f);
  // Without a usable level the model's origin stands for the lowest point, and the placement still
  // goes on.
  if (ground == nullptr) {
    ErrF("Error: Neither Geometry nor LandContact level is present in model %s",
         model != nullptr ? model->name.CStr() : "");
  } else {
    lowest = Vector3(model->centerOfMass.x, ground->BoxMinimum().y, model->centerOfMass.z);
  }
  const Vector3 bottom = transform.TransformPoint(lowest);
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const float surface = CurrentObjectLandscape().SurfaceYWithSlope(bottom.x, bottom.z, &slopeX, &slopeZ, nullptr);
  // The vertical part of the surface normal: 1 on level ground, 0.5 on a slope of 60 degrees.
  const float up = Vector3(-slopeX, 1.0f, -slopeZ).Normalized().y;
  // A surface height that is no finite number leaves the height from the base placement.
  if (!std::isfinite(surface) || !(up > 0.0f)) return;
  // Dividing by `up` keeps the clearance measured square to the slope: at 60 degrees 0.075 becomes
  // a vertical 0.15.
  transform.position.y += surface + tank::kRestClearance / up - bottom.y;
}

void Tank::Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const LODShape* const model = GetShape();
  const Shape* const shape = model != nullptr ? model->LevelShape(level) : nullptr;
  if (shape != nullptr) {
    // The server keeps no drawing frame count: the fire time alone says
    // whether the flash still shows.
    const AnimationAnimatedTexture& flash = Type().ModelSections().fireAnim;
    if (Weapons().IsFiringRecently(std::numeric_limits<int32_t>::max())) {
      flash.ShowLevel(context, *model, level);
      flash.SelectTextureLevel(context, *model, level, Weapons().mGunFirePhase);
    } else {
      flash.HideLevel(context, *model, level);
    }
  }
  TankOrCar::Animate(context, level, shadowPass, parent);
  if (shape == nullptr) return;
  // Read after the land vehicle's Animate so that bounds it has put into the context are the ones
  // widened; otherwise the level's own are used.
  const bool animated = context.boundsSet;
  const Vector3 centre = animated ? context.center : shape->SphereCenter();
  const Vector3 low = animated ? context.boxMinimum : shape->BoxMinimum();
  const Vector3 high = animated ? context.boxMaximum : shape->BoxMaximum();
  const float radius = animated ? context.radius : shape->SphereRadius();
  // Stretches a corner away from the centre: an offset of (2, 1, 3) becomes (6, 1.2, 3.6).
  const auto widened = [&centre](const Vector3& corner) {
    const Vector3 offset = corner - centre;
    return centre + Vector3(offset.x * tank::kBoundsWidthScale, offset.y * tank::kBoundsDepthScale,
                            offset.z * tank::kBoundsDepthScale);
  };
  context.SetBounds(widened(low), widened(high), centre, radius * tank::kBoundsRadiusScale);
}

// Half the diagonal of the geometry box seen from above: 3 wide and 4 long gives 2.5. Without a
// geometry level it takes level 0, without that shape the bounding sphere, and without a model 0.
float Tank::GroundRadius() const {
  const LODShape* const model = GetShape();
  if (model == nullptr) return 0.0f;
  const int32_t level = model->geometryLevel >= 0 ? model->geometryLevel : 0;
  const Shape* const shape = level < model->LevelCount() ? model->LevelShape(level) : nullptr;
  if (shape == nullptr) return model->boundingSphere;
  const Vector3 size = shape->BoxMaximum() - shape->BoxMinimum();
  return 0.5f * std::sqrt(size.x * size.x + size.z * size.z);
}

// Distance is measured on the ground plane, ignoring height. The negated test also refuses a NaN
// position, and a refusal leaves both outputs untouched.
bool Tank::GetAvoidanceCircle(const Vector3& point, float distance, Vector3& centre, float& radius) const {
  const EntityVisualState& state = CurrentState();
  const Vector3 position = state.Position();
  const float dx = point.x - position.x;
  const float dz = point.z - position.z;
  if (!(dx * dx + dz * dz <= distance * distance)) return false;
  centre = position;
  radius = GroundRadius() * state.Scale() + tank::kAvoidanceMargin;
  return true;
}

// Finds the nearer track line in the tank's own space, then turns the direction away from it into
// a world velocity that weakens with distance. On false, `push` is not written.
bool Tank::GetTrackPush(const Vector3& point, float radius, Vector3& push) const {
  if (!IsOnLand() || !point.IsFinite() || !std::isfinite(radius)) return false;
  const LODShape* const model = GetShape();
  const int32_t level = model == nullptr ? -1
                        : model->landContactLevel >= 0 ? static_cast<int32_t>(model->landContactLevel)
                                                       : static_cast<int32_t>(model->geometryLevel);
  const Shape* const ground = level >= 0 ? model->LevelShape(level) : nullptr;
  if (ground == nullptr) return false;
  // Each track's line runs along the tank under the middle of its mark,
  // as long as the tank's ground contact.
  const float back = ground->BoxMinimum().z;
  const float front = ground->BoxMaximum().z;
  Matrix4 inverse;
  // In the tank's space the track lines run straight along z, so the nearest point needs no more
  // than a clamp.
  inverse.SetInvertScaled(CurrentState().Transform());
  const Vector3 local = inverse.TransformPoint(point);
  bool found = false;
  float nearest = 0.0f;
  Vector3 away(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 2; ++i) {
    const TrackDraw& track = trackMarks.Draw(i);
    if (!track.Initialized()) continue;
    const float lineX = 0.5f * (track.RightPoint().x + track.LeftPoint().x);
    // Between the ends of the track the z part is 0 and the push goes sideways; past an end it
    // also points forwards or backwards.
    const Vector3 offset(local.x - lineX, 0.0f, local.z - std::clamp(local.z, back, front));
    const float distance = offset.Size();
    // At equal distance the first track found keeps its place.
    if (found && distance >= nearest) continue;
    found = true;
    nearest = distance;
    // Straight on the line: off it sideways, out from under the tank.
    away = distance > 1e-4f ? offset * (1.0f / distance) : Vector3(lineX < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
  }
  if (!found || !(nearest <= tank::kTrackReach + radius)) return false;
  // A unit overlapping the line has clearance 0 and gets the full push. With a radius of 0.3 at
  // distance 0.6 the clearance is 0.3, the weight (0.5 - 0.3) / 0.375 = 0.53 and the speed about
  // 2.7.
  const float clearance = std::max(nearest - radius, 0.0f);
  const float fading = (tank::kTrackReach - clearance) / (tank::kTrackReach - tank::kTrackFullPush);
  const float weight = std::clamp(fading, 0.0f, 1.0f);
  const Vector3 worldAway = CurrentState().Transform().orientation * away;
  const float length = worldAway.Size();
  // Dividing by the length takes out any scale in the orientation, so the speed stays at 5 or
  // below.
  push = length > 0.0f ? worldAway * (tank::kTrackPushSpeed * weight / length) : Vector3(0.0f, 0.0f, 0.0f);
  return true;
}

bool Tank::CanBeEnteredAtAll() const {
  if (IsHitPointBroken(Type().hitHull)) return false;
  return TankOrCar::CanBeEnteredAtAll();
}

bool Tank::HasCountermeasures(CrewPositionKind kind) const {
  if (kind == CrewPositionKind::Gunner) return Type().gunnerHasFlares;
  return TankOrCar::HasCountermeasures(kind);
}

// Magnitudes are averaged so that turning on the spot, with 1 on one track and -1 on the other,
// counts as 1 and not as 0.
float Tank::GetThrust() const { return (std::fabs(thrustL) + std::fabs(thrustR)) * 0.5f; }

float Tank::GetThrustWanted() const { return (std::fabs(thrustLWanted) + std::fabs(thrustRWanted)) * 0.5f; }

float Tank::GetHitPointDamageByKind(int32_t kind) const {
  const TankType& type = Type();
  // A negative index means the type has no such hit point, which reads as undamaged.
  const auto damage = [this](int32_t hitPoint) { return hitPoint >= 0 ? GetHitPointDamage(hitPoint) : 0.0f; };
  switch (kind) {
    case 0: return damage(type.hitHull);
    case 1: return damage(type.hitEngine);
    case 2: return damage(type.hitLTrack);
    case 3: return damage(type.hitRTrack);
    case 4:
    case 5: {
      // Kinds 4 and 5 read the gun and turret of the first turret, so the count is checked before
      // it is fetched.
      if (TurretCount() == 0) return 0.0f;
      const TurretType& turret = GetTurret(0).Type();
      return damage(kind == 4 ? turret.hitGun : turret.hitTurret);
    }
    default: return 0.0f;
  }
}

RString Tank::DiagnosticsText() const {
  const Matrix3& orientation = LandState().Orientation();
  const Vector3 forward = orientation.Direction();
  const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  // Percent of climb along the tank's nose: 45 degrees upwards is 100. A nose pointing straight up
  // or down gives 0 instead of a division by zero.
  const float slope = horizontal > 0.0f ? forward.y / horizontal * 100.0f : 0.0f;
  char text[96];
  std::snprintf(text, sizeof(text), "  Slope %.0f %%, %s %.2f,%.2f", static_cast<double>(slope),
                pilotBrake ? "B " : "E ", static_cast<double>(thrustLWanted), static_cast<double>(thrustRWanted));
  return RString(text);
}

void Tank::ResetInput() {
  turnSpeedWanted = 0.0f;
  // The same value as at construction.
  lastTurnInput = Time(Time::kMin);
}

void TankWithAI::Simulate(float deltaT, int32_t importance) {
  const ProfilerScope scope("simTn", "TankWithAI::Simulate");
  // True once the tank leans more than about 73 degrees from upright. Both flags are set before
  // Tank::Simulate, so they describe the state at the start of the step.
  tippedOver = LandState().Orientation().Up().y < 0.3f;
  destroyedFlag = IsDead() || GetDamage() >= 1.0f;
  Tank::Simulate(deltaT, importance);
}

// Tank's part goes first, and the first error ends the whole call. The checks at the end run
// whichever way the archive goes, so they bound the live values when saving too.
LSError TankWithAI::Serialize(ParamArchive& archive) {
  if (const LSError error = Tank::Serialize(archive); error != LSOK) return error;
  // Leaving here keeps the drive values as they are, because these archives carry none.
  if (tank::ReducedArchive(archive)) return LSOK;
  for (const auto& [name, value] : {std::pair<const char*, float*>{"invFireDustTimeTotal", &invFireDustTimeTotal},
                                    {"fireDustTimeLeft", &fireDustTimeLeft}}) {
    if (const LSError error = archive.SerializeFloat(name, *value, 1); error != LSOK) return error;
  }
  for (const auto& [name, value] : {std::pair<const char*, float*>{"thrustLWanted", &thrustLWanted},
                                    {"thrustRWanted", &thrustRWanted},
                                    {"thrustL", &thrustL},
                                    {"thrustR", &thrustR},
                                    {"turnSpeedWanted", &turnSpeedWanted}}) {
    // Each of these five has the default 0.
    if (const LSError error = SerializeWithDefault(archive, name, *value, 0.0f); error != LSOK) return error;
  }
  // A stored value out of its range or no number is taken as none.
  for (float* thrust : {&thrustLWanted, &thrustRWanted, &thrustL, &thrustR}) {
    *thrust = std::isfinite(*thrust) ? std::clamp(*thrust, -1.0f, 1.0f) : 0.0f;
  }
  constexpr float kHalfPi = 1.5707964f;
  // The wanted turn is held within a quarter turn to either side; a value that is no finite number
  // becomes 0.
  turnSpeedWanted = std::isfinite(turnSpeedWanted) ? std::clamp(turnSpeedWanted, -kHalfPi, kHalfPi) : 0.0f;
  if (!std::isfinite(fireDustTimeLeft) || fireDustTimeLeft < 0.0f) fireDustTimeLeft = 0.0f;
  // An unusable inverse time falls back to 1, while the time left above falls back to 0.
  if (!std::isfinite(invFireDustTimeTotal) || invFireDustTimeTotal < 0.0f) invFireDustTimeTotal = 1.0f;
  return LSOK;
}
