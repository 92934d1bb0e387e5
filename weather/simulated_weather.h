#pragma once
// The weather a world has: the Landscape's weather with its configuration
// from the world's "Weather" class (tables, fog, thunderbolt kinds and the
// temperature curves) and the temperatures it gives.

#include <array>

#include "landscape/weather.h"
#include "weather/temperature_curve.h"
#include "weather/thunderbolt_type.h"
#include "weather/vol_fog_settings.h"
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
  bool IsPresent() const override { return true; }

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

 private:
  WeatherTables tables_;
  VolFogSettings volFog_;
  ThunderboltType thunderboltNorm_;
  ThunderboltType thunderboltHeavy_;
  TemperatureSettings temperature_;
  // Written by every temperature asked, which the lighting reads after.
  mutable float dayFactor_ = 0;
};
