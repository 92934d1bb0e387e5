#pragma once
// The lights that have a frame of their own (the world transform of a free
// light; a light on a vehicle is moved by its vehicle) and colours: the
// shared rules of point lights and reflectors.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/frame_base.h"
#include "core/math/matrix4.h"
#include "core/math/scalar.h"
#include "core/math/vector3.h"
#include "entities/lights/light.h"

// A light with a frame. The frame is its own unless a derived class that
// keeps one elsewhere (on a vehicle) binds it.
class LightPositioned : public Light {
 public:
  LightPositioned() = default;
  LightPositioned(const LightPositioned&) = delete;
  LightPositioned& operator=(const LightPositioned&) = delete;

  FrameBase& Frame() { return *frame_; }
  const FrameBase& Frame() const { return *frame_; }
  Vector3 OrderingPosition() const override { return frame_->Position(); }

 protected:
  void BindFrame(FrameBase& frame) { frame_ = &frame; }

 private:
  FrameBase ownFrame_;
  FrameBase* frame_ = &ownFrame_;
};

// Flag bits.
inline constexpr uint32_t kLightOn = 1u << 0;
inline constexpr uint32_t kLightByDay = 1u << 1;
inline constexpr uint32_t kLightHeatHaze = 1u << 2;

class LightPositionedColored : public LightPositioned {
 public:
  // White diffuse and ambient without colours.
  LightPositionedColored() = default;
  LightPositionedColored(const Color& diffuse, const Color& ambient) : diffuse_(diffuse), ambient_(ambient) {}

  // Bit 0 set and either bit 1 or a night factor of at least 0.01.
  bool IsOn() const;
  // Whether drawing shows the light now: by day only with bit 1.
  bool ShowsNow() const;
  // Where LightAtPrepared measures the distance from: the frame's
  // position here.
  virtual Vector3 LitFrom() const { return Frame().Position(); }

  float GetIntensityAt(const Vector3& point, const Vector3& direction) const override { return 0; }
  bool ContainsCamera(const Vector3& camera, float margin) const override { return false; }
  void SetWorldTransform(const Matrix4& transform) override;
  void PrepareLitColors(const SceneLightFactors& factors, float multiplier) override;
  float WeightedBrightness(const Vector3& weights) const override;
  float Brightness() const override;
  Color GetDiffuse() const override { return diffuse_; }
  Vector3 GetFlarePosition() const override;
  void SetDayLight(bool on) override;
  // On and placed away from the origin; its size is its radius.
  bool SelectionFacts(LightSelectionFacts& facts) const override;
  void SetAdaptationBoost(float boost) override { adaptationBoost_ = boost; }
  float AdaptationBoost() const { return adaptationBoost_; }
  // One spot at the frame's position, sized by the heat-haze radius and
  // faded in as it grows past 10 units on screen and out toward the far
  // distance; nothing before the near plane or beyond the far distance.
  void CollectHeatHaze(LightDrawing& drawing) const override;

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // Every writer of the radius keeps 1 / max(radius, 1e-6) with it.
  void SetRadius(float radius);
  float Radius() const { return radius_; }
  float InvRadius() const { return invRadius_; }
  const Color& Diffuse() const { return diffuse_; }
  const Color& Ambient() const { return ambient_; }
  void SetDiffuse(const Color& diffuse) { diffuse_ = diffuse; }
  void SetAmbient(const Color& ambient) { ambient_ = ambient; }
  const Color& PreparedDiffuse() const { return preparedDiffuse_; }
  const Color& PreparedAmbient() const { return preparedAmbient_; }
  float BrightnessFactor() const { return brightness_; }
  void SetBrightness(float brightness) { brightness_ = brightness; }
  float IntensityFactor() const { return intensityFactor_; }
  void SetIntensityFactor(float factor) { intensityFactor_ = factor; }
  const Vector3& WorldPosition() const { return worldPosition_; }
  const Vector3& WorldDirection() const { return worldDirection_; }
  void SetFlarePosition(const Vector3& position) { flarePosition_ = position; }
  void SetHeatHaze(float radius, float power) {
    heatHazeRadius_ = radius;
    heatHazePower_ = power;
  }
  float HeatHazeRadius() const { return heatHazeRadius_; }
  float HeatHazePower() const { return heatHazePower_; }
  float Phase() const { return phase_; }
  void SetPhase(float phase) { phase_ = phase; }

 protected:
  // The attenuation (1 - d / reach)^4 of a squared distance, 0 at or
  // beyond the reach; `invDistance` receives 1 / d (0 at d = 0).
  // Inline: it is asked for every light at every lit point.
  static float Attenuation(float squaredDistance, float reach, float invReach, float& invDistance) {
    invDistance = 0;
    if (!(squaredDistance < reach * reach)) return 0;
    if (squaredDistance <= kTinySquaredLength) return 1;
    invDistance = FastInvSqrt(squaredDistance);
    const float near = 1 - squaredDistance * invDistance * invReach;
    if (near <= 0) return 0;
    const float squared = near * near;
    return squared * squared;
  }
  // The brightness and intensity factors together.
  float Strength() const { return brightness_ * intensityFactor_; }
  // The source of the flare's intensity: the flare position when it is
  // set, else the frame's.
  Vector3 IntensitySource() const;

 private:
  uint32_t flags_ = kLightOn;
  float heatHazeRadius_ = 0;
  float heatHazePower_ = 0;
  float phase_ = 0;
  Vector3 worldPosition_;
  Vector3 worldDirection_;
  float radius_ = 50;
  float invRadius_ = 0.02f;
  Color preparedAmbient_{0, 0, 0, 0};
  Color preparedDiffuse_{0, 0, 0, 0};
  Color diffuse_;
  Color ambient_;
  float brightness_ = 1;
  float intensityFactor_ = 1;
  Vector3 flarePosition_;
  float adaptationBoost_ = 1;
};

// Colour arithmetic of the light rules, all four channels.
namespace light_color {
inline constexpr Color kNone{0, 0, 0, 0};
constexpr Color Scaled(const Color& c, float s) { return Color(c.r * s, c.g * s, c.b * s, c.a * s); }
constexpr Color Sum(const Color& a, const Color& b) { return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
}  // namespace light_color
