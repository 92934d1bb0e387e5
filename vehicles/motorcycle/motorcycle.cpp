/*
 * Sets up a two-wheeler and answers for its damage, entry, thrust, sound, saving and placement.
 * The rider's wishes are fields of the vehicle, while the applied throttle and steering live in
 * the visual state that BikeState returns; Serialize carries both. The analogue steering
 * turnBySpeed acts as a heading still to be turned, at 1.6 radians per unit: TurretsUpdate reduces
 * it as the frame swings round, and SteeringIndicator shows what is left to the rider.
 */
#include "vehicles/motorcycle/motorcycle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/matrix3.h"
#include "entities/archive_defaults.h"
#include "entities/entity_world.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_landscape.h"
#include "vehicles/ground/car.h"
#include "vehicles/transport/transport_visual_state.h"

namespace motorcycle {
namespace {

// Archives of this range hold no drive state of a two-wheeler.
constexpr int32_t kReducedArchiveBits = 0x10000;
// A rider who just got on is not thrown off a fallen bike before this.
constexpr float kNoEjectSeconds = 5.0f;
constexpr float kLeanTurn = 1.6f;

// Masks off the low 16 bits, so versions 0x10000 to 0x1FFFF match and 0x20000 does not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// The finite test is needed because std::clamp hands a NaN back unchanged. An infinity becomes 0
// too, not the bound.
float Limited(float value, float bound) { return std::isfinite(value) ? std::clamp(value, -bound, bound) : 0.0f; }

}  // namespace
}  // namespace motorcycle

Motorcycle::Motorcycle(MotorcycleType* type, bool flag)
    : TankOrCar(type, flag), lastWheelInputTime(Time::kMin), noEjectUntil(Time(0)) {
  AttachToNativeClass("Motorcycle");
  SetSimulationPrecisions(kPeriod, kPeriod);
  SetSecondaryPrecisions(kPeriod);
  LandState().rpm = 0.0f;
  rpmWanted = 0.0f;
  // Without a type there is no config to read, and the gear box and tracks stay as constructed.
  if (type == nullptr) return;
  if (const ParamEntryPtr& entry = type->GetConfigClass(); entry) {
    gearBox.Load(entry->FindEntry("gearBox"), type->Values().maxSpeed);
    if (LODShape* const model = GetShape()) tracks.Init(*model, *entry);
  }
}

Motorcycle::~Motorcycle() = default;

const MotorcycleType& Motorcycle::Type() const { return static_cast<const MotorcycleType&>(TankOrCar::Type()); }

// The cast is unchecked: the land state has to be a MotorcycleVisualState. The reference is
// writable even when taken from a const method.
MotorcycleVisualState& Motorcycle::BikeState() const { return static_cast<MotorcycleVisualState&>(LandState()); }

// A negative index marks a hit point the type lacks. Its damage of 0 means that a missing part
// cannot stop CanMove.
float Motorcycle::HitDamage(int32_t hitPoint) const { return hitPoint >= 0 ? GetHitPointDamage(hitPoint) : 0.0f; }

bool Motorcycle::CanMove() const {
  const MotorcycleType& type = Type();
  // One broken wheel is enough: front 0.9 and rear 0 give a maximum of 0.9, which is not below
  // kBroken, so the bike cannot move.
  return std::max(HitDamage(type.hitFWheel), HitDamage(type.hitBWheel)) < kBroken &&
         HitDamage(type.hitEngine) < kBroken;
}

bool Motorcycle::CanBeEntered() const { return CanMove() && TankOrCar::CanBeEntered(); }

bool Motorcycle::GetInDriver(Person& person, bool notify, bool instant) {
  // Set before the base handles the entry, so the grace period already holds while the rider is
  // being seated.
  noEjectUntil = CurrentEntityWorld().GetGameTime().AddSeconds(motorcycle::kNoEjectSeconds);
  return TankOrCar::GetInDriver(person, notify, instant);
}

