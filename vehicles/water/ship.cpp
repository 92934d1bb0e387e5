/*
 * Covers what a boat does outside its force step: loading its engine effects, archiving, and
 * answering for sounds, instruments, get-in points and the steering indicator. The wanted thrusts
 * and turn live in the boat itself, while the thrusts the engines really give live in its visual
 * state, and the answers read from one or the other. ShipWithAI wraps the step and the archive: it
 * refreshes its two flags before the boat's step and stores its stop order after the boat's own
 * entries.
 */
#include "vehicles/water/ship.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/random/random_generator.h"
#include "core/strings/enum_name_table.h"
#include "entities/archive_defaults.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/vehicle_config_reads.h"

namespace ship {
namespace {

constexpr int32_t kEngineEffects = 3;
constexpr int32_t kReducedArchiveBits = 0x10000;
constexpr float kKmhToMs = 0.2777778f;

// Looks only at the version bits above the lower sixteen: 0x10005 counts as reduced, 0x20005 does
// not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// The effect set of the root class the name gives; none for a name that
// names no class.
std::unique_ptr<EntityEffectsLink> LoadEffects(const ParamEntryPtr& typeClass, const RString& name) {
  if (!typeClass || name.IsEmpty()) return nullptr;
  const ParamEntryPtr effects = ConfigRoot(typeClass)->FindEntry(name.CStr());
  if (!effects || !effects->IsClass()) return nullptr;
  return CurrentEntityEffectsFactory().Create(effects, kEngineEffects);
}

// Averages magnitudes, so engines working against each other do not cancel: 1 and -0.5 give 0.75.
float MeanThrust(const ShipVisualState& state) { return (std::fabs(state.thrustL) + std::fabs(state.thrustR)) / 2.0f; }

// A stored value that is no number is taken as the default.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

const EnumName kStopStateNames[] = {
    {ShipWithAI::kStopNone, RString("NONE")},     {ShipWithAI::kStopFindPath, RString("FIND PATH")},
    {ShipWithAI::kStopMove, RString("MOVE")},     {ShipWithAI::kStopStop, RString("STOP")},
    {-1, RString()},
};

}  // namespace
}  // namespace ship

const EnumName* ShipStopStateNames() { return ship::kStopStateNames; }

Ship::Ship(ShipType* type, bool flag)
    : TankOrCar(type, flag), lastWheelInputTime(Time::kMin + 1) {
  AttachToNativeClass("Ship");
  // A draw of 0.5 gives a factor of 0.975, which scales the engine sound value so that boats of
  // one type differ slightly.
  engineSoundFactor = 1.0f - 0.05f * GlobalRandomGenerator().RandomFloat();
  // Without a type there is no configuration to read, and both effect links stay null.
  if (type == nullptr) return;
  const ParamEntryPtr& cls = type->GetConfigClass();
  leftEngineEffects_ = ship::LoadEffects(cls, type->leftEngineEffect);
  rightEngineEffects_ = ship::LoadEffects(cls, type->rightEngineEffect);
}

Ship::~Ship() {
  leftEngineEffects_.reset();
  rightEngineEffects_.reset();
}

const ShipType& Ship::Type() const { return static_cast<const ShipType&>(TankOrCar::Type()); }

ShipVisualState& Ship::ShipState() const { return static_cast<ShipVisualState&>(TransportState()); }

bool Ship::IsLightBoat() const { return static_cast<double>(GetMass()) < ShipType::kLightBoatMass; }

