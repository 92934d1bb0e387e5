#pragma once
// The stand-in of the sky and cloud kit: it keeps the keyframes, settings,
// times and places it is given and draws nothing. The keyframers' current
// keyframe is the one whose interval holds the last time of day set. The
// cloud geometry it answers is the slices it is given, lit by a colour whose
// red is the altitude asked (km).

#include <vector>

#include "weather/sky/sky_kit.h"

namespace zrn {

class RecordingSkyKit final : public SkyKit {
 public:
  void SetUniformSkyKeyframes(int count, float range) override;
  int SkyKeyframeCount() const override { return static_cast<int>(sky_.size()); }
  SkyKeyframe* SkyKeyframeAt(int index) override;
  int CurrentSkyKeyframe() const override { return CurrentOf(static_cast<int>(sky_.size())); }
  void SetSkyAutoBrightness(bool on) override { autoBrightness = on; }
  bool SkyAutoBrightness() const override { return autoBrightness; }
  void CalcAutoBrightnessForKeyframe(SkyKeyframe&) override { ++autoBrightnessCalculations; }
  void SetSkyRecalculate() override { ++skyRecalculations; }
  void ApplySkySettings(const SkyKitSkySettings& settings) override { skySettings = settings; }
  void SetNumAltitudes(int count) override { numAltitudes = count; }
  void SetSunOrMoon(float value) override { sunOrMoon = value; }
  void SetDaytime(float dayFraction) override { daytime = dayFraction; }
  void SetDateAndPlace(const SkyKitDate& value) override { date = value; }
  float SkyInterpolation() const override { return daytime; }
  bool SkyTime(float& dayFraction) const override;
  void UpdateSky(float dayFraction) override { lastSkyUpdate = dayFraction; }

  void SetUniformCloudKeyframes(int count, float range) override;
  int CloudKeyframeCount() const override { return static_cast<int>(clouds_.size()); }
  CloudKeyframe* CloudKeyframeAt(int index) override;
  int CurrentCloudKeyframe() const override { return CurrentOf(static_cast<int>(clouds_.size())); }
  void InitKeyframesFromClouds() override { ++cloudInits; }
  void RecalculateOffsets() override { ++offsetRecalculations; }
  // The volume takes the settings' extents, as the kit's cloud interface does.
  void ApplyCloudSettings(const SkyKitCloudSettings& settings) override {
    cloudSettings = settings;
    cloudWidth = settings.cloudWidth;
    cloudLength = settings.cloudLength;
  }
  void InitCloudGeometry(int gridSize, float maxDistance) override;
  void UpdateClouds(float dayFraction) override { lastCloudUpdate = dayFraction; }
  void WindOffset(float& x, float& y) const override { x = windX, y = windY; }
  void SetWindOffset(float x, float y) override { windX = x, windY = y; }
  void SetChurn(float value) override { churn = value; }
  float CloudVisibility(const Vector3&, const Vector3&) const override { return visibility; }
  void SetCameraPosition(const Vector3& position) override { camera = position; }

  bool HasCloudGeometry() const override { return cloudGeometry; }
  float CloudTimeFactor() const override { return timeFactor; }
  void MakeCloudGeometry(const Vector3& camera, const SkyKitView& view, float timeStep, bool inscatter) override;
  int32_t CloudElevationSteps() const override { return elevationSteps; }
  int32_t CloudSliceCount() const override { return static_cast<int32_t>(slices.size()); }
  bool MakeCloudSlice(int32_t index, SkyKitCloudSlice& slice) override;
  float CloudBaseZ() const override { return cloudBase; }
  float CloudHeight() const override { return cloudHeight; }
  float CloudWidth() const override { return cloudWidth; }
  float CloudLength() const override { return cloudLength; }
  Color SkyLightColour(float altitudeKm) const override { return Color(altitudeKm, 0.5f, 0.25f, 1); }
  Color Loss(const Vector3& position) const override { return Color(0.9f, 0.8f, 0.7f, 1); }
  Color Inscatter(const Vector3& position) const override { return Color(0.1f, 0.2f, 0.3f, 1); }
  bool CloudsLitOnDevice() const override { return litOnDevice; }
  bool CloudSecondFlag() const override { return secondFlag; }
  void CloudShaderValues(const SkyKitView&, SkyKitCloudShaderParameters& values) const override {
    values = shaderValues;
  }

  // What it was given, for the tests and the report.
  bool autoBrightness = false;
  int autoBrightnessCalculations = 0;
  int skyRecalculations = 0;
  int numAltitudes = 0;
  float sunOrMoon = 1;
  float daytime = 0;
  bool hasSkyTime = true;
  float lastSkyUpdate = -1;
  float lastCloudUpdate = -1;
  SkyKitDate date;
  SkyKitSkySettings skySettings;
  SkyKitCloudSettings cloudSettings;
  int cloudInits = 0;
  int offsetRecalculations = 0;
  int geometryGrid = 0;
  float geometryMaxDistance = 0;
  float windX = 0, windY = 0;
  float churn = 0;
  float visibility = 1;
  Vector3 camera;
  // The current keyframes when set: otherwise those of the daytime.
  int forcedCurrent = -1;
  // The cloud geometry it answers, and the last geometry step asked.
  bool cloudGeometry = false;
  float timeFactor = 1;
  int32_t elevationSteps = 0;
  std::vector<SkyKitCloudSlice> slices;
  float cloudBase = 4000, cloudHeight = 5000;
  // The cloud interface's extents until the settings give theirs.
  float cloudWidth = 40000, cloudLength = 40000;
  bool litOnDevice = true;
  bool secondFlag = false;
  SkyKitCloudShaderParameters shaderValues;
  int geometrySteps = 0;
  float lastGeometryStep = -1;
  bool lastInscatter = false;

 private:
  int CurrentOf(int count) const;
  std::vector<SkyKeyframe> sky_;
  std::vector<CloudKeyframe> clouds_;
};

}  // namespace zrn
