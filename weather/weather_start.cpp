// The weather at the start of a mission or of a world.
#include <algorithm>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "missions/records/arcade_intel.h"
#include "weather/simulated_weather.h"

namespace {

// The start values move to the forecast over half an hour, and the first
// random forecast comes then.
constexpr float kStartChange = 1800;
constexpr float kLeastStartWind = 0.1f;

float ClassFloat(const ParamEntry& worldClass, const char* key) { return worldClass.GetEntry(key)->GetFloat(); }

}  // namespace

void SimulatedWeather::InitFromIntel(const ArcadeIntel& intel) {
  StartFrom({intel.startWeather, intel.forecastWeather, intel.startFog, intel.forecastFog, intel.startWind});
}

void SimulatedWeather::InitFromConfig(const ParamEntry& worldClass) {
  StartFrom({ClassFloat(worldClass, "startWeather"), ClassFloat(worldClass, "forecastWeather"),
             ClassFloat(worldClass, "startFog"), ClassFloat(worldClass, "forecastFog"),
             ClassFloat(worldClass, "startWind")});
}

void SimulatedWeather::StartFrom(const StartValues& start) {
  WeatherControls& c = MutableControls();
  c.overcast.target = start.overcastForecast;
  c.overcast.current = start.overcast;
  c.overcast.rate = (c.overcast.target - c.overcast.current) / kStartChange;
  ApplyOvercast(c.overcast.current, true);
  c.fog.target = start.fogForecast;
  c.fog.current = start.fog;
  c.fog.rate = (c.fog.target - c.fog.current) / kStartChange;
  const float wind = std::max(start.wind, kLeastStartWind);
  // The first draw gives z, the second x: the start wind blows towards
  // positive x and z.
  const float z = (authority_.RandomFloat() * 0.9f + 0.1f) * wind;
  const float x = (authority_.RandomFloat() * 0.9f + 0.1f) * wind;
  SetWindVector(Vector3(x, 0, z));
  c.weatherTime = 0;
  c.nextWeatherChange = kStartChange;
}