LSError Ship::Serialize(ParamArchive& archive) {
  using namespace ship;
  // Calls Transport directly, so anything TankOrCar itself would archive is passed over; the
  // inherited pilotBrake is archived below instead.
  if (const LSError error = Transport::Serialize(archive); error != LSOK) return error;
  if (ReducedArchive(archive)) return LSOK;
  if (const LSError error = SerializeWithDefault(archive, "pilotBrake", pilotBrake, false); error != LSOK) return error;
  ShipVisualState& state = ShipState();
  // The pairs point at the live members, so one loop both saves and loads them. The names are
  // archive keys, and a changed name no longer finds its value in older archives.
  for (const auto& [name, value] : {std::pair<const char*, float*>{"thrustL", &state.thrustL},
                                    {"thrustLWanted", &thrustLWanted},
                                    {"thrustR", &state.thrustR},
                                    {"thrustRWanted", &thrustRWanted},
                                    {"sink", &sink},
                                    {"turnSpeedWanted", &turnSpeedWanted}}) {
    if (const LSError error = SerializeWithDefault(archive, name, *value, 0.0f); error != LSOK) return error;
  }
  // Runs on loading only, so saving leaves the running values alone. FiniteOr has to come before
  // the clamp, because a NaN fails both of the clamp's comparisons and would pass through; an
  // infinite value becomes 0 too, not the nearest limit.
  if (archive.IsLoading()) {
    // A stored value outside what the step keeps is cut to it.
    state.thrustL = std::clamp(FiniteOr(state.thrustL, 0.0f), -1.0f, 1.0f);
    state.thrustR = std::clamp(FiniteOr(state.thrustR, 0.0f), -1.0f, 1.0f);
    thrustLWanted = std::clamp(FiniteOr(thrustLWanted, 0.0f), -1.0f, 1.0f);
    thrustRWanted = std::clamp(FiniteOr(thrustRWanted, 0.0f), -1.0f, 1.0f);
    turnSpeedWanted = std::clamp(FiniteOr(turnSpeedWanted, 0.0f), -1.0f, 1.0f);
    sink = std::clamp(FiniteOr(sink, 0.0f), 0.0f, kMaxSink);
  }
  return LSOK;
}

float Ship::GetRpmSoundValue(float& value) const {
  if (engineOff) {
    value = 1.0f;
    return 0.0f;
  }
  const double x = ship::MeanThrust(ShipState());
  // With a factor of 1, mean thrust 0 gives a value of 0.6 and a result of 0.5; mean thrust 1
  // gives 1.44 and 1.
  value = static_cast<float>((x * 0.7 + 0.5) * (static_cast<double>(engineSoundFactor) * 1.2));
  return static_cast<float>((std::fabs(x) + 1.0) / 2.0);
}

float Ship::GetSpeedSoundValue(float& value) const {
  const float maxSpeed = Type().Values().maxSpeed;
  // The configured top speed is in km/h and the boat's speed in m/s. The share is not capped: half
  // the top speed gives a value of 1 and a result of 0.55, one and a half times gives 1.6 and
  // 1.45. A top speed of zero counts as standing still, which avoids the division.
  const float c = maxSpeed > 0.0f ? ShipState().Speed().Size() / (maxSpeed * ship::kKmhToMs) : 0.0f;
  value = 0.7f * (1.0f - c) + 1.3f * c;
  return 0.1f * (1.0f - c) + c;
}

float Ship::GetThrust() const { return ship::MeanThrust(ShipState()); }

float Ship::GetThrustWanted() const { return (std::fabs(thrustLWanted) + std::fabs(thrustRWanted)) / 2.0f; }

float Ship::GetRpmInstrument(const TransportVisualState& state) const {
  return ship::MeanThrust(static_cast<const ShipVisualState&>(state));
}

float Ship::GetDrivingWheelInstrument(const TransportVisualState& state) const {
  const auto& ship = static_cast<const ShipVisualState&>(state);
  // Positive when the right engine gives more; right 1 and left -1 show 1, right 1 and left 0.5
  // show 0.25.
  return (ship.thrustR - ship.thrustL) / 2.0f;
}

float Ship::DamageForDisplay(int32_t kind) const {
  // A negative index means the type has no engine hit point, so it must not reach the lookup.
  if (kind != 1 || Type().hitEngine < 0) return 0.0f;
  return GetHitPointDamage(Type().hitEngine);
}

void Ship::Reset() {
  TankOrCar::Reset();
  sink = 0.0f;
}

float Ship::GetSteeringPrecision() const { return EntityAI::GetSteeringPrecision(); }
float Ship::GetSteerAheadSimulation() const { return EntityAI::GetSteerAheadSimulation(); }
float Ship::GetSteerAheadPlanning() const { return EntityAI::GetSteerAheadPlanning(); }

float Ship::AIDistance() const { return std::max(2.0f * Type().GeometryRadius(), 20.0f); }

