#pragma once
// The sky weather behind the Landscape's weather module: it exists only
// where the sky and cloud kit is present and both sky materials loaded;
// elsewhere (the dedicated server) it says so once, at the first world
// set-up or weather state, and does nothing.

#include <memory>

#include "landscape/weather.h"
#include "weather/sky/sky_kit.h"
#include "weather/sky/sky_weather.h"

class SkyWeatherModule final : public WeatherModule {
 public:
  static constexpr const char* kSkyMaterial = "graphics/materials/postprocess/sky_weather_sky.emat";
  static constexpr const char* kCloudMaterial =
      "graphics/materials/postprocess/sky_weather_cloud.emat";

  // The kit (null where none is present) and whether both materials loaded.
  SkyWeatherModule(std::unique_ptr<zrn::SkyKit> kit, bool materialsLoaded);

  // The world class's "SkyWeather" class, when it has one.
  void ApplyWorldSettings(const ParamEntry& worldClass) override;
  void SetWeatherState(float currentOvercast, float wantedOvercast, float transitionSeconds, float weatherTime,
                       const Vector3& wind) override;
  int HasWeather() const override { return weather_ ? weather_->CloudGridSize() : 0; }
  void Step(float engineTime, float timeScale, float timeOfDay, const Vector3& cameraPosition,
            float sunOrMoon) override;

  zrn::SkyWeather* Weather() { return weather_.get(); }

 private:
  // Whether the weather exists; the first time it does not, says so.
  bool Present();
  bool absenceReported_ = false;
  std::unique_ptr<zrn::SkyKit> kit_;
  std::unique_ptr<zrn::SkyWeather> weather_;
};