bool Motorcycle::GetInCargo(Person& person, int32_t seat, bool notify, bool instant) {
  noEjectUntil = CurrentEntityWorld().GetGameTime().AddSeconds(motorcycle::kNoEjectSeconds);
  return TankOrCar::GetInCargo(person, seat, notify, instant);
}

void Motorcycle::TurretsUpdate(const Matrix4& oldTransform, const Matrix4& newTransform) {
  MotorcycleVisualState& state = BikeState();
  const float lean = state.turnBySpeed;
  // Steering this close to 0 is left alone, as there is next to no heading left to compare.
  if (std::fabs(lean) > 0.01f) {
    Matrix3 turn;
    turn.SetRotationY(-motorcycle::kLeanTurn * lean);
    const Vector3 ahead = turn * Vector3(0.0f, 0.0f, 1.0f);
    // The old frame's heading seen from the new one.
    const Vector3 seen = newTransform.orientation.Transform(oldTransform.orientation * ahead);
    const float angle = std::atan2(seen.x, seen.z);
    // Takes the remaining angle only when it is smaller than the stored one, so a frame turning
    // the other way cannot increase the steering. For example, 0.5 stands for 0.8 rad; after the
    // bike has swung 0.3 rad that way, 0.5 rad remain and 0.3125 is stored.
    if (std::isfinite(angle) && std::fabs(angle / motorcycle::kLeanTurn) < std::fabs(lean)) {
      state.turnBySpeed = angle / motorcycle::kLeanTurn;
    }
  }
  TankOrCar::TurretsUpdate(oldTransform, newTransform);
}

void Motorcycle::SetPlateText(const RString& text) { plateNumber = Car::PlateText(text.CStr()); }

float Motorcycle::GetThrust() const { return std::fabs(BikeState().thrust); }

float Motorcycle::GetThrustWanted() const { return std::fabs(thrustWanted); }

float Motorcycle::GetDrivingWheelInstrument(const TransportVisualState& state) const {
  const auto& bike = static_cast<const MotorcycleVisualState&>(state);
  // The sum is clamped before the division, so the result stays within a thirtieth either way.
  return std::clamp(bike.turn + bike.turnBySpeed, -1.0f, 1.0f) / 30.0f;
}

float Motorcycle::GetDriverAnimSpeed() const {
  return Type().isBicycle ? std::max(BikeState().thrust, 0.0f) : 1.0f;
}

float Motorcycle::EngineValue() const {
  const float thrust = BikeState().thrust;
  // At thrust -0.5 a motorbike gives (0.5 + 1) * 0.5 = 0.75, while a bicycle gives 0, since only
  // forward thrust counts as pedalling.
  return Type().isBicycle ? std::max(thrust, 0.0f) : (std::fabs(thrust) + 1.0f) * 0.5f;
}

float Motorcycle::GetRpmSoundValue(float& value) const {
  value = (GetRandomizer() * 0.05f + 0.95f) * BikeState().rpm * 1.2f;
  return EngineValue();
}

float Motorcycle::GetDamageForDisplay(int32_t kind) const {
  const MotorcycleType& type = Type();
  switch (kind) {
    case 0: return HitDamage(type.hitBody);
    case 1: return HitDamage(type.hitEngine);
    case 2: return HitDamage(type.hitFuel);
    case 3: return std::max(HitDamage(type.hitFWheel), HitDamage(type.hitBWheel));
    default: return 0.0f;
  }
}

LSError Motorcycle::Serialize(ParamArchive& archive) {
  if (const LSError error = TankOrCar::Serialize(archive); error != LSOK) return error;
  // Leaves before the drive fields are touched, so they keep the values they had.
  if (motorcycle::ReducedArchive(archive)) return LSOK;
  MotorcycleVisualState& state = BikeState();
  for (const auto& [name, value] : {std::pair<const char*, float*>{"thrustWanted", &thrustWanted},
                                    {"thrust", &state.thrust},
                                    {"turnWanted", &turnWanted},
                                    {"turn", &state.turn},
                                    {"turnBySpeed", &state.turnBySpeed},
                                    {"turnSpeedWanted", &turnSpeedWanted}}) {
    if (const LSError error = SerializeWithDefault(archive, name, *value, 0.0f); error != LSOK) return error;
  }
  // A stored value out of its range or no number is taken as none.
  for (float* control : {&thrustWanted, &state.thrust, &turnWanted, &state.turnBySpeed}) {
    *control = motorcycle::Limited(*control, 1.0f);
  }
  // The applied steering may lean beyond the rider's lock; it is bound by
  // the step's own clamp.
  state.turn = motorcycle::Limited(state.turn, 30.0f);
  turnSpeedWanted = motorcycle::Limited(turnSpeedWanted, 1.0f);
  return LSOK;
}

