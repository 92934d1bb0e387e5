/*
 * Draws a point light's visible glow as either a flare shape or a camera-dependent sprite. The
 * scene's night factor decides whether a light without the by-day bit is shown, and it also sets
 * the sprite's colour and size. The vehicle variants reuse this drawing unchanged and only tie the
 * light's frame to their attachment.
 */
#include "entities/lights/light_point_visible.h"

#include <algorithm>
#include <utility>

#include "entities/lights/scene_lights.h"

namespace light_point_visible {
namespace {

constexpr float kNightOn = 0.01f;
// The sprite's size factor: large by day, small at night.
constexpr float kDaySpriteScale = 4000;
constexpr float kNightSpriteScale = 40;

// By day the glow shows its hue at full strength.
Color Normalised(Color c) {
  // The divisor is the brightest channel, capped at 1 / alpha. Colour (0.2, 0.1, 0.05) with alpha
  // 1 has peak 0.2 and becomes (1, 0.5, 0.25); the checks on alpha and peak keep black from being
  // divided by zero.
  const float peak = std::min(std::max({c.r, c.g, c.b}), c.a > 0 ? 1 / c.a : 0.0f);
  if (c.a > 0 && peak > 0) {
    c.r /= peak;
    c.g /= peak;
    c.b /= peak;
  }
  c.a = 1;
  return c;
}

// Linear between the two scales and clamped outside 0 to 1: a night factor of 0.5 gives 4000 -
// 3960 * 0.5 = 2020.
float SpriteScale(float night) {
  if (night < 0) return kDaySpriteScale;
  if (night > 1) return kNightSpriteScale;
  return kDaySpriteScale - (kDaySpriteScale - kNightSpriteScale) * night;
}

}  // namespace
}  // namespace light_point_visible

LightPointVisible::LightPointVisible(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, bool useSprite,
                                     float size, bool byDay)
    : LightPoint(diffuse, ambient),
      shape_(std::move(shape)),
      size_(size),
      useSprite_(useSprite),
      sprite_(new PointLight(TheSceneLights().PointLightShape(), 0)) {
  // The flag lives in the base class, so it is set once the base is built.
  SetDayLight(byDay);
}

LightPointVisible::LightPointVisible(bool useSprite)
    : useSprite_(useSprite), sprite_(new PointLight(TheSceneLights().PointLightShape(), 0)) {}

void LightPointVisible::PrepareDraw(LightDrawing& drawing, bool skip) {
  using namespace light_point_visible;
  if (skip) return;
  const float night = TheSceneLights().NightFactor();
  if ((Flags() & kLightByDay) == 0 && night < kNightOn) return;
  if (size_ <= 0) return;
  if (!useSprite_) {
    drawing.DrawFlare(shape_.Get(), Frame().Transform(), GetDiffuse(), size_);
    return;
  }
  sprite_->SetTransform(Frame().Transform());
  Color color = GetDiffuse();
  // Only a light with the by-day bit gets here below the threshold, as the others have already
  // returned.
  if (night < kNightOn) color = Normalised(color);
  const float distance2 = (drawing.CameraPosition() - Frame().Position()).SquaredSize();
  sprite_->SetSpriteColor(color);
  // Size falls with the squared distance: at full night, size 1 seen from 10 m gives 40 / 100 =
  // 0.4. A camera exactly at the light skips the division.
  sprite_->SetSpriteSize(distance2 > 0 ? SpriteScale(night) * size_ / distance2 : SpriteScale(night) * size_);
  drawing.QueueSprite(*sprite_);
}

LightPointOnVehicle::LightPointOnVehicle(Ref<LODShape> shape, const Color& diffuse, const Color& ambient,
                                         Entity* vehicle, const Vector3& modelPosition, float size)
    : LightPointVisible(std::move(shape), diffuse, ambient, true, size, false),
      AttachedOnVehicle(vehicle, modelPosition, Vector3(0, 0, 1), true) {
  // The attachment is the second base and is complete by now, so its frame can be bound. From here
  // on, Frame() on the light reads the attachment's frame and follows the vehicle without copying.
  BindFrame(AttachedOnVehicle::Frame());
}

LightPointOnVehicle::LightPointOnVehicle(Entity* vehicle, const Vector3& modelPosition)
    : LightPointVisible(true), AttachedOnVehicle(vehicle, modelPosition, Vector3(0, 0, 1), true) {
  BindFrame(AttachedOnVehicle::Frame());
}
