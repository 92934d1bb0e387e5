/*
 * Builds a car's type from its config class and serves it to the cars made from it. Load runs the
 * base load, then derives steering, suspension, wheel, tyre, transmission and engine noise values
 * in a fixed order, because the wheel radius feeds the transmission's top speed. InitShape then
 * finds hit points, plates and wounds on the shape, and InitLevel and DeinitLevel keep plates and
 * wounds in step with each detail level. Animation sources named after wheels or dampers read the
 * car's visual state; other names go to the base class. RegisterCarType ties the type to the word
 * "car".
 */
#include "vehicles/ground/car_type.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <memory>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/ai_noise.h"
#include "entities/animation_source.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_visual_state.h"
#include "vehicles/transport/transport_type.h"

namespace car_type {
namespace {

constexpr float kCarPi = 3.1415927f;
// One over 180: multiplied by kCarPi it turns degrees into radians.
constexpr float kDegree = 0.0055555557f;
// Degrees per second over the maximum angle become fractions of it.
constexpr float kDegreeRadians = 0.017453292f;
// rpm to radians per second.
constexpr float kRpmToRadians = 0.10471976f;

// A required curve: the reader reports a missing key; with no usable pair
// the curve holds (0, default y times the scale).
LinCurve1D RequiredCurve(const ParamEntryPtr& cls, const char* name, float defaultY, float scale) {
  LinCurve1D curve(defaultY * scale);
  const ParamEntryPtr found = cls.GetEntry(name);
  // GetEntry answers a missing key with an error entry, so that is swapped for a null pointer
  // before the load and the curve keeps its default. The default was already scaled in the
  // constructor call; the scale passed here is for the loaded pairs.
  curve.Load(found->IsError() ? ParamEntryPtr() : found, scale);
  return curve;
}

// Whether the curve took at least one pair of the array.
bool LoadsPair(const ParamEntryPtr& array) {
  if (!array || !array->IsArray()) return false;
  // The probe starts with NaN as its default value, so a first y that is still NaN shows that the
  // array supplied no usable pair. An ordinary default such as 0 could not be told apart from a
  // loaded 0.
  LinCurve1D probe(std::nanf(""));
  probe.Load(array);
  return !probe.Xs().empty() && !std::isnan(probe.Ys().front());
}

// Whether the name holds the lower-case part, whatever the name's case.
bool Contains(const char* name, const char* part) {
  // A null name counts as empty and matches no non-empty part. The cast to unsigned char below is
  // needed because tolower is undefined for negative char values.
  std::string lowered(name != nullptr ? name : "");
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered.find(part) != std::string::npos;
}

}  // namespace
}  // namespace car_type

CarType::CarType(const ParamEntryPtr& entry, int32_t variantCode) : TankOrCarType(entry, variantCode) {}

Object* CarType::CreateEntity(bool flag) { return new Car(this, flag); }

Ref<ObjectVisualState> CarType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new CarVisualState(this));
}

// The damage curve wins when one was loaded; otherwise the radius comes from the circumference and
// damage has no effect. A circumference of 2.0 gives 2.0 / 6.283, about 0.318.
float CarType::WheelRadius(float damage) const {
  if (hasWheelRadiusByDamage) return wheelRadiusByDamage.Evaluate(damage);
  return wheelCircumference / (2.0f * car_type::kCarPi);
}

int32_t CarType::WoundStage(float bodyDamage) {
  return DamageWoundSets::StageOf(bodyDamage);
}

