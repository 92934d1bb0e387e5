// Arbitrary configuration text as a world's "Weather" class: the class
// named "Weather" (or the root when there is none) loaded into a weather,
// which then takes 100 steps as the server (drawing forecasts) with
// overcast changes between them. Every value the weather gives must stay a
// number within its range.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "weather/simulated_weather.h"
#include "weather/weather_authority.h"

namespace weather_config_fuzz {

namespace {

// The server's side with a fixed seed, so that a finding replays.
class FixedAuthority final : public WeatherAuthority {
 public:
  bool IsServer() const override { return true; }
  float RandomFloat() override { return random_.RandomFloat(); }

 private:
  RandomGenerator random_{7u, 0u};
};

void CheckUnit(float value) {
  if (!(value >= 0 && value <= 1)) std::abort();
}

void Check(const SimulatedWeather& weather) {
  const WeatherControls& c = weather.Controls();
  for (const WeatherComponent* component : {&c.overcast, &c.fog, &c.rain}) {
    CheckUnit(component->current);
    CheckUnit(component->target);
  }
  if (!std::isfinite(c.wind.x) || !std::isfinite(c.wind.z)) std::abort();
  if (weather.Tables().overcast.empty() || weather.Tables().lighting.empty()) std::abort();
  if (weather.VolFog().items.size() > VolFogSettings::kMaxItems) std::abort();
  const CloudValues clouds = weather.Clouds();
  if (!std::isnan(clouds.alpha)) CheckUnit(clouds.alpha);
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(weather_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const ReportLinesWhileSilenced quiet;
  ParamFile config("fuzz.cpp");
  auto memory = std::make_unique<QIStrStream>(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  QIPreprocessedStream in(std::move(memory));
  if (config.ParseStream(in) != LSOK) return 0;
  const ParamEntryPtr named = config.FindEntry("Weather");
  FixedAuthority authority;
  Ref<SimulatedWeather> weather(new SimulatedWeather(authority));
  if (named && named->IsClass()) {
    weather->LoadConfig(*named);
  } else {
    weather->LoadConfig(config);
  }
  Check(*weather);
  for (int step = 0; step < 100; ++step) {
    if (step % 25 == 10) weather->SetOvercast(step % 2 == 0 ? 1.0f : 0.0f, static_cast<float>(step), 0);
    weather->Simulate(step % 10 == 0 ? 3600.0f : 0.5f);
    Check(*weather);
    std::array<float, 3> temperatures{};
    weather->Temperatures(static_cast<float>(step) * 0.1f, temperatures);
  }
  weather = nullptr;
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace weather_config_fuzz
