/*
 * Turns an airplane's configuration class and model into the numbers the rest of the aircraft code
 * reads. The constructor settles the gun and rocket directions, Load reads the other keys and
 * finishes with DeriveSpeeds, and InitShape looks up the selection names and memory points in the
 * model. InitLevel and DeinitLevel then bind and release the propeller sections for one level of
 * detail. The lift, cost and distance queries work from the loaded fields and change nothing, so
 * they give useful answers only after Load. GetAnimationSource links animation words to values in
 * the airplane's visual state.
 */
#include "vehicles/aircraft/airplane_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "entities/animation_source.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "models/lod_shape.h"
#include "vehicles/aircraft/airplane.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_visual_state.h"
#include "vehicles/aircraft/flight_envelope.h"
#include "vehicles/memory_points.h"
#include "vehicles/vehicle_config_reads.h"

namespace airplane_type {
namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// A missing entry or key leaves the text empty, which MemoryPointOrZero in turn answers with the
// origin.
RString OptionalText(const ParamEntryPtr& entry, const char* key) {
  RString text;
  if (entry) TryReadText(entry, key, text);
  return text;
}

Vector3 MemoryPointOrZero(const MemoryPoints& memory, const RString& name) {
  Vector3 at{0.0f, 0.0f, 0.0f};
  // A failed lookup returns a fresh zero vector, so whatever the lookup may have left in the local
  // never gets out.
  if (name.IsEmpty() || !memory.NamedPosition(name.CStr(), at)) return Vector3{0.0f, 0.0f, 0.0f};
  return at;
}

// The points of an optional list of memory point names, at most the cap
// (one line naming the class when cut); the fallback alone when the key
// is absent or the list empty.
AutoArray<Vector3> MemoryPointList(const MemoryPoints& memory, const ParamEntryPtr& entry, const char* key,
                                   const Vector3& fallback) {
  AutoArray<RString> names;
  if (entry) TryReadTexts(entry, key, names);
  AutoArray<Vector3> points;
  const int32_t count = std::min<int32_t>(names.Size(), AirplaneType::kMaxCountermeasurePoints);
  // More names than the cap can only have come from a non-null entry, so the report may
  // dereference it.
  if (names.Size() > count) {
    LstF("%s: \"%s\" holds %d names, only the first %d are used", entry->GetName().CStr(), key,
         static_cast<int>(names.Size()), static_cast<int>(count));
  }
  // A name the model lacks still takes a slot, as a zero vector, so point i keeps matching name i.
  // The fallback stands in only for an empty list.
  for (int32_t i = 0; i < count; ++i) points.Add(MemoryPointOrZero(memory, names[i]));
  if (points.Size() == 0) points.Add(fallback);
  return points;
}

// A time of 4 s gives 0.25 per second. The comparison also fails for a value that is no number,
// which therefore gives 0 as well.
float RateOf(float seconds) { return seconds > 0.0f ? 1.0f / seconds : 0.0f; }

}  // namespace
}  // namespace airplane_type

AirplaneType::AirplaneType(const ParamEntryPtr& entry, int32_t variantCode) : TransportType(entry, variantCode) {
  if (entry) gunAimDown = RequiredFloat(entry, "gunAimDown");
  if (!std::isfinite(gunAimDown)) gunAimDown = 0.0f;
  // The key is a slope, not an angle: the drop per unit of forward travel. 0.1 points the gun
  // about 5.7 degrees down. The forward part of 1 keeps the vector from being zero before it is
  // normalized, and the finite check above keeps a bad value out of both directions.
  gunDirection = Vector3(0.0f, -gunAimDown, 1.0f).Normalized();
  rocketDirection = gunDirection;
}

Object* AirplaneType::CreateEntity(bool flag) { return new AirplaneAuto(this, flag); }

// The visual state must be this exact class, because the animation sources cast to it without a
// check.
Ref<ObjectVisualState> AirplaneType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new AirplaneVisualState(this));
}

float AirplaneType::MaxSpeedMs() const { return Values().maxSpeed * kKmhToMs; }