void CarType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace car_type;
  TankOrCarType::Load(entry, shapeNameOverride);
  for (const auto& [key, value] :
       {std::pair<const char*, float*>{"centerOfMassVerticalOffset", &centerOfMassVerticalOffset},
        {"wheelRimRadius", &wheelRimRadius},
        {"forceRatioFront", &forceRatioFront},
        {"forceRatioBack", &forceRatioBack},
        {"brakeForceMax", &brakeForceMax},
        {"brakeRatioFront", &brakeRatioFront},
        {"brakeRatioBack", &brakeRatioBack},
        {"throttleProportionalGain", &throttleProportionalGain},
        {"throttleIntegralCoeff", &throttleIntegralCoeff},
        {"throttleDerivativeCoeff", &throttleDerivativeCoeff}}) {
    *value = Finite(RequiredFloat(entry, key), key);
  }
  LoadSteering(entry);
  LoadSuspension(entry);
  wheelDamageInfluence = RequiredCurve(entry, "wheelDamageInfluence", 1.0f, 1.0f);
  // Taken before wheelCircumference may be overwritten below, so that it can serve as the curve's
  // default value.
  const float circumferenceRadius = wheelCircumference / (2.0f * kCarPi);
  const ParamEntryPtr radii = entry->FindEntry("wheelRadiusByDamage");
  hasWheelRadiusByDamage = LoadsPair(radii);
  wheelRadiusByDamage = LinCurve1D(circumferenceRadius);
  if (hasWheelRadiusByDamage) {
    wheelRadiusByDamage.Load(radii);
    // The circumference is worked back from the undamaged radius so that both describe the same
    // wheel: a radius of 0.35 at damage 0 gives about 2.199.
    wheelCircumference = 2.0f * kCarPi * wheelRadiusByDamage.Evaluate(0.0f);
  }
  for (const auto& [key, value] : {std::pair<const char*, float*>{"wheelFrictionFront", &wheelFrictionFront},
                                   {"wheelFrictionBack", &wheelFrictionBack},
                                   {"wheelRimFrictionFront", &wheelRimFrictionFront},
                                   {"wheelRimFrictionBack", &wheelRimFrictionBack}}) {
    *value = Finite(RequiredFloat(entry, key), key);
  }
  LoadTyres(entry);
  // Must follow the wheel radius block above, since the top speed is computed from WheelRadius(0).
  LoadTransmission(entry);
  LoadEngineNoise(entry);
  ReportNonFiniteKeys();
}

void CarType::LoadEngineNoise(const ParamEntryPtr& entry) {
  AINoiseParams noise;
  // The defaults go in before LoadFrom so that the config is read on top of them.
  noise.strength = kEngineNoise.strength;
  noise.continuousRange = kEngineNoise.range;
  noise.LoadFrom(*entry, "NoiseCarEngine");
  engineNoise.strength = Finite(noise.strength, "NoiseCarEngine.strength");
  engineNoise.range = Finite(noise.continuousRange, "NoiseCarEngine.continuousRange");
}

// Passes finite values through. NaN or infinity becomes 0 and its key joins a comma-separated
// list, so one load gives a single log line instead of one per key.
float CarType::Finite(float value, const char* key) {
  if (std::isfinite(value)) return value;
  if (!nonFiniteKeys_.empty()) nonFiniteKeys_ += ", ";
  nonFiniteKeys_ += key;
  return 0.0f;
}

void CarType::ReportNonFiniteKeys() {
  if (nonFiniteKeys_.empty()) return;
  LstF("%s: values that are no number read as 0: %s", GetClassName().CStr(), nonFiniteKeys_.c_str());
  // Cleared so that a later load doesn't report these keys again.
  nonFiniteKeys_.clear();
}

void CarType::LoadSteering(const ParamEntryPtr& entry) {
  using namespace car_type;
  steeringAngleMax = Finite(RequiredFloat(entry, "steeringAngleMax") * (kCarPi * kDegree), "steeringAngleMax");
  // A zero (or vanishing) maximum angle would make every rate infinite:
  // its rates stay unscaled.
  const float quotient = steeringAngleMax != 0.0f ? kDegreeRadians / steeringAngleMax : 0.0f;
  // The scale turns degrees per second into fractions of the maximum angle per second. With a
  // maximum of 45 degrees (0.785 rad) it is 0.01745 / 0.785 = 1/45, so a rate of 90 becomes 2 and
  // the default of 10 becomes about 0.22.
  const float scale = std::isfinite(quotient) && quotient != 0.0f && std::fabs(quotient) < 1e6f ? quotient : 1.0f;
  turnIncreaseSpeed = RequiredCurve(entry, "turnIncreaseSpeed", 10.0f, scale);
  turnDecreaseSpeed = RequiredCurve(entry, "turnDecreaseSpeed", 10.0f, scale);
  turnCenteringSpeed = RequiredCurve(entry, "turnCenteringSpeed", 10.0f, scale);
}

