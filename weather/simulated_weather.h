#pragma once
// The weather a world has: the Landscape's weather with its configuration
// from the world's "Weather" class (tables, fog, thunderbolt kinds and the
// temperature curves), its step (overcast, fog, rain and wind moving to
// their forecasts, the server drawing new ones), the cloud values that
// follow the overcast, and the temperatures it gives.

#include <array>

#include "landscape/weather.h"
#include "weather/temperature_curve.h"
#include "weather/thunderbolt.h"
#include "weather/thunderbolt_type.h"
#include "weather/vol_fog_settings.h"
#include "weather/weather_authority.h"
#include "weather/weather_ground.h"
#include "weather/weather_tables.h"

class ParamEntry;

// The four yearly curves and how overcast and sunlight change them.
struct TemperatureSettings {
  TemperatureCurve dayMax;
  TemperatureCurve dayMin;
  TemperatureCurve nightMax;
  TemperatureCurve nightMin;
  float overcastFactor = 0;
  float blackSurfaceDelta = 0;
  float whiteSurfaceDelta = 0;
};

class SimulatedWeather : public Weather {
 public:
  // Starts from a moderate overcast, no fog or rain, 1 m/s along x, its
  // clock at the game time; the authority and the ground outlive the
  // weather.
  explicit SimulatedWeather(WeatherAuthority& authority = DefaultAuthority(),
                            const WeatherGround& ground = RunningLandscapeGround());
  // The default authority: the network manager's side, the program-wide
  // generator, nothing published.
  static WeatherAuthority& DefaultAuthority();

  bool IsPresent() const override { return true; }

  // Moves every value by its speed for dt seconds (dt 0: only the scene's
  // fog), the server drawing new forecasts when they are due, strikes a
  // thunderbolt when the storm's pause is over, and then publishes what
  // changed.
  void Simulate(float dt) override;
  // The cloud values of the table at that overcast when it moved by more
  // than 0.001 since they were last set (or when forced); the sky's
  // overcast likewise.
  void ApplyOvercast(float overcast, bool force);

  float Overcast() const override { return Controls().overcast.current; }
  float Fog() const override { return Controls().fog.current; }
  float Rain() const override { return Controls().rain.current; }
  float RainDensity() const override { return Controls().rain.current; }
  float WindSpeed() const override { return Controls().wind.Size(); }
  CloudValues Clouds() const override { return clouds_; }
  float CloudTime() const override { return cloudTravel_; }
  float CloudDiffuse() const override;
  // The table's "waves" at the sky's overcast.
  float WaveHeight() const override;
  // The table's "lightingOvercast" at the sky's overcast: the overcast the
  // lighting tables are read at.
  float LightingOvercast() const;
  bool UseLightingNew() const override { return tables_.hasLightingNew; }
  bool LightingNewAt(float height, float sunSin, float cloud, LightingResult& out) const override;
  LightingResult LightingOldAt(float sunSin, float cloud) const override;
  float CloudSpeed() const { return cloudSpeed_; }
  float CloudOvercast() const { return cloudOvercast_; }
  float SkyOvercast() const { return skyOvercast_; }
  float NextLightning() const { return nextLightning_; }
  // The thunder of bolts that are gone, still rolling.
  const RollingThunder& Thunder() const { return *thunder_; }

  // See the base; the World's start resets rain and wind before.
  void InitFromIntel(const ArcadeIntel& intel) override;
  void InitFromConfig(const ParamEntry& worldClass) override;

  // Replaces the whole configuration, reporting what is missing or bad;
  // every table keeps at least one entry.
  void LoadConfig(const ParamEntry& weatherClass) override;

  // Air, black and white surface temperatures at the moment that many days
  // from the game clock's now.
  std::array<float, 3> GetTemperature(float offsetDays) const override;
  // The same, written to `out`; returns 1 - overcast.
  float Temperatures(float offsetDays, std::array<float, 3>& out) const;
  // From the last temperature asked: 0 at midnight, 1 at noon.
  float DayFactor() const { return dayFactor_; }

  const WeatherTables& Tables() const { return tables_; }
  const VolFogSettings& VolFog() const { return volFog_; }
  const ThunderboltType& ThunderboltNorm() const { return thunderboltNorm_; }
  const ThunderboltType& ThunderboltHeavy() const { return thunderboltHeavy_; }
  const TemperatureSettings& Temperature() const { return temperature_; }
  // Tests set the curves without a configuration.
  TemperatureSettings& MutableTemperature() { return temperature_; }

 protected:
  // A new overcast target takes its cloud values at once.
  void EvaluateOvercast(float target) override { ApplyOvercast(target, false); }

 private:
  void SimulateOvercastAndFog(float dt);
  void SimulateRain(float dt);
  void SimulateWind();
  // Above the storm's threshold, once the pause is over: a bolt near the
  // camera on the highest of five places the noise picks, its kind, place,
  // size and the next pause all from the noise at the time left to the
  // next weather change.
  void SimulateLightning();
  void SetSceneFog() const;
  void Publish();
  // Overcast and fog from their start values to their forecasts over half
  // an hour, the wind of at least 0.1 m/s from two draws.
  struct StartValues {
    float overcast = 0;
    float overcastForecast = 0;
    float fog = 0;
    float fogForecast = 0;
    float wind = 0;
  };
  void StartFrom(const StartValues& start);

  WeatherAuthority& authority_;
  const WeatherGround& ground_;
  Ref<RollingThunder> thunder_{new RollingThunder};
  CloudValues clouds_;
  float cloudSpeed_ = 0;
  float cloudTravel_ = 0;
  // -1: the first overcast applied sets the cloud values.
  float cloudOvercast_ = -1;
  float skyOvercast_ = 0.3f;
  float nextLightning_ = 0;
  WeatherTables tables_;
  VolFogSettings volFog_;
  ThunderboltType thunderboltNorm_;
  ThunderboltType thunderboltHeavy_;
  TemperatureSettings temperature_;
  // Written by every temperature asked, which the lighting reads after.
  mutable float dayFactor_ = 0;
};

// The factory the composition root installs: a new weather publishing
// through the network.
Ref<Weather> NewSimulatedWeather();
