/*
 * Turns shake events into timed sources, and the strongest source into a camera transform.
 * AddEvent starts from the default settings, lets the rule for the event's kind change or refuse
 * them, applies overrides and distance, and hands the result to AddSource. Simulate ages the
 * sources and blends between two random poses, and Apply multiplies the blended pose onto the
 * camera. The script camera list is separate and sheds dead links only when it is counted or found
 * full.
 */
#include "world/script_view_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/random/random_generator.h"
#include "engine/interpolators.h"

namespace script_view_state {
namespace {

// A power, distance or duration not above this counts as not given.
constexpr float kLeast = 0.0001f;
// No list is walked further than this in one step.
constexpr size_t kMostSteps = 100000;

bool Finite(float a, float b, float c) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

bool IsVehicleKind(int32_t kind) {
  return kind == CameraShakeSource::kPassingVehicleKind ||
         kind == CameraShakeSource::kOwnVehicleKind;
}

// A draw of the program's random numbers, centred on 0.
float Centred() {
  return GlobalRandomGenerator().RandomFloat() - 0.5f;
}

Quaternion RotationOf(const Matrix3& rotation) {
  return QuaternionFromMatrix(rotation);
}

}  // namespace
}  // namespace script_view_state

float CameraShakeSource::Strength() const {
  // Both tests are negated so that a NaN duration or elapsed time also gives 0.
  if (!(duration > 0.0f) || !(elapsed < duration)) return 0.0f;
  if (script_view_state::IsVehicleKind(kind)) return power;
  const float part = elapsed / duration;
  // Fades slowly at first and fast at the end: power 2 is still 1.5 halfway through.
  return power * (1.0f - part * part);
}

float CameraShakeAttenuation(float distance, float limit) {
  // The limit must be above 0, which AddEvent checks before calling; the negated test puts a NaN
  // distance beyond the limit.
  if (!(distance <= limit)) return -1.0f;
  const float near = 1.0f - distance / limit;
  // At 50 of 100 the fraction is 0.25; at 90 of 100 it would be 0.01 and is raised to 0.05.
  return std::clamp(near * near, 0.05f, 1.0f);
}

CameraShakeManager::CameraShakeManager() {
  CameraShake::LoadConfig(GlobalConfig().FindEntry("CfgCameraShake"));
  ResetShake();
}

// Puts the camera at rest but keeps the sources. With no time left and both poses neutral, the
// next shake draws a pose on its first step and blends towards it from rest.
void CameraShakeManager::ResetShake() {
  strongest_ = -1;
  transform_.SetIdentity();
  previousOffset_ = targetOffset_ = Vector3();
  previousRotation_ = targetRotation_ = Quaternion();
  timeLeft_ = 0.0f;
}

void CameraShakeManager::Clear() {
  sources_.clear();
  ResetShake();
}

void CameraShakeManager::AddSource(int32_t kind, float power, float duration, float frequency,
                                   Object* source) {
  using namespace script_view_state;
  // An infinite duration would never run out, so numbers that are not finite stop here.
  if (!CameraShake::ShakesAct() || !Finite(power, duration, frequency)) return;
  // Vehicles can report again while their shake runs; restarting the entry keeps one per vehicle
  // and kind instead of letting repeats push other sources out.
  if (IsVehicleKind(kind) && source != nullptr) {
    for (CameraShakeSource& entry : sources_) {
      if (entry.kind != kind || entry.source.Get() != source) continue;
      entry.elapsed = 0.0f;
      entry.power = power;
      entry.duration = duration;
      entry.frequency = frequency;
      return;
    }
  }
  // New sources go to the back, so the front one was added first; a re-armed entry keeps its old
  // place.
  if (sources_.size() >= kMaxSources) sources_.erase(sources_.begin());
  CameraShakeSource& added = sources_.emplace_back();
  added.kind = kind;
  added.power = power;
  added.duration = duration;
  added.frequency = frequency;
  added.source = ObjectLink(source);
  added.strength = added.Strength();
}