GetInTransform Ship::NearestGetInPoint(const AutoArray<GetInPoint>& points, const Vector3& place) const {
  const AutoArray<GetInPoint>& candidates = points.Size() > 0 ? points : Type().driverGetInPoints;
  const Matrix4 placed = CurrentState().Transform();
  const Landscape* const landscape = CurrentLandscape();
  // The base's choice by `place` survives only if there are no candidates at all; otherwise the
  // loop replaces it with its first point.
  GetInTransform best = Transport::NearestGetInPoint(candidates, place);
  float bestHeight = 0.0f;
  bool found = false;
  for (const GetInPoint& point : candidates) {
    const GetInTransform local = GetInPointModelTransform(point);
    GetInTransform world;
    world.position = placed.TransformPoint(local.position);
    world.direction = placed.orientation * local.direction;
    const float height = landscape != nullptr ? landscape->SurfaceY(world.position.x, world.position.z) : 0.0f;
    // `found` lets the first point win even where the ground lies below zero, as it does under the
    // sea. The strict comparison keeps the earlier of equal points: heights -3, 1.2 and 1.2 pick
    // the second. Without a landscape every height is 0 and the first point stays.
    if (!found || height > bestHeight) {
      best = world;
      bestHeight = height;
      found = true;
    }
  }
  if (landscape != nullptr) {
    best.position.y = landscape->SurfaceYAboveWater(best.position.x, best.position.z, nullptr, nullptr, nullptr);
  }
  return best;
}

Vector3 Ship::SteeringIndicator(const Person& person) const {
  if (&person != Driver()) return Vector3(0.0f, 0.0f, 0.0f);
  Matrix3 turn;
  turn.SetRotationY(-turnSpeedWanted);
  const Vector3 direction = turn * Vector3(0.0f, 0.0f, 1.0f);
  const float sinceWheel = GlobalGameTime.Diff(lastWheelInputTime);
  // Fully shown for about 6.7 seconds after the last wheel input, then fading to nothing at 10; at
  // 8 seconds the scale is 0.6. A turn still to be made keeps it visible beyond that, at up to
  // half length: a sideways part of 0.002 gives 0.2, and 0.005 or more gives 0.5.
  const float scale = std::max(std::clamp((10.0f - sinceWheel) * 0.3f, 0.0f, 1.0f),
                               std::clamp(std::fabs(direction.x) * 100.0f, 0.0f, 0.5f));
  return ShipState().Orientation() * (direction * scale);
}

// --- ShipWithAI ------------------------------------------------------------------------------------

ShipWithAI::ShipWithAI(ShipType* type, bool flag) : Ship(type, flag) {}

void ShipWithAI::Simulate(float deltaT, int32_t importance) {
  // Tipped over means the hull's up axis leans more than about 72.5 degrees from the vertical.
  tippedOver = static_cast<double>(ShipState().Orientation().Up().y) < 0.3;
  destroyed = IsDead();
  Ship::Simulate(deltaT, importance);
}

LSError ShipWithAI::Serialize(ParamArchive& archive) {
  if (const LSError error = Ship::Serialize(archive); error != LSOK) return error;
  if (ship::ReducedArchive(archive)) return LSOK;
  if (const LSError error = SerializeWithDefault(archive, "stopPosition", stopPosition, Vector3(0.0f, 0.0f, 0.0f));
      error != LSOK) {
    return error;
  }
  // Stored by name; NONE is not written and a missing entry reads as it.
  if (archive.GetArVersion() < 1) {
    if (archive.IsLoading()) stopState = kStopNone;
    return LSOK;
  }
  // Because NONE leaves no entry behind, each loading path below has to set it itself, or a boat
  // loaded over an existing one would keep its old stop state.
  if (archive.IsSaving() && stopState == kStopNone) return LSOK;
  if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists("stopState")) {
    stopState = kStopNone;
    return LSOK;
  }
  const LSError result = archive.SerializeEnum("stopState", stopState, 1, ShipStopStateNames());
  // A missing entry is normal here, so the error is turned into success and its context cleared,
  // so that it is not left behind for a later error.
  if (archive.IsLoading() && result == LSNoEntry) {
    stopState = kStopNone;
    ParamArchive::ClearErrorContext();
    return LSOK;
  }
  return result;
}

Vector3 ShipWithAI::PredictPosition() const {
  // stopPosition must be set before stopState leaves NONE; otherwise the boat predicts itself at
  // the old stop position, or at the origin if none was ever set.
  return stopState != kStopNone ? stopPosition : Transport::PredictPosition();
}