// The base class loads first. DeriveSpeeds has to stay last, since it rewrites in place the
// landingSpeed and vtol values read here; each Load reads both afresh, so the km/h conversion is
// never applied twice.
void AirplaneType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace airplane_type;
  TransportType::Load(entry, shapeNameOverride);
  minGunElev = RequiredFloat(entry, "minGunElev") * kDegrees;
  maxGunElev = RequiredFloat(entry, "maxGunElev") * kDegrees;
  minGunTurn = RequiredFloat(entry, "minGunTurn") * kDegrees;
  maxGunTurn = RequiredFloat(entry, "maxGunTurn") * kDegrees;
  int32_t fullForce = 5000;
  int32_t noForce = 13000;
  ReadIntDefault(entry, "altFullForce", fullForce, 5000);
  ReadIntDefault(entry, "altNoForce", noForce, 13000);
  altFullForce = static_cast<float>(fullForce);
  altNoForce = static_cast<float>(noForce);
  gearRetracting = RequiredBool(entry, "gearRetracting");
  cabinOpening = RequiredBool(entry, "cabinOpening");
  vtol = RequiredInt(entry, "vtol");
  lightOnGear = RequiredBool(entry, "lightOnGear");
  gearDownRate = RateOf(RequiredFloat(entry, "gearDownTime"));
  gearUpRate = RateOf(RequiredFloat(entry, "gearUpTime"));
  leftDustEffect = RequiredText(entry, "leftDustEffect");
  rightDustEffect = RequiredText(entry, "rightDustEffect");
  damageEffect = RequiredText(entry, "damageEffect");
  dustEffect = RequiredText(entry, "dustEffect");
  waterEffect = RequiredText(entry, "waterEffect");
  ReadEnvelope(entry, envelope);
  aileronSensitivity = RequiredFloat(entry, "aileronSensitivity");
  elevatorSensitivity = RequiredFloat(entry, "elevatorSensitivity");
  wheelSteeringSensitivity = RequiredFloat(entry, "wheelSteeringSensitivity");
  landingSpeed = RequiredFloat(entry, "landingSpeed");
  flapsFrictionCoef = RequiredFloat(entry, "flapsFrictionCoef");
  hasFlaps = RequiredBool(entry, "flaps");
  hasAirBrake = RequiredBool(entry, "airBrake");
  landingAoa = RequiredFloat(entry, "landingAoa");
  ejectDamageLimit = RequiredFloat(entry, "ejectDamageLimit");
  // Reset first, so a second Load without the key does not keep the earlier vector.
  ejectSpeed = Vector3(0.0f, 0.0f, 0.0f);
  if (const ParamEntryPtr speed = entry ? entry->FindEntry("ejectSpeed") : ParamEntryPtr(); speed) {
    ReadVector(*speed, ejectSpeed);
  } else if (entry) {
    // The key is known to be absent here and the returned number is dropped; the call is made only
    // for how it handles a missing key. ejectSpeed stays zero.
    RequiredFloat(entry, "ejectSpeed");
  }
  DeriveSpeeds();
}

// Takes landingSpeed in km/h as read and leaves it in m/s. 180 becomes 50 m/s, which gives a slow
// flight speed of 32.5 m/s.
void AirplaneType::DeriveSpeeds() {
  const float maxSpeed = Values().maxSpeed;
  if (landingSpeed >= 1.0f) {
    landingSpeed *= kKmhToMs;
  } else {
    // A value below 1, or one that is no number, counts as not given, and about a third of the top
    // speed is used. 900 km/h gives 82.5 m/s, later capped to 65 in landingSpeedCapped; 300 km/h
    // gives 27.5, which the floor lifts to 33.3.
    landingSpeed = std::max(maxSpeed * kKmhToMs * 0.33f, kLandingSpeedFloor);
  }
  // A speed beyond any number would make every speed rule meaningless.
  if (!std::isfinite(landingSpeed)) landingSpeed = kLandingSpeedFloor;
  landingSpeedCapped = std::min(landingSpeed, kLandingSpeedCap);
  slowFlightSpeed = landingSpeed > 21.0f ? landingSpeed * 0.65f : landingSpeed * 0.87f;
  // Level 1 becomes 2 when the top speed is below roughly 1225 km/h: 900 km/h gives about 2.16 and
  // is raised, 1500 km/h gives about 1.67 and stays. The test for a positive speed keeps zero out
  // of the inverse square root.
  if (vtol == 1 && maxSpeed > 0.0f && FastInvSqrt(maxSpeed * kKmhToMs) * 32.5f * 1.05f > 1.85f) vtol = 2;
}