namespace script_view_state {
namespace {

// What an event shakes with before its distance is taken: false when the
// event does not shake at all.
struct ShakeValues {
  float power = 0.0f;
  float duration = 0.0f;
  float distance = 0.0f;
  float frequency = 0.0f;
  float minSpeed = 0.0f;
  float factor = 1.0f;
};

void TakeOwn(const CameraShake& own, ShakeValues& values) {
  values.power = own.power;
  values.duration = own.duration;
  values.frequency = own.frequency;
  values.distance = own.distance;
  values.minSpeed = own.minSpeed;
}

bool ExplosionOrShot(const CameraShakeEvent& event, const CameraShake* own, ShakeValues& values) {
  const CameraShakeSettings& s = CameraShake::Settings();
  // Both power and distance must be given; a description with only one of them falls through to
  // the default rule.
  if (own != nullptr && own->power > kLeast && own->distance > kLeast) {
    TakeOwn(*own, values);
    return true;
  }
  // An explosion shakes by default when its whistle is not heard at the
  // shot, a shot when it is.
  const int32_t notOn = event.kind == CameraShakeSource::kExplosionKind ? 1 : 0;
  if (!s.useDefaultValues || !(event.whistleDistance > 0.0f) || event.whistleOnFire == notOn)
    return false;
  // The whistle can only widen the default reach: 300 against a default of 100 gives 300.
  values.distance = std::max(event.whistleDistance, s.defaultMaxDistance);
  return true;
}

bool PlayerShotOrHit(const CameraShakeEvent& event, const CameraShake* own, ShakeValues& values) {
  const CameraShakeSettings& s = CameraShake::Settings();
  // No distance is asked for, unlike with explosions, because AddEvent does not attenuate these
  // two kinds.
  if (own != nullptr && own->power > kLeast) {
    TakeOwn(*own, values);
  } else if (s.useDefaultValues && event.bulletOrSpread) {
    const float coef = event.kind == CameraShakeSource::kPlayerFireKind
                           ? s.defaultCaliberCoefWeaponFire
                           : s.defaultCaliberCoefPlayerHit;
    // With a coefficient of 0.05, caliber 12 scales by 0.6, while caliber 0.5 would give 0.025 and
    // is raised to 0.1.
    const float scale = std::clamp(coef * event.caliber, 0.1f, 1.0f);
    values.power *= scale;
    values.duration *= scale;
  } else {
    return false;
  }
  if (event.kind == CameraShakeSource::kPlayerFireKind) {
    values.power *= event.personFactor;
    values.duration *= event.personFactor;
  }
  return true;
}

bool PassingVehicle(const CameraShakeEvent& event, const CameraShake* own, ShakeValues& values) {
  const CameraShakeSettings& s = CameraShake::Settings();
  if (!event.crewedWithType) return false;
  // The type's own values are taken even when its power is 0; AddEvent then drops the event unless
  // a power override replaces it. Its duration is not used, as the update time is set below for
  // both cases.
  if (own != nullptr) {
    values.power = own->power;
    values.distance = own->distance;
    values.minSpeed = own->minSpeed;
    values.frequency = own->frequency;
  } else if (s.useDefaultValues && event.vehicleMass >= s.defaultMinMass) {
    values.power = s.defaultPassingVehicleCoef * s.defaultPower;
  } else {
    return false;
  }
  values.duration = s.defaultPassingVehicleUpdateTime;
  const float speed = event.vehicleSpeed;
  if (speed < values.minSpeed) return false;
  // km/h into m/s.
  const float top = event.vehicleMaxSpeed * 0.2777778f;
  if (top > 0.0f) {
    // Power grows with speed along a curve: at 10 m/s with a top speed of 72 km/h (20 m/s), slow
    // is 0.5 and 0.75 of the power is left. At top speed or above all of it is left, at a
    // standstill none.
    const float slow = std::clamp(1.0f - speed / top, 0.0f, 1.0f);
    values.power *= std::clamp(1.0f - slow * slow, 0.0f, 1.0f);
  }
  return true;
}

bool OwnVehicle(const CameraShakeEvent& event, ShakeValues& values) {
  const CameraShakeSettings& s = CameraShake::Settings();
  if (!event.cameraVehicle) return false;
  values.power = event.vehicleShake;
  // Lasts two update times, so a report arriving within them re-arms the entry before it ends.
  values.duration = 2.0f * s.defaultPassingVehicleUpdateTime;
  values.frequency = s.defaultFrequency;
  // Distance 0 makes AddEvent skip attenuation, and factor 1 replaces the caller's vehicle factor,
  // so this shake arrives unscaled.
  values.distance = 0.0f;
  values.factor = 1.0f;
  return values.power >= 0.01f;
}

}  // namespace
}  // namespace script_view_state

