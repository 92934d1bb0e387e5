/*
 * Carries one puff from a scale of 0 to its full size. The creator sets its parameters, speed,
 * fade and colour table; each Simulate call then updates growth, speed, position and colour before
 * handing the step to Smoke::Simulate. Tint coefficients must be in place before SetColorTable,
 * which multiplies them in at once.
 */
#include "effects/smoke/cloudlet.h"

#include <algorithm>
#include <cmath>

#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"

// The clamp at 0 keeps a long step from reversing the motion: at friction 1.5 and 0.1 s, a speed
// of 1 becomes 0.85 and -0.1 becomes 0.
float DampCloudletSpeed(float speed, float friction, float deltaT) {
  const float step = std::fabs(friction) * deltaT;
  if (speed > 0.0f) return std::max(speed - step, 0.0f);
  if (speed < 0.0f) return std::min(speed + step, 0.0f);
  return speed;
}

Cloudlet::Cloudlet(LODShape* shape, float animationPeriod, float timeToLive)
    : Smoke(shape, GVehicleTypeBank().New("#smoke"), animationPeriod, timeToLive) {
  if (shape != nullptr) shape->AddSpecialFlags(kCloudletShapeFlags);
}

void Cloudlet::SetFade(float fadeInSeconds, float fadeOutSeconds) {
  fadeIn_ = fadeInTime_ = fadeInSeconds;
  invFadeIn_ = fadeInSeconds > 0.0f ? 1.0f / fadeInSeconds : 0.0f;
  fadeOut_ = fadeOutTime_ = fadeOutSeconds;
  invFadeOut_ = fadeOutSeconds > 0.0f ? 1.0f / fadeOutSeconds : 0.0f;
}

void Cloudlet::SetColorTable(float colorT, float colorSpeed, Ref<CloudletTTable> table) {
  colorT_ = colorT;
  colorSpeed_ = colorSpeed;
  colorTable_ = std::move(table);
  const Color base = colorTable_ != nullptr ? colorTable_->GetColor(colorT_) : kWhite;
  color_ = {base.r * colorCoef.r, base.g * colorCoef.g, base.b * colorCoef.b, base.a * colorCoef.a};
}

float Cloudlet::VisualRadius() const { return 0.5f * CurrentState().Scale(); }

void Cloudlet::Simulate(float deltaT, int32_t level) {
  if (growUpTime > 0.0f) {
    // Taken before the countdown, so the first step still has scale 0; with growUp 0.2, 0.1 s left
    // gives 0.5.
    grow = 1.0f - growUpTime * invGrowUp;
    growUpTime -= deltaT;
  } else {
    grow = 1.0f;
  }

  Vector3& speed = GetSpeedRef();
  speed.y += deltaT * accY;
  speed.x = DampCloudletSpeed(speed.x, frictionX, deltaT);
  speed.z = DampCloudletSpeed(speed.z, frictionZ, deltaT);
  // Bounds given the wrong way round hold the speed at the lower one.
  speed.y = std::max(std::min(speed.y, maxYSpeed), minYSpeed);
  const Vector3 moved = speed;

  SetFrameScale(size * grow);
  SetFramePosition(CurrentState().Position() + moved * deltaT);

  colorT_ += deltaT * colorSpeed_;
  const Color base = colorTable_ != nullptr ? colorTable_->GetColor(colorT_) : kWhite;
  color_ = {base.r * colorCoef.r, base.g * colorCoef.g, base.b * colorCoef.b, base.a * colorCoef.a};

  Smoke::Simulate(deltaT, level);
}
