#pragma once
// The fog a visibility distance gives (density coefficient, start, end), the
// 256-entry tables drawing looks the fog amount up in, and the Scene's
// answers to the drawing engine's questions about water, fog, sky and
// camera.

#include <array>
#include <cstdint>

#include "engine/engine_scene_properties.h"

class Landscape;
class Scene;

// The fog of a visibility v: x the density coefficient (negative), y where
// it starts, z where it ends (v itself).
struct HorizonParams {
  float coef = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
};

// The haze values that shape the fog: the World's default haze distance
// (<= 0: none) and the landscape's haze coefficients (<= 0: unset).
struct HazeValues {
  float defaultHazeDistance = -1.0f;
  float hazeFogCoef = -1.0f;
  float hazeDistCoef = -1.0f;
};

HorizonParams HorizonParamsFor(float visibility, const HazeValues& haze);

// 1 - clamp((end - r) / (end - start), 0, 1) * exp(r * coef): 0 clear, 1 full.
float FogAmount(float distance, float start, float end, float coef);

// The fog amount (0 clear, 255 full) by squared distance: entry i at
// sqrt(i / 255 * end^2); the last entry is always full.
class FogTable {
 public:
  using Function = float (*)(float distance, float start, float end, float coef);

  void Build(float start, float end, float coef, Function function = &FogAmount);
  uint8_t Lookup(float distance2) const;
  uint8_t Entry(int32_t index) const { return table_[static_cast<size_t>(index)]; }
  float Start2() const { return start2_; }
  float End2() const { return end2_; }
  float InvEnd2() const { return invEnd2_; }

 private:
  std::array<uint8_t, 256> table_{};
  float start2_ = 0.0f;
  float end2_ = 1.0f;
  float invEnd2_ = 255.0f;
};

// What the engine reads of the Scene; the Scene owns it and hands it to the
// engine once its World is built.
class EngineProperties final : public EngineSceneProperties {
 public:
  explicit EngineProperties(const Scene& scene) : scene_(scene) {}

  void GetWaveParams(float& a, float& b, float& c) const override;
  const Vector3& GetCameraPosition() const override;
  const Vector3& GetCameraDirection() const override;
  void GetFogParams(EngineFogParams& out) const override;
  float GetSeaLevel() const override;
  void GetSkyColors(Color& first, Color& second) const override;
  float GetWaterGridScale() const override;
  EngineHorizonParams GetHorizonParams(float distance) const override;

 private:
  const Scene& scene_;
  // What the direction query answers by reference.
  mutable Vector3 direction_;
};