void CameraShakeManager::AddEvent(const CameraShakeEvent& event, const Vector3& camera,
                                  float vehicleFactor) {
  using namespace script_view_state;
  if (!CameraShake::ShakesAct()) return;
  const CameraShakeSettings& s = CameraShake::Settings();
  ShakeValues values;
  values.power = s.defaultPower;
  values.duration = s.defaultDuration;
  values.distance = s.defaultMaxDistance;
  values.frequency = s.defaultFrequency;
  values.minSpeed = s.defaultMinSpeed;
  values.factor = vehicleFactor;
  // A description not marked valid is treated like none, which leads the rules to their defaults.
  const CameraShake* const own =
      event.description != nullptr && event.description->valid ? event.description : nullptr;
  bool shakes = false;
  switch (event.kind) {
    case CameraShakeSource::kExplosionKind:
    case CameraShakeSource::kWeaponFireKind:
      shakes = ExplosionOrShot(event, own, values);
      break;
    case CameraShakeSource::kPlayerFireKind:
    case CameraShakeSource::kPlayerHitKind:
      shakes = PlayerShotOrHit(event, own, values);
      break;
    case CameraShakeSource::kPassingVehicleKind:
      shakes = PassingVehicle(event, own, values);
      break;
    case CameraShakeSource::kOwnVehicleKind:
      shakes = OwnVehicle(event, values);
      break;
    case CameraShakeSource::kScriptKind:
      shakes = true;
      break;
    default:
      break;
  }
  if (!shakes) return;
  // Overrides come after the kind's rule, so they cannot revive an event it refused, and before
  // the distance, so they are still attenuated.
  if (event.powerOverride > kLeast) values.power = event.powerOverride;
  if (event.durationOverride > kLeast) values.duration = event.durationOverride;
  if (values.power < kLeast || values.duration < kLeast) return;
  // The player's own shots and hits are felt whatever the distance.
  float u = 1.0f;
  const bool atThePlayer = event.kind == CameraShakeSource::kPlayerFireKind ||
                           event.kind == CameraShakeSource::kPlayerHitKind;
  if (values.distance > 0.0f && !atThePlayer) {
    u = CameraShakeAttenuation((camera - event.position).Size(), values.distance);
    if (u < 0.0f) return;
  }
  // A vehicle's shake lasts its update time whatever the distance.
  const float duration =
      IsVehicleKind(event.kind) ? values.duration : u * values.duration * values.factor;
  // At half the reach, u is 0.25: a blast of power 2 and duration 4 with factor 1 is added with
  // power 0.5 and duration 1.
  AddSource(event.kind, u * values.power * values.factor, duration, values.frequency, event.source);
}

