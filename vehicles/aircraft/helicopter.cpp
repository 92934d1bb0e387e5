/*
 * Sets a helicopter up, answers questions about its condition, takes collisions, moves the air
 * around it and saves its state. The answers are worked out on each call from hit point damage,
 * fuel and the visual state, so nothing here has to be refreshed when damage changes. Fuel leak
 * feeds flight time, which together with tail rotor failure decides whether it can fly and how
 * urgently it must land. Contacts gather peak values in the crash arrays and may pass damage on.
 * Loading runs after the base class's and brings the restored controls back into range.
 */
#include "vehicles/aircraft/helicopter.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "config/param_archive.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/archive_defaults.h"
#include "entities/entity_world.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "models/lod_shape.h"
#include "objects/engine_switches.h"
#include "src/base_world/physics_controller.h"
#include "src/script/classes/contact.h"

namespace helicopter {
namespace {

constexpr float kPeriod = 0.05f;
constexpr float kAiPeriod = 0.1f;
constexpr int32_t kReducedArchiveBits = 0x10000;
// The rotor's downwash reaches this far from its hub.
constexpr float kWashReach = 40.0f;
// A touch this fast, changing the speed this much, damages.
constexpr float kCrashSpeed = 4.166667f;
constexpr float kCrashSpeedChange = 2.7083335f;

// Compares the version without its low 16 bits, so 0x10003 counts as reduced and 0x20003 does not.
bool ReducedArchive(const ParamArchive& archive) { return (archive.GetArVersion() & ~0xFFFF) == kReducedArchiveBits; }

// The finite test has to come first, because std::clamp hands a NaN straight through. An infinity
// also becomes the fallback, not the nearer limit.
float FiniteIn(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace
}  // namespace helicopter

Helicopter::Helicopter(HelicopterType* type, bool flag) : PlaneOrHeli(type, flag) {
  using namespace helicopter;
  AttachToNativeClass("Helicopter");
  // Drawn once per helicopter and kept; GetEngineSoundPitch multiplies by it, which gives each one
  // a slightly different pitch.
  soundPitchFactor = 1.0f - 0.05f * GlobalRandomGenerator().RandomFloat();
  SetSimulationPrecisions(kPeriod, kAiPeriod);
  RandomizeSimulationTime();
  SetSimulationPrecision(kPeriod);
  legacyModel_ = CurrentEngineSwitches().UseOldHeli();
  // The body's moves and touches.
  SetEventMask(EventMask() | kEventMask);
  Stop();
}

// The cast is unchecked and holds because the constructor accepts nothing but a HelicopterType.
const HelicopterType& Helicopter::Type() const { return static_cast<const HelicopterType&>(Transport::Type()); }

HelicopterVisualState& Helicopter::HeliState() const { return static_cast<HelicopterVisualState&>(TransportState()); }

// With full force to 2000 and none above 4000, a height of 3000 gives 1 - 1000 / 2000 = 0.5. The
// two early returns also guard the division: it is reached only when the height lies above the
// first limit and not above the second, so the divisor is positive even for a type that sets both
// limits equal.
float Helicopter::AltitudeFactor(float heightAboveSea) const {
  const HelicopterType& type = Type();
  if (heightAboveSea <= type.altFullForce) return 1.0f;
  if (heightAboveSea > type.altNoForce) return 0.0f;
  return 1.0f - (heightAboveSea - type.altFullForce) / (type.altNoForce - type.altFullForce);
}

// A negative index stands for a part the model does not have. It reads as intact, so a missing
// part never causes a leak or a failure.
float Helicopter::PartDamage(int32_t hitPoint) const { return hitPoint >= 0 ? GetHitPointDamage(hitPoint) : 0.0f; }

// The square keeps small holes cheap: hull damage 0.1 loses about 0.52 a second, 0.5 about 13.
float Helicopter::GetFuelLeak() const {
  const float hull = PartDamage(Type().hitHull);
  return hull * hull * 52.083336f;
}

// The constant 0.1 keeps the divisor above zero for an intact hull. With 100 units of fuel that
// hull gives 1000 s, while hull damage 0.5 leaves about 7.6 s.
float Helicopter::GetFlightTimeLeft() const { return HeliState().fuel / (GetFuelLeak() + 0.1f); }

bool Helicopter::IsEngineWorking() const {
  return PartDamage(Type().hitEngine) < 0.7f && IsAbleToMove();
}

// Tail rotor failure is a steep curve, so its 0.7 limit is met at a hit point damage of about
// 0.70, where the curve gives 0.7. The upside-down test needs contact with land or an object, so a
// roll in the air does not count.
bool Helicopter::CanFly() const {
  if (PartDamage(Type().hitEngine) >= 0.7f || TailRotorFailure() >= 0.7f || GetFlightTimeLeft() < 30.0f) return false;
  if ((IsOnLand() || HasObjectContact()) && HeliState().Orientation().Up().y < -0.7f) return false;
  return IsAbleToMove();
}

std::optional<uint32_t> Helicopter::GetInstrumentBits() const {
  if (engineOff) return std::nullopt;
  const float avionics = PartDamage(Type().hitAvionics);
  if (avionics > 0.0f) {
    // The same read fails for a tenth of a second at a time.
    const int64_t now = CurrentEntityWorld().GetGameTime().Milliseconds();
    // The seed is the tenth of a second within a ten second cycle: 12345 ms gives 2345 / 100 = 23.
    // Reads in the same tenth therefore draw the same number and agree with each other, and the
    // pattern of draws repeats every ten seconds.
    RandomGenerator seeded(static_cast<uint32_t>((now % 10000) / 100), 0u);
    if (seeded.RandomFloat() <= avionics) return std::nullopt;
  }
  uint32_t bits = kInstrumentOn;
  if (pilotGear) bits |= kInstrumentIls;
  const WeaponModePtr selected = Weapons().CurrentWeapon();
  if (!selected.IsValid()) return bits;
  return bits | WeaponInstrumentBits(dynamic_cast<const AmmoType*>(GetNextAmmo(selected).ammo.Get()));
}

// The order of the tests decides the result. A slow missile is a bomb whatever its control range,
// and the lock is looked at only for one that is neither slow nor short in control range. With a
// heat lock, airLock 0 lights the ground bit, 1 both bits and 2 the air bit. Ammunition that is
// neither a gun's nor a missile keeps the plain missile bit.
uint32_t Helicopter::WeaponInstrumentBits(const AmmoType* ammo) {
  if (ammo == nullptr) return 0;
  switch (ammo->simulationKind) {
    case AmmoSimulation::kShell:
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread: return kInstrumentMachineGun;
    default: break;
  }
  uint32_t bits = kInstrumentMissile;
  if (ammo->simulationKind != AmmoSimulation::kMissile) return bits;
  if (ammo->maxSpeed < 150.0f) return bits | kInstrumentBomb;
  if (ammo->maxControlRange <= 10.0f) return bits | kInstrumentRocket;
  if (ammo->irLock) {
    if (ammo->airLock == 1 || ammo->airLock == 2) bits |= kInstrumentAirMissile;
    if (ammo->airLock < 2) bits |= kInstrumentGroundMissile;
  }
  return bits;
}

float Helicopter::GetHitDamage(int32_t part) const {
  const HelicopterType& type = Type();
  switch (part) {
    case 0: return PartDamage(type.hitHull);
    case 1: return PartDamage(type.hitEngine);
    case 2: return PartDamage(type.hitBackRotor);
    case 3: return PartDamage(type.hitMainRotor);
    case 4: return PartDamage(type.hitAvionics);
    default: return 0.0f;
  }
}

float Helicopter::GetLandingUrgency() const {
  // Fuel for less than two minutes is urgent, for more than four not.
  const float flightTime = GetFlightTimeLeft();
  // Falls linearly between the two limits: 180 s of flight gives 1 - 60 / 120 = 0.5.
  const float fuel = flightTime < 120.0f ? 1.0f : (flightTime > 240.0f ? 0.0f : 1.0f - (flightTime - 120.0f) / 120.0f);
  return std::max({std::min(GetDamage(), 1.0f), fuel, TailRotorFailure()});
}

// The fourth power keeps light damage almost harmless: 0.5 gives 0.65 to the fourth, about 0.18.
// The factor 1.3 makes the failure complete from a damage of about 0.77 on.
float Helicopter::TailRotorFailure() const {
  const float d = 1.3f * PartDamage(Type().hitBackRotor);
  if (d > 1.0f) return 1.0f;
  const float d2 = d * d;
  return d2 * d2;
}

void Helicopter::StopEngine() {
  rotorSpeedWanted = 0.0f;
  EngineOff();
}

float Helicopter::GetGear() const { return Type().gearRetracting ? HeliState().gearsUp : 0.0f; }

// Collective load slows the reading by up to a tenth at a setting of 1: a full spin shows 10 at
// collective 0 and 9 at 1.
float Helicopter::GetRpm() const {
  const HelicopterVisualState& state = HeliState();
  return (1.0f - 0.1f * state.mainRotor) * 10.0f * state.rotorSpeed;
}

void Helicopter::Sound(bool inside, float deltaT) {
  const ProfilerScope scope("snHel", "Helicopter::Sound");
  Transport::Sound(inside, deltaT);
}

float Helicopter::GetEngineSoundPitch(float& pitch) const {
  const HelicopterVisualState& state = HeliState();
  pitch = state.rotorSpeed * soundPitchFactor * (1.0f - 0.1f * state.mainRotor);
  return 1.0f;
}

bool Helicopter::CreatePhysicsBody(int32_t layer, const Matrix4& transform) {
  // The legacy model moves itself: it stands in the world as any object.
  if (legacyModel_) return PlaneOrHeli::CreatePhysicsBody(layer, transform);
  // A controller that already exists is used again, so a repeated call makes no second body.
  if (GetPhysicsController() == nullptr) CreateDynamicPhysics();
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr) return false;
  // Placed where the helicopter stands, then left to rest until the
  // flight model wakes it.
  body->SetTransform(GetTransform());
  body->SetActive(0);
  return true;
}

void Helicopter::EOnContact(zrn::Entity* other, const void* contact) {
  using namespace helicopter;
  PlaneOrHeli::EOnContact(other, contact);
  // Set before the tests below, so a copy on another machine or a touch without an impulse still
  // counts as contact.
  SetObjectContact(true);
  const auto* const record = static_cast<const zrn::Contact*>(contact);
  if (record == nullptr || !IsLocal()) return;
  const float impulse = record->normalImpulse;
  if (impulse == 0.0f || !std::isfinite(impulse)) return;
  // A copy still following its owner's sent states takes no crash.
  if (GetRemoteStatesHistory() != nullptr) return;
  Object* const touched = GameObjectOf(other);
  // Any touch counts half towards the third value, and the switch then adds the full impulse to
  // the matching one. An impulse of 10 on a tree leaves at least 10 in the first and 5 in the
  // third. Taking the maximum keeps the hardest touch when several arrive.
  crashMaterialCount[2] = std::max(crashMaterialCount[2], impulse * 0.5f);
  if (touched != nullptr) {
    switch (touched->GetDestructType()) {
      case DestructType::Tree: crashMaterialCount[0] = std::max(crashMaterialCount[0], impulse); break;
      case DestructType::Building: crashMaterialCount[1] = std::max(crashMaterialCount[1], impulse); break;
      case DestructType::Engine:
      case DestructType::Wreck: crashMaterialCount[2] = std::max(crashMaterialCount[2], impulse); break;
      default: break;
    }
  }
  const float before = record->normalVelocityBefore;
  const float after = record->normalVelocityAfter;
  const float change = std::fabs(after - before);
  if (std::isfinite(change)) crashImpulse[1] = std::max(crashImpulse[1], change);
  // Negated so that a NaN speed also ends here. Arriving at 5 and leaving at 3 changes the speed
  // by 2 and does no damage; arriving at -5 and leaving at 0.5 changes it by 5.5 and does.
  if (!(std::fabs(before) > kCrashSpeed && change > kCrashSpeedChange)) return;
  const Vector3 point(record->position[0], record->position[1], record->position[2]);
  if (!point.IsFinite()) return;
  // The blame goes to the touched object only if it is an EntityAI; for a tree, a building or the
  // ground the helicopter is its own source.
  Object* const source = touched != nullptr && touched->IsKindOf(NetworkObjectKind::EntityAI) ? touched : this;
  DamageOnImpulse(source, impulse, CurrentState().GetInvTransform().TransformPoint(point));
}

bool Helicopter::AffectsWindAt(const Vector3& point, float radius) const {
  const float reach = radius + helicopter::kWashReach;
  return (point - HeliState().Position()).SquaredSize() < reach * reach && HeliState().rotorSpeed > 0.001f;
}

// Works in model space, where the hub sits 2 above the origin, and pushes away from the hub along
// the line to the point. At full spin and collective 0.2, a point 10 straight below gets 0.5 * 40
// * 0.75 * 1 = 15 downwards. The first fade reaches zero 20 below the hub, well before kWashReach.
void Helicopter::AddAirFlow(const Vector3& point, Vector3& wind) const {
  const HelicopterVisualState& state = HeliState();
  const Matrix4 placed = state.Transform();
  const Vector3 local = placed.orientation.Transform(point - placed.position);
  const float a = local.y - 2.0f;
  const Vector3 hub(0.0f, 2.0f, 0.0f);
  const Vector3 fromHub = local - hub;
  const float d = fromHub.Size();
  // The last test protects the division by d and also catches a NaN distance.
  if (std::fabs(a) < 0.01f || d > helicopter::kWashReach || !(d > 0.0f)) return;
  const float spin = state.rotorSpeed;
  const float strength = spin * spin * (1.0f - std::min(1.0f, std::fabs(0.05f * a))) * 40.0f * (1.0f - 0.025f * d) *
                         std::clamp(5.0f * state.mainRotor, 0.5f, 1.5f);
  const Vector3 direction = placed.orientation * (fromHub * (1.0f / d));
  // The clamp is zero above the hub and reaches full weight 2 below it, so air over the rotor is
  // left alone.
  wind += direction * (strength * std::clamp(-0.5f * a, 0.0f, 1.0f));
}

LSError Helicopter::Serialize(ParamArchive& archive) {
  using namespace helicopter;
  if (const LSError error = Transport::Serialize(archive); error != LSOK) return error;
  // A reduced archive ends after the base class's part, leaving the fields below as they are.
  if (ReducedArchive(archive)) return LSOK;
  HelicopterVisualState& state = HeliState();
  for (const auto& [name, value, fallback] : {std::tuple<const char*, float*, float>{"cyclicForward", &state.cyclicForward, 0.0f},
                                              {"cyclicAside", &state.cyclicAside, 0.0f},
                                              {"rotorPosition", &state.rotorPosition, 0.0f},
                                              {"rotorDive", &state.rotorDive, 0.0f},
                                              {"gearsUp", &state.gearsUp, 0.0f},
                                              {"rotorSpeed", &state.rotorSpeed, 1.0f},
                                              {"rotorSpeedWanted", &rotorSpeedWanted, 1.0f},
                                              {"backRotor", &backRotor, 0.0f},
                                              {"backRotorWanted", &backRotorWanted, 0.0f},
                                              {"mainRotor", &state.mainRotor, 0.0f},
                                              {"mainRotorWanted", &mainRotorWanted, 0.0f},
                                              {"cyclicForwardWanted", &cyclicForwardWanted, 0.0f},
                                              {"cyclicAsideWanted", &cyclicAsideWanted, 0.0f},
                                              {"rotorDiveWanted", &rotorDiveWanted, 0.0f}}) {
    if (const LSError error = SerializeWithDefault(archive, name, *value, fallback); error != LSOK) return error;
  }
  if (const LSError error = SerializeWithDefault(archive, "pilotGear", pilotGear, true); error != LSOK) return error;
  if (archive.IsLoading()) {
    // A save is outside input: values the step keeps in range are cut to
    // it, and a value that is no number is taken as its default.
    state.cyclicForward = FiniteIn(state.cyclicForward, -1.0f, 1.0f, 0.0f);
    state.cyclicAside = FiniteIn(state.cyclicAside, -1.0f, 1.0f, 0.0f);
    // The position is cyclic, so it is wrapped; clamping would move the blades to an end of the
    // range.
    state.rotorPosition =
        std::isfinite(state.rotorPosition) ? HelicopterVisualState::WrapRotor(state.rotorPosition) : 0.0f;
    state.rotorDive = FiniteIn(state.rotorDive, -1.0f, 1.0f, 0.0f);
    state.gearsUp = FiniteIn(state.gearsUp, -1.0f, 1.0f, 0.0f);
    state.rotorSpeed = FiniteIn(state.rotorSpeed, 0.0f, 1.0f, 1.0f);
    // Needs the rotorSpeed cleaned just above: it is the upper limit here, and being at least 0 it
    // keeps the range valid for std::clamp. With rotorSpeed 0.5 a saved collective of 0.9 becomes
    // 0.5.
    state.mainRotor = FiniteIn(state.mainRotor, -0.2f, state.rotorSpeed, 0.0f);
    rotorSpeedWanted = FiniteIn(rotorSpeedWanted, 0.0f, 1.0f, 1.0f);
    backRotor = FiniteIn(backRotor, -1.0f, 1.0f, 0.0f);
    backRotorWanted = FiniteIn(backRotorWanted, -1.0f, 1.0f, 0.0f);
    // The same range that HelicopterAuto::Steer allows for the collective under height control.
    mainRotorWanted = FiniteIn(mainRotorWanted, -1.0f, 2.0f, 0.0f);
    cyclicForwardWanted = FiniteIn(cyclicForwardWanted, -1.0f, 1.0f, 0.0f);
    cyclicAsideWanted = FiniteIn(cyclicAsideWanted, -2.0f, 2.0f, 0.0f);
    rotorDiveWanted = FiniteIn(rotorDiveWanted, -1.0f, 1.0f, 0.0f);
  }
  return LSOK;
}
