#include "network/server/world_weather.h"

#include "network/server/game_services.h"

namespace {

class StandInWeather final : public IWorldWeather {
 public:
  bool CurrentState(WeatherInitMessage&) override { return false; }
};

}  // namespace

IWorldWeather& StandInWorldWeather() {
  static StandInWeather weather;
  return weather;
}

IWorldWeather& ServerGameServices::Weather() const {
  return weather ? *weather : StandInWorldWeather();
}
