#pragma once
// The client's part for the weather messages the server sends (211 to
// 214): each goes to the process's weather; every other message to the
// next part. A message with a number that is not finite is dropped, said
// once in the report log and counted.

#include <cstdint>
#include <functional>

#include "network/manager/client_game.h"

class Weather;

class WeatherClientGame final : public IClientGame {
 public:
  // The weather a message goes to; null: none yet, the message is taken
  // and does nothing.
  using WeatherSource = std::function<Weather*()>;
  WeatherClientGame(IClientGame& next, WeatherSource weather);

  bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) override;
  // Messages dropped for a number that is not finite.
  int32_t Dropped() const { return dropped_; }

 private:
  void Drop(int32_t type);

  IClientGame& next_;
  WeatherSource weather_;
  int32_t dropped_ = 0;
};

// The running Landscape's weather, none without a Landscape.
Weather* ServerLandscapeWeather();
