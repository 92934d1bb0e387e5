#pragma once
// A side of the test's choosing, drawing from a seeded generator and
// recording what it publishes.

#include <cstdint>
#include <vector>

#include "core/random/random_generator.h"
#include "landscape/weather.h"
#include "weather/weather_authority.h"

namespace weather_test {

class ScriptedAuthority final : public WeatherAuthority {
 public:
  bool IsServer() const override { return server; }
  float RandomFloat() override {
    ++draws;
    return random.RandomFloat();
  }
  void PublishUpdateNow(const Weather& weather) override { updatesNow.push_back(weather.Controls().updateNowMask); }
  void PublishForecast(const Weather&) override { ++forecasts; }

  bool server = true;
  RandomGenerator random{12345u, 0u};
  int draws = 0;
  std::vector<int32_t> updatesNow;
  int forecasts = 0;
};

}  // namespace weather_test
