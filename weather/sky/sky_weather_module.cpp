/*
 * Passes the world's settings, the weather state and the frame steps on to a sky weather that
 * exists only when a kit was given and the materials loaded. The constructor decides this once,
 * and from then on a null weather_ means there is none. Settings and states go through Present,
 * which logs the absence the first time; Step tests the pointer itself and stays silent.
 */
#include "weather/sky/sky_weather_module.h"

#include <utility>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"

SkyWeatherModule::SkyWeatherModule(std::unique_ptr<zrn::SkyKit> kit, bool materialsLoaded) : kit_(std::move(kit)) {
  if (!kit_ || !materialsLoaded) return;
  // The weather keeps a reference to the kit, so it is built on the member and not on the
  // moved-from parameter. As kit_ is declared before weather_, it is also destroyed after it.
  weather_ = std::make_unique<zrn::SkyWeather>(*kit_);
  weather_->Init();
}

bool SkyWeatherModule::Present() {
  if (weather_) return true;
  // Said at the first world set-up rather than at start-up, when the
  // report log is open.
  if (!absenceReported_) {
    absenceReported_ = true;
    LstF("Sky weather: the sky and cloud kit is not present, the sky follows no weather");
  }
  return false;
}

void SkyWeatherModule::ApplyWorldSettings(const ParamEntry& worldClass) {
  if (!Present()) return;
  const ParamEntryPtr sky = worldClass.FindEntry("SkyWeather");
  // A world without the class keeps the settings loaded before.
  if (sky && sky->IsClass()) weather_->LoadConfig(*sky);
}

void SkyWeatherModule::SetWeatherState(float currentOvercast, float wantedOvercast, float transitionSeconds,
                                       float weatherTime, const Vector3& wind) {
  if (Present()) weather_->SetWeatherState(currentOvercast, wantedOvercast, transitionSeconds, weatherTime, wind);
}

void SkyWeatherModule::Step(float engineTime, float timeScale, float timeOfDay, const Vector3& cameraPosition,
                            float sunOrMoon) {
  if (weather_) weather_->Simulate(engineTime, timeScale, timeOfDay, cameraPosition, sunOrMoon);
}
