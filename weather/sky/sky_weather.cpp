/*
 * Drives the kit's sky and cloud keyframes from the game's overcast. Blend turns an overcast into
 * a pair of keyframe templates, ApplyUniformKeyframes spreads one pair over the whole day, and
 * Schedule gives the keyframes the overcast expected at their times while the weather changes.
 * Times are fractions of a day. The weather state lives in the cloud renderer, so SetWeatherState
 * and Simulate do nothing before Init. Each simulated frame reschedules if needed, then steps the
 * sky and after it the clouds.
 */
#include "weather/sky/sky_weather.h"

#include <algorithm>
#include <cmath>

namespace zrn {

namespace {

constexpr float kHalfDay = 0.5f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The kit's convention: azimuth from y towards x, elevation above the
// horizontal plane.
Vector3 AzimuthElevationToDirection(float azimuth, float elevation) {
  return Vector3(std::sin(azimuth) * std::cos(elevation), std::cos(azimuth) * std::cos(elevation),
                 std::sin(elevation));
}

// Blends through unit vectors, since angles wrap: azimuths of 350 and 10 degrees on the horizon
// meet at 0 halfway, not at 180. Angles are in radians in the code.
void BlendDirection(float t, float azLo, float elLo, float azHi, float elHi, float& az, float& el) {
  const Vector3 lo = AzimuthElevationToDirection(azLo, elLo);
  const Vector3 hi = AzimuthElevationToDirection(azHi, elHi);
  Vector3 d(Lerp(lo.x, hi.x, t), Lerp(lo.y, hi.y, t), Lerp(lo.z, hi.z, t));
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Opposite directions can cancel to a zero vector, which is left undivided and gives azimuth and
  // elevation 0.
  if (length > 0) d = Vector3(d.x / length, d.y / length, d.z / length);
  az = std::atan2(d.x, d.y);
  // Rounding can push z just past 1, where asin would give NaN.
  el = std::asin(std::clamp(d.z, -1.0f, 1.0f));
}

SkyKeyframe BlendSky(float t, const SkyKeyframe& lo, const SkyKeyframe& hi) {
  SkyKeyframe r;
  r.firstValue = Lerp(lo.firstValue, hi.firstValue, t);
  r.haze = Lerp(lo.haze, hi.haze, t);
  r.hazeBaseKm = Lerp(lo.hazeBaseKm, hi.hazeBaseKm, t);
  r.hazeScaleKm = Lerp(lo.hazeScaleKm, hi.hazeScaleKm, t);
  r.hazeEccentricity = Lerp(lo.hazeEccentricity, hi.hazeEccentricity, t);
  for (int i = 0; i < 4; ++i) {
    r.rayleigh[i] = Lerp(lo.rayleigh[i], hi.rayleigh[i], t);
    r.mie[i] = Lerp(lo.mie[i], hi.mie[i], t);
  }
  BlendDirection(t, lo.azimuth1, lo.elevation1, hi.azimuth1, hi.elevation1, r.azimuth1, r.elevation1);
  BlendDirection(t, lo.azimuth2, lo.elevation2, hi.azimuth2, hi.elevation2, r.azimuth2, r.elevation2);
  // Blended on a log scale, so halfway between 1 and 100 is 10. Both adjustments must be above
  // zero for the logarithm.
  r.brightnessAdjustment =
      std::pow(10.0f, Lerp(std::log10(lo.brightnessAdjustment), std::log10(hi.brightnessAdjustment), t));
  return r;
}

CloudKeyframe BlendCloud(float t, const CloudKeyframe& lo, const CloudKeyframe& hi) {
  CloudKeyframe r;
  r.firstValue = Lerp(lo.firstValue, hi.firstValue, t);
  r.secondValue = Lerp(lo.secondValue, hi.secondValue, t);
  r.thirdValue = Lerp(lo.thirdValue, hi.thirdValue, t);
  r.cloudiness = Lerp(lo.cloudiness, hi.cloudiness, t);
  r.cloudBaseKm = Lerp(lo.cloudBaseKm, hi.cloudBaseKm, t);
  r.cloudHeightKm = Lerp(lo.cloudHeightKm, hi.cloudHeightKm, t);
  r.directLight = Lerp(lo.directLight, hi.directLight, t);
  r.indirectLight = Lerp(lo.indirectLight, hi.indirectLight, t);
  r.ambientLight = Lerp(lo.ambientLight, hi.ambientLight, t);
  // Truncated toward zero; held to the integer range first.
  const float octaves = Lerp(static_cast<float>(lo.noiseOctaves), static_cast<float>(hi.noiseOctaves), t);
  // From 3 to 5 octaves at t 0.4 the blend is 3.8 and the result 3. The checks matter because
  // casting a NaN or an out-of-range float to an integer is undefined.
  r.noiseOctaves = std::isfinite(octaves) ? static_cast<int32_t>(std::clamp(octaves, -2.0e9f, 2.0e9f)) : 0;
  r.noisePersistence = Lerp(lo.noisePersistence, hi.noisePersistence, t);
  r.fractalAmplitude = Lerp(lo.fractalAmplitude, hi.fractalAmplitude, t);
  r.fractalWavelength = Lerp(lo.fractalWavelength, hi.fractalWavelength, t);
  r.extinction = Lerp(lo.extinction, hi.extinction, t);
  r.afterExtinction = Lerp(lo.afterExtinction, hi.afterExtinction, t);
  r.diffusivity = Lerp(lo.diffusivity, hi.diffusivity, t);
  r.afterDiffusivity = Lerp(lo.afterDiffusivity, hi.afterDiffusivity, t);
  return r;
}

// Whether k is one of `current`, current + 1 and current + 2, modulo n.
bool NearCurrent(int k, int current, int n) {
  // With n = 8 and current 7 the matches are 7, 0 and 1. With n of 3 or less every keyframe
  // matches. current must not be negative.
  for (int i = 0; i < 3; ++i) {
    if (k == (current + i) % n) return true;
  }
  return false;
}

}  // namespace

// The time and flag belong to the keyframe's place in the kit, so a template must not overwrite
// them.
void CopyCloudKeyframe(CloudKeyframe& dst, const CloudKeyframe& src) {
  const float time = dst.time;
  const uint8_t flag = dst.flag;
  dst = src;
  dst.time = time;
  dst.flag = flag;
}

SkyWeather::SkyWeather(SkyKit& kit) : kit_(kit) {}

void SkyWeather::Init(SkyKitSkyMaterial* skyMaterial, SkyKitCloudMaterial* cloudMaterial) {
  skyMaterial_ = skyMaterial;
  cloudMaterial_ = cloudMaterial;
  skyRenderer_ = std::make_unique<SkyKitSkyRenderer>(kit_, false, true, false);
  cloudRenderer_ = std::make_unique<SkyKitCloudRenderer>(kit_);
  skyRenderer_->SetMaterial(skyMaterial);
  cloudRenderer_->SetMaterial(cloudMaterial);
  kit_.InitKeyframesFromClouds();
  defaultSky_ = SkyKeyframe{};
  defaultCloud_ = CloudKeyframe{};
  defaultCloud_.cloudBaseKm = 4;
  defaultCloud_.cloudHeightKm = 5;
  // Comes last: it needs the cloud renderer, and its Refresh already blends from the defaults set
  // above.
  SetCloudGridSize(64);
}

int32_t SkyWeather::UpdateCloudGeometry(const SkyKitView& view) {
  return cloudRenderer_ ? cloudRenderer_->UpdateSkyWeatherGeometry(view) : 0;
}

void SkyWeather::UpdateSkyAndCloudHookup() {
  // Needs Init and both materials. The coordinate and interpolation are read from the kit at the
  // moment of the call.
  if (!skyRenderer_ || !cloudRenderer_ || skyMaterial_ == nullptr || cloudMaterial_ == nullptr) return;
  cloudMaterial_->TakeSkyTextures(*skyMaterial_, kit_.AltitudeTextureCoordinate(), kit_.SkyInterpolation());
}

void SkyWeather::SetCloudGridSize(int size) {
  if (size == cloudGridSize_ || !cloudRenderer_) return;
  kit_.InitCloudGeometry(size, cloudRenderer_->maxCloudDistance);
  // A size of 0 switches the grid off, and Simulate then returns at once.
  cloudRenderer_->State().cloudGridOn = size > 0;
  cloudGridSize_ = size;
  Refresh(true);
}

void SkyWeather::Refresh(bool force) {
  // With -1 as the last schedule time, the update at time 0 below sees a whole day gone by, which
  // is over half a day, so Schedule is called.
  if (force) lastScheduleTime_ = lastOvercast_ = lastWantedOvercast_ = -1;
  ApplyUniformKeyframes(0);
  if (skyRenderer_) skyRenderer_->SynchronizeTimeAndPlace(0, nullptr);
  UpdateWantedOvercast(true, 0);
}

void SkyWeather::SetWeatherState(float currentOvercast, float wantedOvercast, float transitionSeconds,
                                 float weatherTime, const Vector3& wind) {
  if (!cloudRenderer_) return;
  SkyWeatherState& state = cloudRenderer_->State();
  state.currentOvercast = currentOvercast;
  state.wantedOvercast = wantedOvercast;
  state.transitionSeconds = transitionSeconds;
  state.weatherTime = weatherTime;
  state.wind = wind;
  // The state must be stored first, because the forced schedule reads it.
  Refresh(true);
}

void SkyWeather::ApplyUniformKeyframes(float overcast) {
  const int n = keyframesPerDay_;
  if (n <= 0 || !skyRenderer_ || !cloudRenderer_) return;
  SkyKeyframe sky;
  CloudKeyframe cloud;
  Blend(overcast, sky, cloud);
  kit_.SetUniformSkyKeyframes(n, 1.0f);
  // The count is read after the uniform set is made, and the copy keeps each keyframe's own time.
  for (int i = 0; i < kit_.SkyKeyframeCount(); ++i) {
    if (SkyKeyframe* k = kit_.SkyKeyframeAt(i)) CopySkyKeyframe(*k, sky);
  }
  kit_.SetUniformCloudKeyframes(n, 1.0f);
  for (int i = 0; i < kit_.CloudKeyframeCount(); ++i) {
    if (CloudKeyframe* k = kit_.CloudKeyframeAt(i)) CopyCloudKeyframe(*k, cloud);
  }
  kit_.RecalculateOffsets();
}

void SkyWeather::Blend(float overcast, SkyKeyframe& sky, CloudKeyframe& cloud) const {
  if (weatherKeyframes_.empty()) {
    sky = defaultSky_;
    cloud = defaultCloud_;
    return;
  }
  // Expects the weather keyframes in ascending overcast. With keyframes at 0, 0.5 and 1, an
  // overcast of 0.6 stops at i = 2, so lo is 0.5, hi is 1 and t is 0.2. Beyond the last keyframe t
  // is held at 1.
  size_t i = 0;
  while (i + 1 < weatherKeyframes_.size() && weatherKeyframes_[i].overcast < overcast) ++i;
  if (i == 0) {
    sky = weatherKeyframes_[0].sky;
    cloud = weatherKeyframes_[0].cloud;
    return;
  }
  const WeatherKeyframe& lo = weatherKeyframes_[i - 1];
  const WeatherKeyframe& hi = weatherKeyframes_[i];
  const float span = hi.overcast - lo.overcast;
  const float t = span > 0 ? std::clamp((overcast - lo.overcast) / span, 0.0f, 1.0f) : 0.0f;
  // Close to either end the keyframe is taken whole, which spares it the trigonometric and
  // logarithmic round trip.
  if (!(t >= 1e-4f)) {
    sky = lo.sky;
    cloud = lo.cloud;
  } else if (t > 0.9999f) {
    sky = hi.sky;
    cloud = hi.cloud;
  } else {
    sky = BlendSky(t, lo.sky, hi.sky);
    cloud = BlendCloud(t, lo.cloud, hi.cloud);
  }
}

// Writes a template but keeps the destination's time, firstValue and further[1].
void SkyWeather::CopySkyKeyframe(SkyKeyframe& dst, const SkyKeyframe& src) {
  const float time = dst.time;
  const float first = dst.firstValue;
  const float last = dst.further[1];
  dst = src;
  dst.time = time;
  dst.firstValue = first;
  dst.further[1] = last;
  if (skyRenderer_ && skyRenderer_->AutoBrightness()) {
    if (!kit_.SkyAutoBrightness()) {
      kit_.SetSkyAutoBrightness(true);
      kit_.SetSkyRecalculate();
    }
    // Runs after the kept values are put back, so the kit works on the finished keyframe and not
    // on the template.
    kit_.CalcAutoBrightnessForKeyframe(dst);
  }
}

void SkyWeather::UpdateWantedOvercast(bool force, float timeOfDay) {
  if (!cloudRenderer_) return;
  const SkyWeatherState& state = cloudRenderer_->State();
  const float b = lastScheduleTime_;
  // Handles midnight: last scheduled at 0.9 and now 0.1 gives 0.2. A clock set back also counts as
  // wrapped, so 0.5 to 0.4 gives 0.9 and reschedules.
  const float since = timeOfDay < b ? timeOfDay - (b - 1) : timeOfDay - b;
  if (state.wantedOvercast != lastWantedOvercast_ || since > kHalfDay) Schedule(force, timeOfDay);
  lastOvercast_ = state.currentOvercast;
  lastWantedOvercast_ = state.wantedOvercast;
}

void SkyWeather::Schedule(bool force, float x) {
  if (!skyRenderer_ || !cloudRenderer_) return;
  const int n = kit_.SkyKeyframeCount();
  // One index k serves both sets, so their counts must agree.
  if (n <= 0 || n != kit_.CloudKeyframeCount()) return;
  lastScheduleTime_ = x;
  const SkyWeatherState& state = cloudRenderer_->State();
  const float c = state.currentOvercast;
  const float w = state.wantedOvercast;
  // Seconds to days: 21600 becomes 0.25.
  const float f = state.transitionSeconds / 86400.0f;
  const float g = x + f;
  // The double modulo brings a negative index into range: -1 with n = 8 becomes 7.
  const int hc = ((kit_.CurrentCloudKeyframe() % n) + n) % n;
  const int hs = ((kit_.CurrentSkyKeyframe() % n) + n) % n;
  keyframeOvercasts_.resize(static_cast<size_t>(n), 0.0f);
  const float interval = 1.0f / static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    SkyKeyframe* const sky = kit_.SkyKeyframeAt(k);
    CloudKeyframe* const cloud = kit_.CloudKeyframeAt(k);
    if (sky == nullptr || cloud == nullptr) continue;
    const float t = sky->time;
    float u = c;
    // The keyframe whose interval holds the present time keeps the current overcast, even when the
    // transition takes no time.
    if (t <= x && x <= t + interval) {
      u = c;
    } else if (f == 0) {
      u = w;
    } else if (w != c) {
      // The ramp from (x, c) to (g, w), at t today or tomorrow.
      const float at = x <= t ? t : t + 1;
      if (at <= x) {
        u = c;
      } else if (at >= g) {
        u = w;
      } else {
        // For x = 0.875, g = 1.125 and a keyframe at 0, at is 1, halfway along the ramp: from 0.2
        // to 0.8 that gives 0.5. Here x < at < g, so the divisor is above zero.
        u = c + (w - c) * (at - x) / (g - x);
      }
    }
    u = std::clamp(u, 0.0f, 1.0f);
    SkyKeyframe skyTemplate;
    CloudKeyframe cloudTemplate;
    Blend(u, skyTemplate, cloudTemplate);
    // Unless forced, the kit's current keyframe and the two after it are left alone. Sky and
    // clouds are tested separately, as their current indices can differ.
    if (force || !NearCurrent(k, hs, n)) {
      CopySkyKeyframe(*sky, skyTemplate);
      if (force) {
        CopyCloudKeyframe(*cloud, cloudTemplate);
        keyframeOvercasts_[static_cast<size_t>(k)] = u;
        continue;
      }
    }
    if (!NearCurrent(k, hc, n)) CopyCloudKeyframe(*cloud, cloudTemplate);
    keyframeOvercasts_[static_cast<size_t>(k)] = u;
  }
}

void SkyWeather::Simulate(float, float timeScale, float timeOfDay, const Vector3& cameraPosition, float sunOrMoon,
                          const SkyKitDate* date) {
  if (cloudGridSize_ <= 0 || !skyRenderer_ || !cloudRenderer_) return;
  float skyTime = timeOfDay;
  // Without a sky time from the kit, dt becomes 0.
  if (!kit_.SkyTime(skyTime)) skyTime = timeOfDay;
  const float dt = timeOfDay - skyTime;
  // The kit's old time is read above, before the sky step moves it on. Scheduling also precedes
  // that step, so the keyframer already updates from the new keyframes.
  UpdateWantedOvercast(false, timeOfDay);
  skyRenderer_->Simulate(dt, timeOfDay, cameraPosition, sunOrMoon, date);
  // Set before Step, which measures the cloud shadow at the camera.
  cloudRenderer_->SetCameraPosition(cameraPosition);
  cloudRenderer_->Step(dt, timeScale);
}

}  // namespace zrn