Vector3 Motorcycle::SteeringIndicator(const Person& person, float& size) const {
  // Set ahead of the rider test, so the caller gets a size even when the vector is zero.
  size = driverViewElevation;
  if (&person != Driver()) return Vector3(0.0f, 0.0f, 0.0f);
  const MotorcycleVisualState& state = BikeState();
  // The same 1.6 radians per unit as kLeanTurn, which TurretsUpdate uses; the two have to stay
  // equal for the indicator to match the turn.
  const float angle = -1.6f * std::clamp(state.turnBySpeed, -1.0f, 1.0f);
  const Vector3 turned(std::sin(angle), 0.0f, std::cos(angle));
  const float sinceWheel = CurrentEntityWorld().GetGameTime().Diff(lastWheelInputTime);
  // Full length until about 6.7 s after the last wheel input, then a fall to 0 at 10 s: at 8 s it
  // is 2 * 0.3 = 0.6.
  const float fading = std::clamp((10.0f - sinceWheel) * 0.3f, 0.0f, 1.0f);
  // Reaches its 0.5 limit once the sideways part is 0.005, so even a slight remaining turn keeps
  // the indicator visible.
  const float sideways = std::clamp(std::fabs(turned.x) * 100.0f, 0.0f, 0.5f);
  return state.Orientation() * (turned * std::max(fading, sideways));
}

void Motorcycle::PlaceOnSurface(Matrix4& transform, bool ignoreWater) const {
  TankOrCar::PlaceOnSurface(transform, ignoreWater);
  // A frame that is not finite would give the landscape lookup and the normalisations below
  // meaningless input.
  if (!transform.IsFinite()) return;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const float surface =
      CurrentObjectLandscape().SurfaceYWithSlope(transform.position.x, transform.position.z, &slopeX, &slopeZ, nullptr);
  const Vector3 normal = Vector3(-slopeX, 1.0f, -slopeZ).Normalized();
  const Vector3 direction = transform.orientation.Direction();
  // The slope's normal in the level frame of the bike's heading, its
  // sideways lean dropped: the bike pitches with the ground only.
  Matrix3 level;
  level.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), direction);
  Vector3 pitched = level.Transform(normal);
  pitched.x = 0.0f;
  // With the sideways part gone, a bike riding along z across a slope of 0.5 in x has the up
  // vector (0, 1, 0) and stands upright; a slope along z stays and pitches it.
  transform.orientation.SetUpAndDirection((level * pitched).Normalized(), direction);
  const LODShape* const model = GetShape();
  // Prefers the land contact level and falls back on the geometry level; -1 stands for no model.
  const int32_t contact = model == nullptr ? -1
                          : model->landContactLevel >= 0 ? static_cast<int32_t>(model->landContactLevel)
                                                         : static_cast<int32_t>(model->geometryLevel);
  const Shape* const ground = contact >= 0 ? model->LevelShape(contact) : nullptr;
  if (ground == nullptr) {
    LstF("No geometry");
  } else {
    // Lifts the origin by the depth of the shape below it: with the surface at 10 and a box
    // minimum of -0.4 the origin goes to 10.4.
    transform.position.y = surface - ground->BoxMinimum().y;
  }
  // Has to follow the height assignment above, which would overwrite the vertical part of this
  // shift.
  transform.position -= transform.orientation.Up() * Type().dampers.RestPosition();
}
