#pragma once
// The world's weather as a player entering the game needs it: the current
// state its client initialises its own weather from. The stand-in, for a
// server without a world, has none, and the player is sent nothing.

class WeatherInitMessage;

class IWorldWeather {
 public:
  virtual ~IWorldWeather() = default;
  // Fills the weather's current state; false when there is no weather.
  virtual bool CurrentState(WeatherInitMessage& state) = 0;
};

IWorldWeather& StandInWorldWeather();