void AirplaneType::InitShape() {
  using namespace airplane_type;
  TransportType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  LODShape* const model = GetShape();
  const MemoryPoints memory(model);
  selectionRotorStill = OptionalText(entry, "selectionRotorStill");
  selectionRotorMove = OptionalText(entry, "selectionRotorMove");
  // The names are stored in members first, so the pointers passed here do not belong to
  // temporaries.
  rotorStill.SetSelectionNames(selectionRotorStill.CStr(), nullptr);
  rotorMove.SetSelectionNames(selectionRotorMove.CStr(), nullptr);
  gunPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointGun"));
  leftRocketPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointLRocket"));
  rightRocketPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointRRocket"));
  leftDustPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointLDust"));
  rightDustPosition = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointRDust"));
  countermeasurePositions = MemoryPointList(memory, entry, "memoryPointCM", Vector3(0.0f, 0.0f, 0.0f));
  // With no names given, the direction is the model's x axis rather than zero, so it still points
  // somewhere.
  countermeasureDirections = MemoryPointList(memory, entry, "memoryPointCMDir", Vector3(1.0f, 0.0f, 0.0f));
  hitHull = model != nullptr ? FindHitPoint("HitHull") : -1;
  AppendTypeCode(1);
}

// Uses the section names set by InitShape, which must have run before. The base class gets its
// level even when there is no model.
void AirplaneType::InitLevel(int32_t level) {
  TransportType::InitLevel(level);
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  for (AnimationSection* section : {&rotorStill, &rotorMove}) {
    section->FindSelection(*model, level, section->Name(), section->Alternative());
  }
}

// Undoes InitLevel in reverse order: the propeller sections first, then the base class.
void AirplaneType::DeinitLevel(int32_t level) {
  for (AnimationSection* section : {&rotorStill, &rotorMove}) section->ResetLevel(level);
  TransportType::DeinitLevel(level);
}

