/*
 * Holds the state that point lights and reflectors share: switching, colours, radius and the
 * cached world placement. SetWorldTransform and PrepareLitColors fill caches that the prepared
 * lighting queries read, so they must be called again after the frame, the colours or the scene
 * factors change. Heat haze, selection facts and brightness are worked out from the current fields
 * on each call.
 */
#include "entities/lights/light_positioned_colored.h"

#include <algorithm>

#include "core/math/scalar.h"
#include "entities/lights/scene_lights.h"

namespace light_positioned_colored {
namespace {

constexpr float kNightOn = 0.01f;
// Compared with a squared length, so a flare position within 0.001 of the origin counts as unset.
constexpr float kFlareSet = 1e-6f;
constexpr float kSmallestRadius = 1e-6f;

}  // namespace
}  // namespace light_positioned_colored

bool LightPositionedColored::IsOn() const { return (flags_ & kLightOn) != 0 && ShowsNow(); }

bool LightPositionedColored::ShowsNow() const {
  return (flags_ & kLightByDay) != 0 || TheSceneLights().NightFactor() >= light_positioned_colored::kNightOn;
}

void LightPositionedColored::CollectHeatHaze(LightDrawing& drawing) const {
  constexpr float kSmallestSpot = 10.0f;
  constexpr float kFadeInRate = 0.05f;
  constexpr float kFadeOutRate = 4.0f;
  constexpr float kFaintest = 0.01f;
  LightProjection projection;
  if (!drawing.Project(Frame().Position(), projection)) return;
  if (!(projection.depth > 0) || projection.depth > drawing.FarDistance()) return;
  // The projected diameter, shrinking with depth; the depth was checked as positive above.
  const float sizeX = 2 * heatHazeRadius_ / projection.depth * projection.scaleX;
  const float sizeY = 2 * heatHazeRadius_ / projection.depth * projection.scaleY;
  // The smaller side decides: 10 gives 0, 20 gives 0.5, and 30 or more gives 1. A smaller spot
  // turns negative and is dropped by the next test.
  const float fadeIn = std::min((std::min(sizeX, sizeY) - kSmallestSpot) * kFadeInRate, 1.0f);
  if (!(fadeIn >= 0)) return;
  // Full strength holds until depth times the fade rate reaches 0.75; at 0.9 the factor is 0.4,
  // and at 1 it is 0.
  const float fadeOut =
      std::min(1.0f, std::max(0.0f, kFadeOutRate * (1 - projection.depth * drawing.DistanceFade())));
  if (!(fadeIn * fadeOut >= kFaintest)) return;
  drawing.AddHeatHaze(HeatHazeSpot{projection.screenX, projection.screenY, projection.depthTerm, sizeX, sizeY,
                                   heatHazePower_ * fadeIn * fadeOut});
}

void LightPositionedColored::SetWorldTransform(const Matrix4& transform) {
  worldPosition_ = transform.TransformPoint(Frame().Position());
  // Normalized again because the transform may scale the direction.
  worldDirection_ = transform.TransformDirection(Frame().Orientation().Direction()).Normalized();
}

void LightPositionedColored::PrepareLitColors(const SceneLightFactors& factors, float multiplier) {
  using light_color::Scaled;
  using light_color::Sum;
  // Part of the diffuse colour spills into ambient. Ambient 0.2 and diffuse 1 with factors 0.5 and
  // 0.1 and multiplier 2 give (0.1 + 0.1) * 2 = 0.4.
  preparedAmbient_ =
      Scaled(Sum(Scaled(ambient_, factors.ambient), Scaled(diffuse_, factors.diffuseToAmbient)), multiplier);
  preparedDiffuse_ = Scaled(diffuse_, factors.diffuse * multiplier);
}

float LightPositionedColored::WeightedBrightness(const Vector3& weights) const {
  // Includes the intensity factor through Strength(), which Brightness() leaves out.
  return (0.299f * diffuse_.r * weights.x + 0.587f * diffuse_.g * weights.y + 0.114f * diffuse_.b * weights.z) *
         Strength();
}

bool LightPositionedColored::SelectionFacts(LightSelectionFacts& facts) const {
  facts.position = Frame().Position();
  // A position of exactly the origin is taken as not yet placed.
  facts.on = IsOn() && facts.position != Vector3();
  facts.flags = flags_;
  facts.brightness = Brightness();
  facts.intensity = WeightedBrightness({1, 1, 1});
  facts.size = radius_;
  facts.heatHazeRadius = heatHazeRadius_;
  facts.heatHazePower = heatHazePower_;
  return true;
}

float LightPositionedColored::Brightness() const { return diffuse_.Luminance() * brightness_; }

Vector3 LightPositionedColored::IntensitySource() const {
  return flarePosition_.SquaredSize() > light_positioned_colored::kFlareSet ? flarePosition_ : Frame().Position();
}

Vector3 LightPositionedColored::GetFlarePosition() const { return IntensitySource(); }

void LightPositionedColored::SetDayLight(bool on) {
  // Switching either way also resets the intensity factor to 1, so a custom factor has to be set
  // afterwards.
  flags_ = on ? flags_ | kLightByDay : flags_ & ~kLightByDay;
  intensityFactor_ = 1;
}

void LightPositionedColored::SetRadius(float radius) {
  radius_ = radius;
  // The floor keeps the inverse finite: radius 0 gives 1e6 instead of a division by zero.
  invRadius_ = 1 / std::max(radius, light_positioned_colored::kSmallestRadius);
}