void CarType::LoadSuspension(const ParamEntryPtr& entry) {
  suspensionRestLength = Finite(RequiredFloat(entry, "suspensionRestLength"), "suspensionRestLength");
  maxSuspensionTravel = Finite(RequiredFloat(entry, "maxSuspensionTravel"), "maxSuspensionTravel");
  suspensionStiffness = Finite(RequiredFloat(entry, "suspensionStiffness"), "suspensionStiffness");
  // The share of critical damping: a value outside 0 ... 1 is cut to it
  // (and one that is no number reads as 0).
  const auto share = [](float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; };
  suspensionCompression = share(RequiredFloat(entry, "suspensionCompression"));
  suspensionDamping = share(RequiredFloat(entry, "suspensionDamping"));
  maxSuspensionForce = Finite(RequiredFloat(entry, "maxSuspensionForce"), "maxSuspensionForce");
}

void CarType::LoadTyres(const ParamEntryPtr& entry) {
  // Every curve is reset first, so a repeated load keeps nothing from the previous one.
  for (LinCurve1D& curve : tyreCurves) curve = LinCurve1D(0.0f);
  const ParamEntryPtr friction = entry->FindEntry("anisotropicFriction");
  if (!friction || !friction->IsClass()) {
    LstF("Car type %s is missing any definition of anisotropic friction. All values get intialized to 0 by default.",
         GetClassName().CStr());
    for (LinCurve1D& curve : tyreCurves) curve.Load(ParamEntryPtr());
    return;
  }
  for (int i = 0; i < kTyreCurveCount; ++i) {
    const ParamEntryPtr array = friction->FindEntry(kTyreCurveNames[i]);
    if (!array) {
      LstF("Car type %s is missing the %s value for anisotropic friction. Intialized to %.2f by default.",
           GetClassName().CStr(), kTyreCurveNames[i], 0.0);
    }
    // Runs for a missing array too, with a null entry, after the message above.
    tyreCurves[static_cast<size_t>(i)].Load(array);
  }
}

void CarType::LoadTransmission(const ParamEntryPtr& entry) {
  using namespace car_type;
  // Dropped first, so each early return below leaves the car without a manual transmission.
  manualTransmission.reset();
  const ParamEntryPtr cls = entry->FindEntry("ManualTransmission");
  if (!cls || !cls->IsClass()) return;
  auto transmission = std::make_unique<ManualTransmission>();
  // The transmission is built in a local pointer and moved into the member at the end; if its load
  // fails, rpmMin, rpmMax and the maximum speed stay as they were.
  if (!transmission->Load(cls, WheelRadius(0.0f))) {
    LstF("%s: the ManualTransmission class is not usable; the car has no manual transmission",
         GetClassName().CStr());
    return;
  }
  rpmMin = transmission->RpmLow();
  rpmMax = transmission->RpmHigh();
  const float topRatio = transmission->GearRatio(transmission->ForwardGearCount());
  if (topRatio != 0.0f && std::isfinite(topRatio)) {
    // Wheel speed in top gear at the highest rpm, with 3.6 turning m/s into km/h. For 6000 rpm, a
    // radius of 0.35 and a ratio of 4: 628.3 rad/s * 0.35 / 4 is about 55 m/s, or 198 km/h. A zero
    // or non-finite ratio skips this and leaves the maximum speed alone.
    SetMaxSpeed(rpmMax * kRpmToRadians * WheelRadius(0.0f) / topRatio * 3.6f);
  }
  manualTransmission = std::move(transmission);
}

