#pragma once
// The state a player entering the game gets of the running Landscape's
// weather; none while there is no Landscape or it holds the stand-in.

#include "network/server/world_weather.h"

class LandscapeWorldWeather final : public IWorldWeather {
 public:
  bool CurrentState(WeatherInitMessage& state) override;
};
