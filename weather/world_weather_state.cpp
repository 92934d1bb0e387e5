/*
 * Fills the entering player's message from the running weather; when none is present it answers
 * false and leaves the message untouched.
 */
#include "weather/world_weather_state.h"

#include "landscape/weather.h"
#include "network/messages/network_bodies.h"
#include "weather/weather_client_game.h"
#include "weather/weather_messages.h"

bool LandscapeWorldWeather::CurrentState(WeatherInitMessage& state) {
  const Weather* const weather = ServerLandscapeWeather();
  if (weather == nullptr || !weather->IsPresent()) return false;
  FillWeatherInit(*weather, state);
  return true;
}