void CarType::InitShape() {
  TankOrCarType::InitShape();
  plateInfos.LoadFromType(GetShape(), GetConfigClass(), "PlateInfos");
  hitGlass2 = FindHitPointQuiet("HitGlass2");
  hitGlass1 = FindHitPointQuiet("HitGlass1");
  hitBody = FindHitPointQuiet("HitBody");
  hitFuel = FindHitPointQuiet("HitFuel");
  hitWheel11 = FindHitPointQuiet("HitWheel_1_1");
  hitWheel21 = FindHitPointQuiet("HitWheel_2_1");
  hitWheel14 = FindHitPointQuiet("HitWheel_1_4");
  hitWheel13 = FindHitPointQuiet("HitWheel_1_3");
  hitWheel23 = FindHitPointQuiet("HitWheel_2_3");
  hitWheel12 = FindHitPointQuiet("HitWheel_1_2");
  hitWheel22 = FindHitPointQuiet("HitWheel_2_2");
  // Positions in this array follow 2_1, 2_2, 1_1, 1_2, which differs from the lookup order above,
  // and it has to be filled after those lookups.
  wheelHitPoints = {hitWheel21, hitWheel22, hitWheel11, hitWheel12};
  for (const int32_t code : {14, 15, 16, 17}) AppendTypeCode(code);
  wounds.Load(GetConfigClass(), GetShape());
}

void CarType::InitLevel(int32_t level) {
  TankOrCarType::InitLevel(level);
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  wounds.InitLevel(*model, level);
  plateInfos.InitLevel(*model, level);
}

// Undoes InitLevel in reverse order: plates, then wounds, then the base class.
void CarType::DeinitLevel(int32_t level) {
  plateInfos.DeinitLevel(level);
  wounds.ResetLevel(level);
  TankOrCarType::DeinitLevel(level);
}

// Maps an animation source name to a wheel index and a damper flag, ignoring case. The plain name
// "wheel" means wheel 0; other names need a front or back and a left or right part, or the default
// result is returned, which GetAnimationSource takes as no match. A name holding both "wheel" and
// "damper" counts as a wheel.
CarType::WheelSource CarType::WheelSourceOf(const char* name) {
  using car_type::Contains;
  const bool wheel = Contains(name, "wheel");
  if (!wheel && !Contains(name, "damper")) return {};
  if (wheel && StrICmp(name, "wheel") == 0) return {0, false};
  const bool front = Contains(name, "front");
  const bool back = Contains(name, "back");
  const bool left = Contains(name, "left");
  const bool right = Contains(name, "right");
  if (!(front || back) || !(left || right)) return {};
  // Front right is 0, back right 1, front left 2 and back left 3. "DamperBackLeft" gives index 3
  // with the damper flag set. These numbers index damperPosition and wheelRotation, so they must
  // match the order in CarVisualState.
  int index = 0;
  if (front) {
    index = left ? 2 : 0;
  } else {
    index = left ? 3 : 1;
  }
  return {index, !wheel};
}

Ref<AnimationSource> CarType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  const WheelSource source = WheelSourceOf(word.CStr());
  if (source.wheel < 0) return TankOrCarType::GetAnimationSource(animation, word);
  const CarType* const type = this;
  const int wheel = source.wheel;
  const bool damper = source.damper;
  // The index and flag are captured by value because the reader outlives this call. The type is
  // captured as a plain pointer and is compared, not dereferenced, in the reader; that comparison
  // is what makes the static_cast to CarVisualState valid.
  auto read = std::make_unique<AnimatedMemberFuncVisualState>(
      [type, wheel, damper](const Entity& entity, const ObjectVisualState& state) {
        // Only this type's cars carry car states.
        if (entity.GetEntityType() != type) return 0.0f;
        const auto& car = static_cast<const CarVisualState&>(state);
        return damper ? car.damperPosition[static_cast<size_t>(wheel)] : car.wheelRotation[static_cast<size_t>(wheel)];
      });
  return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString(word.CStr()), std::move(read)));
}

void RegisterCarType() {
  // The bank and the third argument are not used: the config entry alone is enough to build the
  // type.
  VehicleTypeClasses().Register("car", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new CarType(entry));
  });
}
