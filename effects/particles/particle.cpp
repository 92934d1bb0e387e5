/*
 * Simulates one particle from birth to deletion: its constructor copies the starting values and
 * picks a random orientation, and each step then ages it, runs its timer scripts, applies drag,
 * gravity, buoyancy and wind, and refreshes transform and colour. Size, colour and animation speed
 * are sampled from arrays in the shared particle type by the fraction of life passed. Scripts go
 * through one installed runner, with a built-in one used when none is installed. Wind and surface
 * height come from the current landscape and count as zero without one.
 */
#include "effects/particles/particle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/strings/c_string.h"
#include "exprscript/script_file_search.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"

namespace {

constexpr float kParticleGravity = 9.8066f;
constexpr float kTwoPi = 6.28318530717959f;
// The special flags the scene gives its sprite models.
constexpr uint32_t kParticleSpriteFlags = 0x28C130;

// The runtime generator's draws: particles' kicks and start orientations
// use it rather than the program-wide one.
float RuntimeParticleDraw() { return static_cast<float>(std::rand()) / 32767.0f; }

// Spreads the fraction over count - 1 segments and finds the segment's start; subtracting a half
// before rounding acts as a floor. Five values at 0.3 give position 1.2 and index 1. A whole
// position may round to the segment before it, which interpolates to the same value. The count
// must be at least 1.
int32_t ParticleSampleIndex(int32_t count, float fraction, float& position) {
  position = static_cast<float>(count - 1) * fraction;
  int32_t index = static_cast<int32_t>(std::nearbyint(position - 0.5f));
  if (index < 0) index = 0;
  if (index > count - 1) index = count - 1;
  return index;
}

ParticleScripts& ParticleScriptsStandIn() {
  // Allocated once and never deleted, so it stays usable while other static objects are being
  // destroyed.
  static ParticleScripts* const standIn = new ParticleScripts();
  return *standIn;
}

ParticleScripts* installedParticleScripts = nullptr;

}  // namespace

// Values 1, 3, 2 at fraction 0.25 give position 0.5, index 0 and the result 2. The last index is
// returned as it is, because there is no next element to blend with.
float SampleParticleArray(const AutoArray<float>& values, float fraction, float empty) {
  const int32_t count = values.Size();
  if (count == 0) return empty;
  float position = 0.0f;
  const int32_t i = ParticleSampleIndex(count, fraction, position);
  if (i < count - 1) return values[i] + (values[i + 1] - values[i]) * (position - static_cast<float>(i));
  return values[i];
}

