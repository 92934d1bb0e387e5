#pragma once
// The sky weather driver: it owns the kit's sky and cloud renderers, loads
// their settings and keyframes from the world's "SkyWeather" class, and
// each frame hands the kit the time of day, a time step, the camera and the
// sun-or-moon state. Its central decision is the overcast schedule: the
// kit keeps a fixed number of keyframes a day, and whenever the wanted
// overcast changes (or half a day has passed since the last schedule) they
// are rewritten so that the sky moves from the current overcast to the
// wanted one by the time the weather says the change completes.

#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "weather/sky/sky_kit.h"
#include "weather/sky/sky_kit_renderers.h"

class ParamEntry;

namespace zrn {

// One keyframe of the "Overcast" list: the sky and clouds at an overcast.
struct WeatherKeyframe {
  float overcast = 0;
  bool loaded = false;
  SkyKeyframe sky;
  CloudKeyframe cloud;
};

// The sequence files keyframes may name. Names are only registered: no
// file is opened, so no keyframe is ever found in one.
class SkySequenceCache {
 public:
  static constexpr size_t kMaxEntries = 10;
  // Resets both keyframes; false unless keyframe `index` of the sequence
  // could be copied, which never happens as no sequence is read.
  bool Find(const std::string& name, int index, SkyKeyframe& sky, CloudKeyframe& cloud);
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

class SkyWeather {
 public:
  // Keyframes a day are held to this range.
  static constexpr int kMaxKeyframesPerDay = 1024;

  explicit SkyWeather(SkyKit& kit);

  // Builds the renderers (keeping the sky and cloud materials, null where
  // none is), links the keyframers, resets the default keyframes and sets
  // the cloud grid (64), which refreshes the schedule.
  void Init(SkyKitSkyMaterial* skyMaterial = nullptr, SkyKitCloudMaterial* cloudMaterial = nullptr);
  // The cloud renderer's vertices for the view; how many were made.
  int32_t UpdateCloudGeometry(const SkyKitView& view);
  // The sky material's textures handed to the cloud material, with the
  // sky's altitude coordinate and interpolation; nothing without both.
  void UpdateSkyAndCloudHookup();
  // The world's "SkyWeather" class: every key is required.
  void LoadConfig(const ParamEntry& skyWeatherClass);
  // The game weather's state; reschedules at once.
  void SetWeatherState(float currentOvercast, float wantedOvercast, float transitionSeconds, float weatherTime,
                       const Vector3& wind);
  // One frame; only while the cloud grid is set.
  void Simulate(float engineTime, float timeScale, float timeOfDay, const Vector3& cameraPosition, float sunOrMoon,
                const SkyKitDate* date = nullptr);

  int CloudGridSize() const { return cloudGridSize_; }
  void SetCloudGridSize(int size);
  void Refresh(bool force);
  void ApplyUniformKeyframes(float overcast);
  // The sky and cloud templates at an overcast, blended from the weather
  // keyframes (or the defaults without any).
  void Blend(float overcast, SkyKeyframe& sky, CloudKeyframe& cloud) const;
  void UpdateWantedOvercast(bool force, float timeOfDay);
  void Schedule(bool force, float timeOfDay);

  int KeyframesPerDay() const { return keyframesPerDay_; }
  float LastScheduleTime() const { return lastScheduleTime_; }
  const std::vector<float>& KeyframeOvercasts() const { return keyframeOvercasts_; }
  const std::vector<WeatherKeyframe>& WeatherKeyframes() const { return weatherKeyframes_; }
  const SkyKeyframe& DefaultSkyKeyframe() const { return defaultSky_; }
  const CloudKeyframe& DefaultCloudKeyframe() const { return defaultCloud_; }
  const SkySequenceCache& Sequences() const { return sequences_; }
  SkyKitSkyRenderer* SkyRenderer() { return skyRenderer_.get(); }
  SkyKitCloudRenderer* CloudRenderer() { return cloudRenderer_.get(); }

  // Fills a sky and a cloud keyframe from a keyframe class; answers true.
  bool ReadKeyframe(const ParamEntry& keyframeClass, SkyKeyframe& sky, CloudKeyframe& cloud);

 private:
  void CopySkyKeyframe(SkyKeyframe& dst, const SkyKeyframe& src);
  void LoadSkySettings(const ParamEntry& c);
  void LoadCloudSettings(const ParamEntry& c);
  void LoadWeatherKeyframes(const ParamEntry& overcastClass);

  SkyKit& kit_;
  SkyKitSkyMaterial* skyMaterial_ = nullptr;
  SkyKitCloudMaterial* cloudMaterial_ = nullptr;
  std::unique_ptr<SkyKitSkyRenderer> skyRenderer_;
  std::unique_ptr<SkyKitCloudRenderer> cloudRenderer_;
  std::vector<WeatherKeyframe> weatherKeyframes_;
  SkyKeyframe defaultSky_;
  CloudKeyframe defaultCloud_;
  int keyframesPerDay_ = 8;
  float lastScheduleTime_ = -1;
  float lastOvercast_ = -1;
  float lastWantedOvercast_ = -1;
  std::vector<float> keyframeOvercasts_;
  int cloudGridSize_ = 0;
  SkySequenceCache sequences_;
};

// Copies the cloud values from the first after the time through the one
// after diffusivity.
void CopyCloudKeyframe(CloudKeyframe& dst, const CloudKeyframe& src);

}  // namespace zrn