// Looks the word up in a fixed table and wraps the matching reader in a source object; a word not
// in the table, or a null one, goes to the base class.
Ref<AnimationSource> AirplaneType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using namespace airplane_type;
  using Read = float (*)(const AirplaneType&, const AirplaneVisualState&);
  struct Named {
    const char* name;
    Read read;
  };
  // The readers capture nothing, so they convert to plain function pointers. "rotor" folds the
  // growing angle into one turn: 7.85 radians reads about 0.25. The brake drives "aileront" and
  // "aileronb" apart: aileron 0.4 with brake 0.5 gives 0.95 and -0.55.
  static constexpr Named kSources[] = {
      {"gear", [](const AirplaneType& t, const AirplaneVisualState& s) { return t.gearRetracting ? s.gearsUp : 0.0f; }},
      {"flap", [](const AirplaneType&, const AirplaneVisualState& s) { return s.flaps; }},
      {"elevator", [](const AirplaneType&, const AirplaneVisualState& s) { return s.elevator; }},
      {"rotor",
       [](const AirplaneType&, const AirplaneVisualState& s) { return std::fmod(s.rotorPosition, kTwoPi) / kTwoPi; }},
      {"rudder", [](const AirplaneType&, const AirplaneVisualState& s) { return s.rudder; }},
      {"aileront",
       [](const AirplaneType&, const AirplaneVisualState& s) { return std::min(s.aileron * 0.5f + s.brake * 1.5f, 1.4f); }},
      {"aileronb",
       [](const AirplaneType&, const AirplaneVisualState& s) { return std::max(s.aileron * 0.5f - s.brake * 1.5f, -1.4f); }},
      {"aoa", [](const AirplaneType&, const AirplaneVisualState& s) { return Airplane::AngleOfAttack(s.ModelSpeed()); }},
      {"aileron", [](const AirplaneType&, const AirplaneVisualState& s) { return s.aileron; }},
      {"speedbrake", [](const AirplaneType&, const AirplaneVisualState& s) { return s.brake; }},
      {"wheel", [](const AirplaneType&, const AirplaneVisualState& s) { return s.wheelPhase; }},
      {"cabin", [](const AirplaneType&, const AirplaneVisualState& s) { return (1.0f - s.cabinPos) * 15.0f; }},
      {"thrustvector", [](const AirplaneType&, const AirplaneVisualState& s) { return s.thrustVector; }},
      {"nosewheelturn",
       [](const AirplaneType&, const AirplaneVisualState& s) {
         // Steering fades out linearly and reaches zero at 25 m/s, the same way when rolling
         // backward. Rudder 0.5 at 10 m/s gives 0.3.
         const float forward = std::fabs(s.ModelSpeed().z);
         return forward <= 25.0f ? s.rudder * (1.0f - 0.04f * forward) : 0.0f;
       }},
  };
  for (const Named& named : kSources) {
    if (word.CStr() == nullptr || std::strcmp(word.CStr(), named.name) != 0) continue;
    // The source keeps this raw pointer, so the type has to outlive it.
    const AirplaneType* const type = this;
    const Read read = named.read;
    auto phase = std::make_unique<AnimatedMemberFuncVisualState>(
        [type, read](const Entity& entity, const ObjectVisualState& state) {
          // Only this type's airplanes carry airplane states.
          if (entity.GetEntityType() != type) return 0.0f;
          return read(*type, static_cast<const AirplaneVisualState&>(state));
        });
    return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString(named.name), std::move(phase)));
  }
  return TransportType::GetAnimationSource(animation, word);
}

// Reads the envelope as a table over speed, blends two neighbouring entries and scales the result
// by the angle of attack.
float AirplaneType::EnvelopeLift(float forwardSpeed, float angleOfAttack, float referenceSpeed, float flaps,
                                 float groundEffect) const {
  const int32_t entries = envelope.Size();
  // Written as a negation so that a reference speed that is no number is turned away along with
  // zero and negative ones.
  if (entries == 0 || !(referenceSpeed > 0.0f)) return 0.0f;
  // One entry has no entry before the last: it is the lift at every speed.
  if (entries == 1) return envelope[0] >= 0.0f ? envelope[0] * (1.0f + groundEffect) : envelope[0];
  const float s = forwardSpeed * 0.8f / referenceSpeed;
  // The extra lift from flaps is full below 0.22 and gone above 0.4; the factor is 1 / 0.18, the
  // width of that span.
  const float fade = s < 0.22f ? 1.0f : (s > 0.4f ? 0.0f : 1.0f - (s - 0.22f) * 5.5555553f);
  float a = angleOfAttack + 0.034906585f + flaps * 0.017453292f + flaps * 0.06981317f * fade;
  // Past 18 degrees the angle is folded back, so lift falls as it would in a stall: 25 degrees
  // counts as 11, and 36 or more as 0. The next line limits negative angles to -10 degrees.
  if (a > 0.31415927f) a = std::max(0.62831855f - a, 0.0f);
  a = std::max(a, -0.17453294f);
  const int32_t n = entries - 1;
  const float p = static_cast<float>(n) * s;
  // Converting a non-finite value to an integer below would be undefined.
  if (!std::isfinite(p)) return 0.0f;
  // Halves go to the even integer.
  const float nearest = std::nearbyint(p - 0.5f);
  float result = 0.0f;
  if (nearest < 0.0f) {
    result = 0.0f;
  } else if (nearest < static_cast<float>(n)) {
    // The branch keeps i below n, so i + 1 is still inside the table. At p = 2.7 this blends
    // entries 2 and 3 by 0.7. The last factor makes 18 degrees count as 1.
    const auto i = static_cast<int32_t>(nearest);
    const float fraction = p - static_cast<float>(i);
    result = (envelope[i] + (envelope[i + 1] - envelope[i]) * fraction) * a * 3.1830988f;
  } else {
    result = envelope[n - 1];
  }
  // Ground effect enlarges only upward lift: 0.8 with a bonus of 0.25 becomes 1.0, while a
  // negative value is left as it is.
  return result >= 0.0f ? result * (1.0f + groundEffect) : result;
}

