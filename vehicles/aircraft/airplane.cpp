/*
 * Sets up an airplane from its type's config, answers questions about its flight, instruments,
 * sounds and propeller wash, and saves and loads its state. The values live in two places: the
 * visual state holds the actual positions, such as rpm, gear and thrust vector, while thrust and
 * the pilot's wishes are members of the airplane itself. The answers combine both as they stand at
 * the call, and nothing here advances them over time. Loading reads the values straight into these
 * places and only then cuts the numbers to their ranges.
 */
#include "vehicles/aircraft/airplane.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "config/param_archive.h"
#include "config/param_entry.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/archive_defaults.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "models/lod_shape.h"
#include "vehicles/vehicle_config_reads.h"

namespace airplane {
namespace {

// Effect sets by their kind of values.
constexpr int32_t kDustEffects = 2;
constexpr int32_t kDamageEffects = 4;
constexpr int32_t kGroundEffects = 5;
constexpr float kPeriod = 0.06666667f;
constexpr int32_t kReducedArchiveBits = 0x10000;

// Only the bits from 16 up are compared, and they must match exactly: 0x10005 counts as reduced,
// 0x30005 does not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// The effect set of the root class the name gives; none for a name that
// names no class.
std::unique_ptr<EntityEffectsLink> LoadEffects(const ParamEntryPtr& typeClass, const RString& name, int32_t kind) {
  if (!typeClass || name.IsEmpty()) return nullptr;
  const ParamEntryPtr effects = ConfigRoot(typeClass)->FindEntry(name.CStr());
  // A plain value of that name counts as missing too, so an effect link can be null even when the
  // type names one.
  if (!effects || !effects->IsClass()) return nullptr;
  return CurrentEntityEffectsFactory().Create(effects, kind);
}

// Finiteness is tested first because a clamp would let a not-a-number value through. Infinity also
// takes the fallback, not the nearest limit: in 0 to 1 with fallback 0, 3 becomes 1 but infinity
// becomes 0.
float FiniteIn(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace
}  // namespace airplane

Airplane::Airplane(AirplaneType* type, bool flag) : PlaneOrHeli(type, flag) {
  using namespace airplane;
  AttachToNativeClass("Airplane");
  // A draw of 1 lowers the engine pitch by 5 percent, so airplanes of one type do not all sound at
  // the same pitch.
  soundPitchFactor = 1.0f - 0.05f * GlobalRandomGenerator().RandomFloat();
  SetSimulationPrecisions(kPeriod, kPeriod);
  RandomizeSimulationTime();
  SetSimulationPrecision(kPeriod);
  if (type != nullptr) {
    const ParamEntryPtr& cls = type->GetConfigClass();
    leftDust_ = LoadEffects(cls, type->leftDustEffect, kDustEffects);
    rightDust_ = LoadEffects(cls, type->rightDustEffect, kDustEffects);
    dustEffects_ = LoadEffects(cls, type->dustEffect, kGroundEffects);
    waterEffects_ = LoadEffects(cls, type->waterEffect, kGroundEffects);
    damageEffects_ = LoadEffects(cls, type->damageEffect, kDamageEffects);
    // The box is kept on the type, which its airplanes share: the first one made fills it as low
    // x, high x, low z, high z, and later ones skip this.
    if (!type->contactExtentComputed) {
      // The land-contact box of the model, once per type.
      if (const LODShape* const model = GetShape(); model != nullptr) {
        const Vector3 low = model->minMax[0];
        const Vector3 high = model->minMax[1];
        type->contactExtent[0] = low.x;
        type->contactExtent[1] = high.x;
        type->contactExtent[2] = low.z;
        type->contactExtent[3] = high.z;
      }
      type->contactExtentComputed = true;
    }
    // The wish and the actual value are set together, so the thrust vector starts at rest at 0.8
    // and has no way to travel.
    if (type->vtol >= 3) {
      thrustVectorWanted = 0.8f;
      PlaneState().thrustVector = 0.8f;
    }
  }
  Stop();
}

// The links are released in their order of declaration; left to themselves, the members would go
// in the reverse order.
Airplane::~Airplane() {
  leftDust_.reset();
  rightDust_.reset();
  damageEffects_.reset();
  dustEffects_.reset();
  waterEffects_.reset();
}

const AirplaneType& Airplane::Type() const { return static_cast<const AirplaneType&>(Transport::Type()); }

// The cast is unchecked, so the state behind the airplane must be an AirplaneVisualState. The
// reference is writable even from a const airplane.
AirplaneVisualState& Airplane::PlaneState() const { return static_cast<AirplaneVisualState&>(TransportState()); }

// Takes the sine of the climb angle in place of the angle itself, which is close while the angle
// is small. A speed of (0, -10, 100) gives 0.052 + 0.0995, about 0.152 radians. The negated test
// also returns 0 for a speed that is not a number.
float Airplane::AngleOfAttack(const Vector3& modelSpeed) {
  const float squared = modelSpeed.SquaredSize();
  if (!(squared > 0.000001f)) return 0.0f;
  return 0.05235988f - modelSpeed.y / std::sqrt(squared);
}

// With both heights equal, one of the two tests always answers first, so the division never meets
// a zero span. For heights of 5000 and 10000, 7500 gives 0.5.
float Airplane::AltitudeFactor(float heightAboveSea) const {
  const AirplaneType& type = Type();
  if (heightAboveSea <= type.altFullForce) return 1.0f;
  if (heightAboveSea > type.altNoForce) return 0.0f;
  return 1.0f - (heightAboveSea - type.altFullForce) / (type.altNoForce - type.altFullForce);
}

// Fixed gear answers 0 whatever the state holds.
float Airplane::GetGear() const { return Type().gearRetracting ? PlaneState().gearsUp : 0.0f; }

float Airplane::GetStallWarning() const {
  if (IsOnLand()) return 0.0f;
  const AirplaneType& type = Type();
  const AirplaneVisualState& state = PlaneState();
  float k = 1.0f;
  // Lift from the engine takes the place of speed: with the thrust vector at 1, a thrust of 0.5 or
  // more brings k to 0 and so silences the warning. A negative thrust vector leaves k at 1.
  if (type.vtol > 0) k = 1.0f - std::max(0.0f, std::clamp(thrust * 2.0f, 0.0f, 1.0f) * state.thrustVector);
  const float s = type.slowFlightSpeed * k;
  if (s <= 0.1f) return 0.0f;
  // At the slow flight speed this gives 1.5 - 1 + 0.3 = 0.8. It reaches 1 at 0.8 of that speed and
  // stays at 0.3 from 1.5 times it upward, so a steep angle still warns a little in fast flight.
  const float speedFactor = std::min(std::max(1.5f - state.ModelSpeed().z / s, 0.0f) + 0.3f, 1.0f);
  // The angle counts in either direction: nothing up to 10 degrees, rising to 1 at 25 degrees.
  const float angleFactor =
      std::clamp((std::fabs(AngleOfAttack(state.ModelSpeed())) - 0.17453294f) * 3.8197186f, 0.0f, 1.0f);
  return angleFactor * speedFactor * k;
}

uint32_t Airplane::GetInstrumentBits() const {
  if (engineOff) return 0;
  uint32_t bits = kInstrumentOn;
  if (pilotGear) bits |= kInstrumentIls;
  if (pilotFlaps > 0) bits |= kInstrumentFlaps;
  const WeaponModePtr selected = Weapons().CurrentWeapon();
  if (!selected.IsValid()) return bits;
  // The cast gives null for ammunition of another class, which adds no weapon bits.
  return bits | WeaponInstrumentBits(dynamic_cast<const AmmoType*>(GetNextAmmo(selected).ammo.Get()));
}

// The order of the tests decides: a slow missile is a bomb even if it has a lock, and a short
// control range makes a rocket before the lock is looked at. Ammunition that is neither bullet nor
// missile lights the missile bit alone.
uint32_t Airplane::WeaponInstrumentBits(const AmmoType* ammo) {
  if (ammo == nullptr) return 0;
  if (ammo->simulationKind == AmmoSimulation::kBullet) return kInstrumentMachineGun;
  uint32_t bits = kInstrumentMissile;
  if (ammo->simulationKind != AmmoSimulation::kMissile) return bits;
  if (ammo->maxSpeed < 150.0f) return bits | kInstrumentBomb;
  if (ammo->maxControlRange <= 10.0f) return bits | kInstrumentRocket;
  if (ammo->irLock) {
    // An airLock of 0 lights ground only, 2 air only, and 1 both.
    if (ammo->airLock == 1 || ammo->airLock == 2) bits |= kInstrumentAirMissile;
    if (ammo->airLock == 0 || ammo->airLock == 1) bits |= kInstrumentGroundMissile;
  }
  return bits;
}

void Airplane::Sound(bool inside, float deltaT) {
  const ProfilerScope scope("snAir", "Airplane::Sound");
  constexpr float kServoSilent = 0.001f;
  const SoundPars& servo = Type().Sounds().Set(kSoundServoSet);
  // The sound object exists only while the servo is audible; falling to the threshold drops it,
  // and the next movement starts a new one.
  if (servoLevel > kServoSilent && !servo.name.IsEmpty()) {
    const EntityVisualState& state = CurrentState();
    const float volume = servo.volume * servoLevel;
    if (servoSound_ == nullptr) {
      SoundStart start;
      start.name = servo.name.CStr();
      start.owner = this;
      start.position = state.Position();
      start.velocity = state.Speed();
      start.volume = volume;
      start.frequency = servo.frequency;
      start.distance = servo.distance;
      start.playback = SoundPlayback::kLooped;
      servoSound_ = CurrentSoundScene().Play(start);
    }
    // Starting can yield no sound; the pointer then stays null and the next call tries again.
    if (servoSound_ != nullptr) {
      servoSound_->SetVolume(volume, servo.frequency);
      servoSound_->SetMode(inside ? kSoundModeInterior : 0);
      servoSound_->MoveTo(state.Position(), state.Speed());
    }
  } else {
    servoSound_.reset();
  }
  PlaneOrHeli::Sound(inside, deltaT);
}

// The two results differ: only `pitch` follows rpm and the airplane's own sound factor. At full
// thrust the returned value is 1.5.
float Airplane::GetEngineSoundPitch(float& pitch) const {
  pitch = (thrust + 0.5f) * soundPitchFactor * PlaneState().rpm;
  return thrust + 0.5f;
}

// The 40 matches the reach of the wash in AddAirFlow, widened by the caller's radius; change them
// together.
bool Airplane::AffectsWindAt(const Vector3& point, float radius) const {
  const float reach = radius + 40.0f;
  return (point - PlaneState().Position()).SquaredSize() < reach * reach && PlaneState().rpm > 0.01f;
}

void Airplane::AddAirFlow(const Vector3& point, Vector3& wind) const {
  const AirplaneVisualState& state = PlaneState();
  const Matrix4 placed = state.Transform();
  const Vector3 offset = placed.orientation.Transform(point - placed.position);
  const float squared = offset.SquaredSize();
  // The negated test also turns away an offset that is not a number, and keeps r from being a zero
  // divisor below.
  if (squared > 1600.0f || !(squared > 0.0f)) return;
  const float r = std::sqrt(squared);
  // The model's up axis turned about its aside axis by the thrust vector:
  // forward with the thrust vector at 0, up at 1.
  const float angle = std::max(state.thrustVector, 0.0f) * 1.5707964f - 1.5707964f;
  const Vector3 axis(0.0f, std::cos(angle), -std::sin(angle));
  const float d = offset.Dot(axis);
  // Points level with the airplane or ahead along the thrust axis get no wash.
  if (d > -0.01f) return;
  const float rpm = state.rpm;
  // The wash fades to nothing at 20 m along the axis or 40 m in distance, and builds up over the
  // first 2 m. At full rpm, thrust 0.5, d = -2 and r = 2 it is 0.9 * 40 * 0.95 = 34.2. Idle thrust
  // still leaves a fifth.
  const float strength = rpm * rpm * (1.0f - std::fabs(std::max(0.05f * d, -1.0f))) * 40.0f * (1.0f - 0.025f * r) *
                         std::clamp(2.0f * thrust, 0.2f, 1.5f) * std::clamp(-0.5f * d, 0.0f, 1.0f);
  // Dividing by r makes the offset a unit direction, so the push is away from the airplane with
  // exactly this strength.
  wind += (placed.orientation * offset) * (strength / r);
}

// The index is checked because a type without a hull hit point holds a negative one.
float Airplane::GetHitDamage(int32_t part) const {
  if (part != 0 || Type().hitHull < 0) return 0.0f;
  return GetHitPointDamage(Type().hitHull);
}

LSError Airplane::Serialize(ParamArchive& archive) {
  using namespace airplane;
  if (const LSError error = Transport::Serialize(archive); error != LSOK) return error;
  // A reduced archive ends after the base class's part, both saving and loading, so the values
  // below keep what they had.
  if (ReducedArchive(archive)) return LSOK;
  AirplaneVisualState& state = PlaneState();
  // The table holds pointers, so one loop serves both directions: loading writes directly into the
  // visual state and the members. The first error stops it, leaving later values untouched and the
  // range cuts below undone.
  for (const auto& [name, value, fallback] : {std::tuple<const char*, float*, float>{"thrustVector", &state.thrustVector, 0.0f},
                                              {"rotorPosition", &state.rotorPosition, 0.0f},
                                              {"elevator", &state.elevator, 0.0f},
                                              {"rudder", &state.rudder, 0.0f},
                                              {"aileron", &state.aileron, 0.0f},
                                              {"flaps", &state.flaps, 0.0f},
                                              {"gearsUp", &state.gearsUp, 0.0f},
                                              {"brake", &state.brake, 0.0f},
                                              {"cabinPos", &state.cabinPos, 0.0f},
                                              {"rpm", &state.rpm, 1.0f},
                                              {"thrust", &thrust, 0.0f},
                                              {"thrustWanted", &thrustWanted, 0.0f},
                                              {"thrustVectorWanted", &thrustVectorWanted, 0.0f},
                                              {"rotorSpeed", &rotorSpeed, 0.0f},
                                              {"elevatorWanted", &elevatorWanted, 0.0f},
                                              {"rudderWanted", &rudderWanted, 0.0f},
                                              {"aileronWanted", &aileronWanted, 0.0f}}) {
    if (const LSError error = SerializeWithDefault(archive, name, *value, fallback); error != LSOK) return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "pilotFlaps", pilotFlaps, 0); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "pilotBrake", pilotBrake, 0.0f); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "pilotGear", pilotGear, true); error != LSOK) return error;
  if (const LSError error = SerializeWithDefault(archive, "vtolMode", vtolMode, true); error != LSOK) return error;
  if (archive.IsLoading()) {
    // A save is outside input: values the step keeps in range are cut to
    // it, and a value that is no number is taken as its default.
    state.thrustVector = FiniteIn(state.thrustVector, -1.0f, 1.0f, 0.0f);
    // The angle is wrapped by whole turns, not clamped, so the propeller keeps its position: 7
    // becomes about 0.717. The sign is kept, so -7 becomes -0.717.
    state.rotorPosition = std::isfinite(state.rotorPosition) ? std::fmod(state.rotorPosition, 6.2831855f) : 0.0f;
    state.elevator = FiniteIn(state.elevator, -1.0f, 1.0f, 0.0f);
    state.rudder = FiniteIn(state.rudder, -1.0f, 1.0f, 0.0f);
    state.aileron = FiniteIn(state.aileron, -1.0f, 1.0f, 0.0f);
    state.flaps = FiniteIn(state.flaps, 0.0f, 1.0f, 0.0f);
    state.gearsUp = FiniteIn(state.gearsUp, -1.0f, 1.0f, 0.0f);
    state.brake = FiniteIn(state.brake, 0.0f, 1.0f, 0.0f);
    state.cabinPos = FiniteIn(state.cabinPos, 0.0f, 1.0f, 0.0f);
    state.rpm = FiniteIn(state.rpm, 0.0f, 1.0f, 1.0f);
    thrust = FiniteIn(thrust, 0.0f, 1.0f, 0.0f);
    thrustWanted = FiniteIn(thrustWanted, 0.0f, 1.0f, 0.0f);
    thrustVectorWanted = FiniteIn(thrustVectorWanted, -1.0f, 1.0f, 0.0f);
    rotorSpeed = FiniteIn(rotorSpeed, 0.0f, 20.0f, 0.0f);
    elevatorWanted = FiniteIn(elevatorWanted, -1.0f, 1.0f, 0.0f);
    rudderWanted = FiniteIn(rudderWanted, -1.0f, 1.0f, 0.0f);
    aileronWanted = FiniteIn(aileronWanted, -1.0f, 1.0f, 0.0f);
    pilotFlaps = std::clamp(pilotFlaps, 0, 2);
    pilotBrake = FiniteIn(pilotBrake, 0.0f, 1.0f, 0.0f);
  }
  return LSOK;
}
