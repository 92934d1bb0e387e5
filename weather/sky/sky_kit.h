#pragma once
// The narrow face of the sky and cloud kit: the keyframers with their
// keyframe storage, the renderers' time, place and wind setters, and the
// settings the world's "SkyWeather" class gives them. The kit itself is an
// outside product; the driver, the configuration reader and the renderer
// wrappers reach it only through this interface.

#include <cstdint>
#include <vector>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "weather/sky/sky_kit_material.h"

namespace zrn {

// One sky keyframe's values after the kit's time, with the defaults every
// new or reset keyframe gets.
struct SkyKeyframe {
  float time = 0;  // fraction of the day
  float firstValue = 0.5f;
  float rayleigh[4] = {0.00749f, 0.01388f, 0.02878f, 0};
  float mie[4] = {0.0046f, 0.0046f, 0.0046f, 0};
  float haze = 1.0f;
  float hazeBaseKm = 1.0f;
  float hazeScaleKm = 0.5f;
  float hazeEccentricity = 0.82f;
  float azimuth1 = 0, elevation1 = 0;
  float elevation2 = 0, azimuth2 = 0;
  float brightnessAdjustment = 1.0f;
  float further[2] = {0, 0};
};

// One cloud keyframe's values after the kit's time, with their defaults.
struct CloudKeyframe {
  float time = 0;
  float firstValue = 0;
  float secondValue = 0, thirdValue = 0;
  float cloudiness = 0.5f;
  float cloudBaseKm = 3.0f;
  float cloudHeightKm = 4.0f;
  float directLight = 1.0f;
  float indirectLight = 1.0f;
  float ambientLight = 1.0f;
  int32_t noiseOctaves = 3;
  float noisePersistence = 0.45f;
  float fractalAmplitude = 2.2f;
  float fractalWavelength = 220;
  float extinction = 1.7f;
  float afterExtinction = 0;
  float diffusivity = 0.01f;
  float afterDiffusivity = 0;
  uint8_t flag = 0;
};

// The sky keyframer's settings of the "SkyWeather" class, clamped.
struct SkyKitSkySettings {
  float maxDistanceKm = 0;
  float maxAltitudeKm = 0;
  uint32_t fadeElevations = 0;
  uint32_t fadeDistances = 0;
  int32_t numAltitudes = 0;
  bool earthTest = false;
  float autoBrightnessStrength = 0;
  bool autoBrightness = false;
  float moonIrradianceCoef = 0;
};

// The cloud interface's and the cloud geometry helper's settings.
struct SkyKitCloudSettings {
  int32_t gridWidth = 0, gridLength = 0, gridHeight = 0;
  float cloudWidth = 0, cloudLength = 0;
  bool wrap = false;
  int32_t noiseResolution = 0;
  float noisePeriod = 0, opticalDensity = 0, alphaSharpness = 0, selfShadowScale = 0, mieAsymmetry = 0;
  float minimumLightElevationDegrees = 0;
  int32_t helperElevationSteps = 0, helperAzimuthSteps = 0;
  float curvedEarth = 0, effectiveEarthRadius = 0;
  bool adjustCurvature = false;
  float nearCloudFade = 0, churn = 0;
  int32_t helperLayers = 0;
  float helperMaxDistance = 0;
};

// The game date and place the sky's sidereal interface follows.
struct SkyKitDate {
  int year = 0, month = 0, day = 0;
  float latitude = 0;  // radians, north positive
};

// The view the clouds are made for: the camera, its axes and projection.
struct SkyKitView {
  Vector3 position;
  Vector3 direction{0, 0, 1};
  Vector3 up{0, 1, 0};
  // The projection's horizontal and vertical scales and its near and far
  // distances, as the kit's frustum takes them.
  float projection[4] = {1, 1, 0.1f, 10000};
  bool viewFlag = false;
};

// A vertex of the kit's cloud geometry, with the elevation step of the
// slice's light table its height takes its colour from.
struct SkyKitGeometryVertex {
  Vector3 position;
  Vector3 second;
  float further[2] = {0, 0};
  int32_t elevation = 0;
};

// One slice of the cloud geometry: its distance from the camera (metres)
// and its quad strips, each with its vertices in its index order.
struct SkyKitCloudSlice {
  float distance = 0;
  std::vector<std::vector<SkyKitGeometryVertex>> strips;
};

class SkyKit {
 public:
  virtual ~SkyKit() = default;