float AirplaneType::FieldCost(uint32_t flags, bool withGradient) const {
  static constexpr float kGradientFactors[6] = {1.0f, 1.1f, 1.2f, 1.3f, 1.6f, 2.5f};
  const float maxSpeed = Values().maxSpeed;
  // 900 km/h costs 0.004 s per metre. A type without a usable speed gets a huge cost instead of a
  // division by zero.
  float cost = maxSpeed > 0.0f && std::isfinite(maxSpeed) ? 3.6f / maxSpeed : 1e30f;
  // The two discounts do not add up: when both groups of bits are set, only the 0.8 applies.
  if ((flags & 0x3u) != 0) {
    cost *= 0.8f;
  } else if ((flags & 0x60u) != 0) {
    cost *= 0.9f;
  }
  // Bits 11 to 13 pick the factor, so flags of 0x1800 give index 3 and 1.3. Indexes 6 and 7 are
  // cut to 5 to stay inside the table, whose values are the ones GradientPenalty returns; change
  // both together.
  if (withGradient) cost *= kGradientFactors[std::min<uint32_t>((flags >> 11) & 7u, 5u)];
  return cost;
}

// The steepest limit is tested first and the sign is ignored, so -0.2 gives 1.3.
float AirplaneType::GradientPenalty(float gradient) {
  const float g = std::fabs(gradient);
  if (g >= 0.4f) return 2.5f;
  if (g >= 0.25f) return 1.6f;
  if (g >= 0.15f) return 1.3f;
  if (g >= 0.1f) return 1.2f;
  if (g >= 0.05f) return 1.1f;
  return 1.0f;
}

float AirplaneType::ObstaclePenalty(const Landscape& landscape, float x, float z) {
  const int size = landscape.GetScenery()._landRange;
  // The lower bound of 1 keeps the clamping range valid on a very small grid.
  const float last = static_cast<float>(std::max(size - 2, 1));
  // Written so that a coordinate that is no number reads the first cell.
  const auto cell = [last](float coordinate) {
    return static_cast<int>(coordinate >= 1.0f ? std::min(coordinate, last) : 1.0f);
  };
  const int cx = cell(x);
  const int cz = cell(z);
  float tallest = 0.0f;
  // Near the border some of the 5 x 5 cells lie outside the grid: they hold
  // nothing.
  for (int dz = -2; dz <= 2; ++dz) {
    for (int dx = -2; dx <= 2; ++dx) {
      const auto heights = landscape.CellObjectHeightsAt(cx + dx, cz + dz);
      if (heights.has_value()) tallest = std::max(tallest, heights->top - heights->bottom);
    }
  }
  // Heights up to about 66 add nothing, 100 gives 1.5, and from 200 on the factor stays at 3.
  const float d = tallest * 0.015f;
  if (d <= 1.0f) return 1.0f;
  return d >= 3.0f ? 3.0f : d;
}

float AirplaneType::ApproachDistance() const {
  const float v = std::max(landingSpeed, MaxSpeedMs() * 0.75f);
  // The cap of 3000 applies before the stopping distance is compared, so a longer stopping
  // distance still wins. At 187.5 m/s the formula gives about 5430, cut to 3000.
  return std::max(GetStoppingDistance(), std::min(v * 0.30900648f * v * 0.5f, 3000.0f));
}

void RegisterAirplaneType() {
  // The factory only constructs the type, with variant code 0; Load and InitShape are separate
  // steps.
  VehicleTypeClasses().Register("airplane", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new AirplaneType(entry));
  });
}
