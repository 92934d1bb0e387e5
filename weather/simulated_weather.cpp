#include "weather/simulated_weather.h"

#include <cmath>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "landscape/landscape_world.h"

namespace {

constexpr float kDaysPerYear = 0.0027378509f;  // 1 / 365.25

// x - floor(x), the floor taken as the nearest integer to x - 0.5.
float Frac(float x) { return x - std::nearbyint(x - 0.5f); }

}  // namespace

void SimulatedWeather::LoadConfig(const ParamEntry& weatherClass) {
  tables_.Load(weatherClass);
  volFog_.Load(weatherClass);
  thunderboltNorm_.Load(*weatherClass.GetEntry("ThunderboltNorm"));
  thunderboltHeavy_.Load(*weatherClass.GetEntry("ThunderboltHeavy"));
  temperature_.dayMax.Load(weatherClass, "temperatureDayMax");
  temperature_.dayMin.Load(weatherClass, "temperatureDayMin");
  temperature_.nightMax.Load(weatherClass, "temperatureNightMax");
  temperature_.nightMin.Load(weatherClass, "temperatureNightMin");
  temperature_.overcastFactor = weatherClass.GetEntry("overcastTemperatureFactor")->GetFloat();
  temperature_.blackSurfaceDelta = weatherClass.GetEntry("blackSurfaceTemperatureDelta")->GetFloat();
  temperature_.whiteSurfaceDelta = weatherClass.GetEntry("whiteSurfaceTemperatureDelta")->GetFloat();
}

std::array<float, 3> SimulatedWeather::GetTemperature(float offsetDays) const {
  std::array<float, 3> out{};
  Temperatures(offsetDays, out);
  return out;
}

float SimulatedWeather::Temperatures(float offsetDays, std::array<float, 3>& out) const {
  const LandscapeWorld& world = TheLandscapeWorld();
  const float overcast = Controls().overcast.current;
  const float year = Frac(world.YearFraction() + offsetDays * kDaysPerYear);
  const float dayMax = temperature_.dayMax.Evaluate(year);
  const float dayMin = temperature_.dayMin.Evaluate(year);
  const float nightMax = temperature_.nightMax.Evaluate(year);
  const float nightMin = temperature_.nightMin.Evaluate(year);
  const float timeOfDay = Frac(Frac(offsetDays) + world.DayFraction());
  const float g = 1 - std::fabs(2 * timeOfDay - 1);
  dayFactor_ = g;
  const float hi = (1 - g) * nightMax + g * dayMax;
  const float lo = (1 - g) * nightMin + g * dayMin;
  const float k = temperature_.overcastFactor * (1 - overcast);
  const float loSun = lo + (hi - lo) * k * g;
  const float hiSun = hi - (hi - loSun) * k * (1 - g);
  const float air = (hiSun + loSun) / 2;
  const float sunlit = dayFactor_ > 0.5f ? 1.0f : 0.0f;
  out[0] = air;
  out[1] = air + sunlit * temperature_.blackSurfaceDelta * (1 - overcast);
  out[2] = air + sunlit * temperature_.whiteSurfaceDelta * (1 - overcast);
  return 1 - overcast;
}