  // The sky keyframer. Keyframes are owned by the kit; a pointer stays
  // valid until the count changes. Null for an index out of range.
  virtual void SetUniformSkyKeyframes(int count, float range) = 0;
  virtual int SkyKeyframeCount() const = 0;
  virtual SkyKeyframe* SkyKeyframeAt(int index) = 0;
  virtual int CurrentSkyKeyframe() const = 0;
  virtual void SetSkyAutoBrightness(bool on) = 0;
  virtual bool SkyAutoBrightness() const = 0;
  virtual void CalcAutoBrightnessForKeyframe(SkyKeyframe& keyframe) = 0;
  virtual void SetSkyRecalculate() = 0;
  virtual void ApplySkySettings(const SkyKitSkySettings& settings) = 0;
  virtual void SetNumAltitudes(int count) = 0;
  // Which light the sky follows (1 the sun, 0 the moon) and the time of day.
  virtual void SetSunOrMoon(float sunOrMoon) = 0;
  virtual void SetDaytime(float dayFraction) = 0;
  virtual void SetDateAndPlace(const SkyKitDate& date) = 0;
  virtual float SkyInterpolation() const = 0;
  // Where the camera's altitude lies in the sky's textures.
  virtual float AltitudeTextureCoordinate() const { return 0; }
  // The sky interface's time of day; false while the kit has none.
  virtual bool SkyTime(float& dayFraction) const = 0;
  virtual void UpdateSky(float dayFraction) = 0;

  // The cloud keyframer.
  virtual void SetUniformCloudKeyframes(int count, float range) = 0;
  virtual int CloudKeyframeCount() const = 0;
  virtual CloudKeyframe* CloudKeyframeAt(int index) = 0;
  virtual int CurrentCloudKeyframe() const = 0;
  virtual void InitKeyframesFromClouds() = 0;
  virtual void RecalculateOffsets() = 0;
  virtual void ApplyCloudSettings(const SkyKitCloudSettings& settings) = 0;
  virtual void InitCloudGeometry(int gridSize, float maxDistance) = 0;
  virtual void UpdateClouds(float dayFraction) = 0;
  // The clouds' wrap offset in the kit's x and y, and the churn.
  virtual void WindOffset(float& x, float& y) const = 0;
  virtual void SetWindOffset(float x, float y) = 0;
  virtual void SetChurn(float churn) = 0;
  // How much of the light reaches the point through the clouds (0 .. 1).
  virtual float CloudVisibility(const Vector3& point, const Vector3& toLight) const = 0;

  virtual void SetCameraPosition(const Vector3& position) = 0;

  // --- the cloud geometry and lighting the cloud renderer fills its
  // vertices and shader values from; a kit without them answers that none
  // is there ---
  // The cloud interface, geometry helper, sky interface and keyframer.
  virtual bool HasCloudGeometry() const { return false; }
  virtual float CloudTimeFactor() const { return 1; }
  // The geometry helper's step for the camera and view over the sky time
  // step, then the irradiance at the cloud base, the view's frustum and
  // the geometry, with the inscatter factors when asked.
  virtual void MakeCloudGeometry(const Vector3& camera, const SkyKitView& view, float timeStep, bool inscatter) {}
  virtual int32_t CloudElevationSteps() const { return 0; }
  virtual int32_t CloudSliceCount() const { return 0; }
  virtual bool MakeCloudSlice(int32_t index, SkyKitCloudSlice& slice) { return false; }
  // The cloud volume, metres.
  virtual float CloudBaseZ() const { return 0; }
  virtual float CloudHeight() const { return 0; }
  virtual float CloudWidth() const { return 0; }
  virtual float CloudLength() const { return 0; }
  virtual Color SkyLightColour(float altitudeKm) const { return Color(0, 0, 0, 0); }
  virtual Color Loss(const Vector3& position) const { return Color(1, 1, 1, 1); }
  virtual Color Inscatter(const Vector3& position) const { return Color(0, 0, 0, 0); }
  // Whether the cloud renderer lights its vertices on the device (then
  // they carry no loss and inscatter), and its other drawing flag.
  virtual bool CloudsLitOnDevice() const { return true; }
  virtual bool CloudSecondFlag() const { return false; }
  // The kit's own shader values for the view: lightning brightnesses as
  // the kit gives them, light responses before the renderer's
  // coefficients, and the rest as they are used.
  virtual void CloudShaderValues(const SkyKitView& view, SkyKitCloudShaderParameters& values) const {}
};

}  // namespace zrn