Color SampleParticleColors(const AutoArray<Color>& values, float fraction, const Color& empty) {
  const int32_t count = values.Size();
  if (count == 0) return empty;
  float position = 0.0f;
  const int32_t i = ParticleSampleIndex(count, fraction, position);
  if (i >= count - 1) return values[i];
  const Color& a = values[i];
  const Color& b = values[i + 1];
  const float t = position - static_cast<float>(i);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

CParticle::CParticle(const CParticleSourceBase& source, const ParticleInit& init, float lodCoef,
                     EntityType* entityType)
    : Entity(source.shape.Get(), entityType, CreationRecord{}) {
  Matrix3 rx;
  Matrix3 ry;
  Matrix3 rz;
  rx.SetRotationX(RuntimeParticleDraw() * kTwoPi);
  ry.SetRotationY(RuntimeParticleDraw() * kTwoPi);
  rz.SetRotationZ(RuntimeParticleDraw() * kTwoPi);
  const Matrix3 spin = rz * ry * rx;
  const float r1 = RuntimeParticleDraw();
  const float r2 = RuntimeParticleDraw();
  const float r3 = RuntimeParticleDraw();
  Vector3 axis{r3, r2, r1};
  Vector3 up = axis.Cross(Vector3{1, 0, 0});
  // An axis along x makes the first cross product zero, so y is tried instead. If all three draws
  // were 0 both products vanish, and the fixed pair below is used.
  if (up.SquaredSize() == 0.0f) up = axis.Cross(Vector3{0, 1, 0});
  if (axis.SquaredSize() == 0.0f) {
    axis = {1, 0, 0};
    up = {0, 1, 0};
  }
  Matrix3 axisFrame;
  axisFrame.SetDirectionAndUp(axis, up);
  spinFrame_ = axisFrame * spin;
  // Transposing a rotation inverts it. Only axisFrame is undone, not the spin, so at rotation 0
  // UpdateVisual still shows a random starting orientation.
  spinFrameInverse_.SetTransposed(axisFrame);

  lodCoef_ = lodCoef;
  // A source without a type gets a default one, so the other methods can use type_ without a null
  // check.
  type_ = source.type != nullptr ? source.type : Ref<CParticleType>(new CParticleType());
  const CParticleType& t = *type_;
  lifeTime_ = init.lifeTime;
  position_ = init.position;
  moveVelocity_ = init.moveVelocity;
  rotationVelocity_ = init.rotationVelocity;
  angle_ = init.angle;
  randomSizeCoef_ = init.sizeCoef;
  randomColorCoef_ = init.colorCoef;
  randomDirectionPeriod_ = init.randomDirectionPeriod;
  randomDirectionIntensity_ = init.randomDirectionIntensity;
  timerPeriod_ = t.timerPeriod;
  rubbing_ = t.rubbing;
  weight_ = t.weight;
  volume_ = t.volume;
  sizeCoef_ = t.sizeCoef;
  colorCoef_ = t.colorCoef;
  animationSpeedCoef_ = t.animationSpeedCoef;
  if (!source.animationName.IsEmpty()) ErrF("%s", "Skeletal animation not supported for particles");
  if (t.particleType == kParticleBillboard && source.shape != nullptr) {
    source.shape->AddSpecialFlags(kParticleSpriteFlags);
  }
  frameSequence_ = source.frameSequence;
  const float firstSpeed = t.animationSpeed.Size() > 0 ? t.animationSpeed[0] : 0.0f;
  // A sequence that does not loop and starts at a speed of 1000 or more begins at its end phase.
  if (firstSpeed >= 1000.0f && !frameSequence_.Loops()) animationPhase_ = 1.0f;
  // This comes last because it reads the fields set above; it gives the particle a transform and
  // colour before its first step.
  UpdateVisual(0.0f);
}

void CParticle::WarnTimerTooShort() {
  if (timerWarned_) return;
  timerWarned_ = true;
  // The null check matters because printing a null pointer with %s is undefined.
  LstF("Warning: Script %s not executed, param 'timePeriod' value is to small(%.4f)",
       type_->onTimerScript.CStr() != nullptr ? type_->onTimerScript.CStr() : "", timerPeriod_);
}

void CParticle::RunScript(const RString& name) const {
  ParticleScripts& scripts = TheParticleScripts();
  const float height = scripts.SurfaceHeight(position_.x, position_.z);
  // Scripts get x, z and then the height above the surface. Position (10, 25, 30) over a surface
  // at 20 becomes (10, 30, 5).
  scripts.Run(name, Vector3{position_.x, position_.z, position_.y - height});
}

void CParticle::Simulate(float deltaT, int32_t listIndex) {
  // Taken before the age advances, so the first step samples at 0 and a surviving particle never
  // samples past 1. Without a positive life time the middle of the arrays is used.
  const float fraction = lifeTime_ > 0.0f ? age_ / lifeTime_ : 0.5f;
  age_ += deltaT;
  if (age_ > lifeTime_) {
    if (!type_->beforeDestroyScript.IsEmpty()) RunScript(type_->beforeDestroyScript);
    SetDelete();
    return;
  }
  // Catches up on every period passed in a long step: at age 1.0 with period 0.3 and no earlier
  // run, the script runs three times. The check for tiny periods stops a period of 0 from looping
  // forever.
  while (lastTimerTime_ < age_ - timerPeriod_) {
    if (timerPeriod_ < 0.001f) {
      WarnTimerTooShort();
      break;
    }
    if (!type_->onTimerScript.IsEmpty()) RunScript(type_->onTimerScript);
    lastTimerTime_ += timerPeriod_;
  }

  const Vector3 wind = ParticleWind();
  const float drag = rubbing_ / (weight_ + 1.0f);
  // Drag depends on movement through the air, so wind is taken out here and added back once the
  // forces are applied.
  Vector3 relative = moveVelocity_ - wind;
  relative.y += -kParticleGravity * deltaT;
  const float speedSquared = relative.SquaredSize();
  const Vector3 resistance =
      speedSquared > std::numeric_limits<float>::min() ? relative * (std::sqrt(speedSquared) * drag) : Vector3{};
  float* const components[3] = {&relative.x, &relative.y, &relative.z};
  const float forces[3] = {resistance.x, resistance.y, resistance.z};
  for (int axis = 0; axis < 3; ++axis) {
    float& u = *components[axis];
    const float step = forces[axis] * deltaT;
    // Drag may slow a component but not reverse it: a speed of 2 with a step of 0.5 becomes 1.5,
    // and with a step of 3 becomes 0.
    if ((step > 0.0f && u > 0.0f) || (step < 0.0f && u < 0.0f)) u = std::fabs(step) >= std::fabs(u) ? 0.0f : u - step;
  }
  // No weight, no buoyancy: the term would divide by zero.
  if (weight_ > 0.0f) {
    // Volume 1 with weight 1.275 gains as much upward speed as gravity took away above; a lighter
    // particle of that volume rises.
    relative.y += static_cast<float>(static_cast<double>(volume_) / static_cast<double>(weight_) * 1.275 *
                                     static_cast<double>(kParticleGravity) * static_cast<double>(deltaT));
  }
  // Limits the speed relative to the wind to 10000 and keeps its direction.
  if (relative.SquaredSize() > 1e8f) relative *= 10000.0f / std::sqrt(relative.SquaredSize());
  moveVelocity_ = relative + wind;
  // The chance scales with the step length, so the average rate hardly depends on it: a 0.02 s
  // step with period 0.5 gives 4%. Each axis is kicked by up to the intensity either way.
  if (randomDirectionPeriod_ > 0.0f && RuntimeParticleDraw() < deltaT / randomDirectionPeriod_) {
    const float intensity = randomDirectionIntensity_;
    moveVelocity_.x += RuntimeParticleDraw() * 2.0f * intensity - intensity;
    moveVelocity_.y += RuntimeParticleDraw() * 2.0f * intensity - intensity;
    moveVelocity_.z += RuntimeParticleDraw() * 2.0f * intensity - intensity;
  }
  position_ += moveVelocity_ * deltaT;

  rotationVelocity_ -= rotationVelocity_ * drag * deltaT;
  rotation_ += rotationVelocity_ * deltaT;

  const float speed = SampleParticleArray(type_->animationSpeed, fraction, 0.0f);
  animationPhase_ += speed * animationSpeedCoef_ * deltaT;
  if (frameSequence_.Loops()) {
    // Keeps only the fraction, so 2.3 becomes 0.3. An exact 1.0 can stay 1.0, because halves round
    // to even.
    animationPhase_ -= std::nearbyint(animationPhase_ - 0.5f);
  } else if (animationPhase_ >= 1.0f) {
    animationPhase_ = 1.0f;
  }
  UpdateVisual(fraction);
}

void CParticle::UpdateVisual(float lifeFraction) {
  float size = SampleParticleArray(type_->size, lifeFraction, 1.0f) * sizeCoef_ * randomSizeCoef_;
  // The negated test also replaces NaN, and the minimum keeps the scale from reaching zero or
  // turning negative.
  if (!(size >= 1e-6f)) size = 1e-6f;
  Matrix3 turn;
  // Rotation is counted in whole turns, hence the factor of two pi.
  turn.SetRotationZ(kTwoPi * rotation_);
  Matrix3 orientation = spinFrame_ * turn * spinFrameInverse_;
  orientation.ScaleInPlace(size * lodCoef_);
  SetTransform(Matrix4{orientation, position_});
  Color color = SampleParticleColors(type_->color, lifeFraction, Color{0, 0, 0, 0});
  color = {color.r * colorCoef_.r * randomColorCoef_.r, color.g * colorCoef_.g * randomColorCoef_.g,
           color.b * colorCoef_.b * randomColorCoef_.b, color.a * colorCoef_.a * randomColorCoef_.a};
  const auto unit = [](float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); };
  // Red, green and blue are limited to 0 to 1, while alpha passes through unlimited.
  color_ = {unit(color.r), unit(color.g), unit(color.b), color.a};
}

