#include "weather/sky/sky_kit_renderers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace zrn {

SkyKitSkyRenderer::SkyKitSkyRenderer(SkyKit& kit, bool resizeOnChange, bool makeTextures, bool colourSky)
    : kit_(kit), resizeOnChange_(resizeOnChange), makeTextures_(makeTextures), colourSky_(colourSky) {
  autoBrightnessStrength_ = std::clamp(0.005f, 0.0f, 1.0f);
  SetAutoBrightness(true);
}

void SkyKitSkyRenderer::SetAutoBrightness(bool on) {
  autoBrightness_ = on;
  kit_.SetSkyAutoBrightness(on);
  if (!on) {
    for (int i = 0; i < kit_.SkyKeyframeCount(); ++i) {
      if (SkyKeyframe* k = kit_.SkyKeyframeAt(i)) k->brightnessAdjustment = 1.0f;
    }
  }
}

void SkyKitSkyRenderer::Simulate(float, float timeOfDay, const Vector3& cameraPosition, float sunOrMoon,
                                 const SkyKitDate* date) {
  kit_.SetCameraPosition(cameraPosition);
  kit_.SetSunOrMoon(sunOrMoon);
  SynchronizeTimeAndPlace(timeOfDay, date);
  kit_.UpdateSky(timeOfDay > 1 ? timeOfDay - 1 : timeOfDay);
}

void SkyKitSkyRenderer::SynchronizeTimeAndPlace(float timeOfDay, const SkyKitDate* date) {
  if (date != nullptr) {
    SkyKitDate place = *date;
    place.latitude = -date->latitude;
    kit_.SetDateAndPlace(place);
  }
  kit_.SetDaytime(timeOfDay > 1 ? timeOfDay - 1 : timeOfDay);
}

void SkyKitSkyRenderer::SetSkyTextureSize(int size) {
  if (!ready_ || sizes_[0] == size) return;
  sizes_[0] = size;
}

void SkyKitSkyRenderer::SetFadeTextureSize(int width, int height, int depth) {
  if (!ready_ || (sizes_[1] == width && sizes_[2] == height && sizes_[3] == depth)) return;
  sizes_[1] = width;
  sizes_[2] = height;
  sizes_[3] = depth;
}

void SkyKitSkyRenderer::ReleaseDeviceResources() {
  std::fill(std::begin(sizes_), std::end(sizes_), 0);
  ready_ = false;
}

SkyKitCloudRenderer::SkyKitCloudRenderer(SkyKit& kit) : kit_(kit) {
  for (int i = 0; i < kit_.CloudKeyframeCount(); ++i) {
    CloudKeyframe* k = kit_.CloudKeyframeAt(i);
    if (k == nullptr) continue;
    k->firstValue = 100;
    k->secondValue = 0.5f;
    k->cloudiness = 0.4f;
    k->cloudBaseKm = 4;
    k->cloudHeightKm = 5;
  }
  kit_.InitCloudGeometry(64, maxCloudDistance);
}

void SkyKitCloudRenderer::Step(float dtDays, float timeScale) {
  const float seconds = dtDays * timeScale * 60 * 60 * 24;
  float x = 0;
  float y = 0;
  kit_.WindOffset(x, y);
  x += state_.wind.x * seconds * windSpeedCoef;
  y += state_.wind.z * seconds * windSpeedCoef;
  kit_.SetWindOffset(x, y);
  kit_.SetChurn(timeScale * churn);
  float skyTime = 0;
  if (kit_.SkyTime(skyTime)) {
    kit_.UpdateClouds(skyTime * timeScale);
    const Vector3 point(cameraPosition_.x, cameraPosition_.z, cameraPosition_.y);
    cloudShadow_ = 1 - kit_.CloudVisibility(point, toLight_);
  }
}

void SkyKitCloudRenderer::SetCloudColors(const float first[4], const float second[4]) {
  std::copy(first, first + 4, state_.cloudColors[0]);
  std::copy(second, second + 4, state_.cloudColors[1]);
}

namespace {

bool TakeSize(int sizes[3], int width, int length, int depth) {
  if (width == 0 || length == 0 || depth == 0) return false;
  if (sizes[0] == width && sizes[1] == length && sizes[2] == depth) return false;
  sizes[0] = width;
  sizes[1] = length;
  sizes[2] = depth;
  return true;
}

}  // namespace

bool SkyKitCloudRenderer::SetCloudTextureSize(int width, int length, int depth) {
  return TakeSize(cloudSizes_, width, length, depth);
}

bool SkyKitCloudRenderer::SetSecondTextureSize(int width, int length, int depth) {
  return TakeSize(secondSizes_, width, length, depth);
}

void SkyKitCloudRenderer::ReleaseDeviceResources() {
  std::fill(std::begin(cloudSizes_), std::end(cloudSizes_), 0);
  std::fill(std::begin(secondSizes_), std::end(secondSizes_), 0);
}

float CircleFilter(float x) {
  constexpr float kEdge = 0.134f;
  const float d = 1 - x;
  const float root = std::sqrt(std::max(0.0f, 1 - d * d));
  return std::clamp((root - (1 - kEdge)) * (0.5f / kEdge) + 0.5f, 0.0f, 1.0f);
}

SkyKitTextureNames::Names SkyKitTextureNames::Next(const char* name) {
  Names names{};
  const int n = counter_++;
  std::snprintf(names.device, sizeof names.device, "SkyKitGpu_%d(%s)", n, name != nullptr ? name : "");
  std::snprintf(names.system, sizeof names.system, "SkyKitSys_%d(%s)", n, name != nullptr ? name : "");
  return names;
}

int64_t TexelOffset(int64_t index, int texelSize, int width, int height, int64_t rowPitch, int64_t slicePitch) {
  const int64_t slice = static_cast<int64_t>(width) * height;
  if (slice <= 0) return 0;
  const int64_t inSlice = index % slice;
  return (inSlice / width) * rowPitch + (index / slice) * slicePitch + texelSize * (inSlice % width);
}

}  // namespace zrn