void CameraShakeManager::DrawTarget(float strength) {
  using namespace script_view_state;
  const CameraShakeSettings& s = CameraShake::Settings();
  constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;
  Matrix3 x;
  Matrix3 y;
  Matrix3 z;
  x.SetRotationX(Centred() * s.rotXChangeCoef * strength * kRadians);
  y.SetRotationY(Centred() * s.rotYChangeCoef * strength * kRadians);
  z.SetRotationZ(Centred() * s.rotZChangeCoef * strength * kRadians);
  targetRotation_ = RotationOf(x * y * z);
  // Each draw advances the program's shared generator, so reordering these lines or the rotations
  // above gives the axes other numbers from the same seed.
  targetOffset_.z = Centred() * s.posChangeCoef * strength;
  targetOffset_.y = Centred() * s.posChangeCoef * strength;
  targetOffset_.x = Centred() * s.posChangeCoef * strength;
}

void CameraShakeManager::Simulate(float deltaT) {
  using namespace script_view_state;
  // A step of no time keeps the present pose.
  if (deltaT == 0.0f) return;
  strongest_ = -1;
  float best = 0.0f;
  size_t steps = 0;
  for (size_t i = 0; i < sources_.size() && steps < kMostSteps; ++steps) {
    CameraShakeSource& source = sources_[i];
    source.elapsed += deltaT;
    source.strength = source.Strength();
    if (!(source.elapsed < source.duration)) {
      // The next source moves into this index, so i stays put. Only later entries shift, which
      // keeps a strongest index already found correct.
      sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Strictly greater: on a tie the earlier source wins, and one without positive strength is
    // never chosen.
    if (source.strength > best) {
      best = source.strength;
      strongest_ = static_cast<int32_t>(i);
    }
    ++i;
  }
  if (strongest_ < 0) {
    ResetShake();
    return;
  }
  const CameraShakeSource& strongest = sources_[static_cast<size_t>(strongest_)];
  const float period = strongest.frequency > 0.0f ? 1.0f / strongest.frequency : 1.0f;
  timeLeft_ -= deltaT;
  // At most one pose is drawn per step. After a step longer than the period the time left can stay
  // negative, and the next step draws again.
  if (timeLeft_ < 0.0f) {
    timeLeft_ += period;
    // The old target becomes the start of the new blend, so the camera goes on from the pose it
    // was heading for.
    previousOffset_ = targetOffset_;
    previousRotation_ = targetRotation_;
    // The strength is fixed into the pose here; a fading source shows its lower strength only at
    // the next draw.
    DrawTarget(strongest.strength);
  }
  if (!CameraShake::Settings().performLERP) {
    transform_.orientation = UnnormalisedQuaternionMatrix(targetRotation_);
    transform_.position = targetOffset_;
    return;
  }
  // c runs from 0 after a draw to 1 at the period's end. The clamp also covers a change to a
  // source with a shorter period, where the time left may exceed the new period.
  const float c = std::clamp((period - timeLeft_) / period, 0.0f, 1.0f);
  // A cosine ease that starts and ends gently: c of 0.25 gives about 0.15, and 0.5 gives 0.5.
  const float w =
      std::clamp(1.0f - (std::cos(c * std::numbers::pi_v<float>) + 1.0f) / 2.0f, 0.0f, 1.0f);
  transform_.orientation =
      UnnormalisedQuaternionMatrix(QuaternionSlerp(previousRotation_, targetRotation_, w));
  transform_.position = previousOffset_ * (1.0f - w) + targetOffset_ * w;
}

bool CameraShakeManager::Apply(Matrix4& camera) const {
  if (!CameraShake::ShakesAct()) return false;
  // True is returned below even with no source running; the camera is then left unchanged.
  if (strongest_ >= 0) camera = Matrix34Multiply(camera, transform_);
  return true;
}

void ScriptCameraList::DropGone() {
  cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(),
                                [](const ObjectLink& camera) { return camera.Get() == nullptr; }),
                 cameras_.end());
}

bool ScriptCameraList::HasRoom() {
  // Dead links are cleared out only once the list is full, so the usual call costs just a size
  // check.
  if (cameras_.size() < kMaxCameras) return true;
  DropGone();
  return cameras_.size() < kMaxCameras;
}

size_t ScriptCameraList::Count() {
  DropGone();
  return cameras_.size();
}