void ParticleScripts::Run(const RString& name, const Vector3& scriptPosition) {
  if (name.IsEmpty()) return;
  // Names come from scripts and mods: only relative names are taken.
  if (!IsRelativeScriptName(name.CStr())) return;
  const char* const dot = std::strrchr(name.CStr(), '.');
  // The last extension decides, in either case of letters: .sqf names are searched for and
  // scheduled, and dropped silently if not found. Other names run as line scripts.
  if (dot != nullptr && StrICmp(dot, ".sqf") == 0) {
    const RString resolved = TheScriptFileSearch().FindScriptFile(name.CStr());
    if (!resolved.IsEmpty()) Schedule(resolved, scriptPosition);
    return;
  }
  RunLineScript(name, scriptPosition);
}

float ParticleScripts::SurfaceHeight(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

ParticleScripts& TheParticleScripts() {
  return installedParticleScripts != nullptr ? *installedParticleScripts : ParticleScriptsStandIn();
}

// Ownership does not pass, so the runner must outlive its installation. Null brings back the
// built-in one, and passing the returned pointer in again restores the previous runner.
ParticleScripts* InstallParticleScripts(ParticleScripts* scripts) {
  ParticleScripts* const previous = &TheParticleScripts();
  installedParticleScripts = scripts;
  return previous;
}

Vector3 ParticleWind() {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->GetWeather().Controls().wind : Vector3{};
}
