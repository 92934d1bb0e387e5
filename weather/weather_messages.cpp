/*
 * Turns a weather's controls into message bodies and applies received bodies to a weather. The
 * filling functions only read the controls and write clock times as differences from weatherTime,
 * so two weathers with different clocks can agree on when a change comes. Each receive function
 * tests the floats it uses first and calls the setters only when they all pass, so a refused
 * message leaves no half-applied state. WeatherStateText prints a weather by way of the same
 * WeatherInitMessage that FillWeatherInit fills.
 */
#include "weather/weather_messages.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "landscape/weather.h"

namespace {

// Refuses both infinities as well as NaN; an empty list passes.
bool AllFinite(std::initializer_list<float> values) {
  for (const float value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool FiniteVector(const Vector3& v) { return AllFinite({v.x, v.y, v.z}); }

// With weatherTime at 100 and nextRainChange at 400 the delta is 300; a change time already behind
// the clock gives a negative one.
float RainDelta(const WeatherControls& c) { return c.nextRainChange - c.weatherTime; }
float NextChangeDelta(const WeatherControls& c) { return c.nextWeatherChange - c.weatherTime; }

}  // namespace

AppliedWeather ForecastOf(const Weather& weather) {
  const WeatherControls& c = weather.Controls();
  AppliedWeather forecast;
  forecast.overcast = c.overcast.target;
  forecast.fog = c.fog.target;
  forecast.rain = c.rain.target;
  forecast.rainDelta = RainDelta(c);
  forecast.windSpeed = c.wind;
  forecast.nextChangeDelta = NextChangeDelta(c);
  return forecast;
}

WeatherValues UpdateNowOf(const Weather& weather) {
  const WeatherControls& c = weather.Controls();
  WeatherValues values;
  // The mask tells the receiver which of the values below to take; they are filled in whatever the
  // mask holds.
  values.type = c.updateNowMask;
  values.overcast = c.overcast.current;
  values.fog = c.fog.current;
  values.rain = c.rain.current;
  values.rainDelta = RainDelta(c);
  values.nextChangeDelta = NextChangeDelta(c);
  return values;
}

// Shares the body type with UpdateNowOf but fills only the two storm items; the rest keep the
// values the type starts with.
WeatherValues StormOf(const Weather& weather) {
  const WeatherControls& c = weather.Controls();
  WeatherValues values;
  values.stormThreshold = c.stormDensity;
  values.lightningTimeout = c.stormTime;
  return values;
}

// Wanted and current values go side by side, so the receiver learns of a change still under way
// and not only of its end.
void FillWeatherInit(const Weather& weather, WeatherInitMessage& message) {
  const WeatherControls& c = weather.Controls();
  message.overcastWanted = c.overcast.target;
  message.overcast = c.overcast.current;
  message.fogWanted = c.fog.target;
  message.fog = c.fog.current;
  message.rainWanted = c.rain.target;
  message.rain = c.rain.current;
  message.rainDelta = RainDelta(c);
  message.stormThreshold = c.stormDensity;
  message.lightningTimeout = c.stormTime;
  message.windSpeed = c.wind;
  message.windMaxSpeed = c.windMaxSpeed;
  message.windFnSpeed = c.windSpeedOfChange;
  message.windFnMin = c.windFnMin;
  message.windFnMax = c.windFnMax;
  message.nextChangeDelta = NextChangeDelta(c);
}

bool ReceiveApplyWeather(Weather& weather, const ApplyWeatherMessage& message) {
  if (!AllFinite({message.overcast, message.fog, message.rain, message.rainDelta, message.nextChangeDelta}) ||
      !FiniteVector(message.windSpeed)) {
    return false;
  }
  // The second argument is the time the move takes, the third the time to the next change;
  // ReceiveWeatherUpdateNow fills them the other way round.
  weather.SetOvercast(message.overcast, message.nextChangeDelta, 0);
  weather.SetFog(message.fog, message.nextChangeDelta, 0);
  // Rain runs on its own change time, so it takes rainDelta and not nextChangeDelta.
  weather.SetRain(message.rain, message.rainDelta, 0);
  weather.SetWindVector(message.windSpeed);
  return true;
}

bool ReceiveWeatherInit(Weather& weather, const WeatherInitMessage& message) {
  if (!AllFinite({message.overcastWanted, message.overcast, message.fogWanted, message.fog, message.rainWanted,
                  message.rain, message.rainDelta, message.stormThreshold, message.lightningTimeout,
                  message.windMaxSpeed, message.windFnSpeed, message.windFnMin, message.windFnMax,
                  message.nextChangeDelta}) ||
      !FiniteVector(message.windSpeed)) {
    return false;
  }
  weather.TakeOvercast(message.overcastWanted, message.overcast);
  weather.TakeFog(message.fogWanted, message.fog);
  // One next change time serves overcast and fog together; rain has its own, set after its values.
  weather.SetNextWeatherChange(message.nextChangeDelta);
  weather.TakeRain(message.rainWanted, message.rain);
  weather.SetNextRainChange(message.rainDelta);
  weather.SetStorm(message.stormThreshold, message.lightningTimeout);
  weather.SetWindVector(message.windSpeed);
  weather.SetWindMaxSpeed(message.windMaxSpeed);
  weather.SetWindSpeedOfChange(message.windFnSpeed);
  weather.SetWindFnMin(message.windFnMin);
  weather.SetWindFnMax(message.windFnMax);
  return true;
}

bool ReceiveWeatherUpdateNow(Weather& weather, const WeatherUpdateNowMessage& message) {
  // The test covers values outside the mask as well: a NaN fog refuses even a message that changes
  // only the overcast.
  if (!AllFinite({message.overcast, message.fog, message.rain, message.rainDelta, message.nextChangeDelta})) {
    return false;
  }
  // The bits are independent: with only the fog and rain bits set the overcast stays as it is, and
  // a mask without any of the three changes nothing.
  if (message.type & WeatherControls::kOvercastBit) weather.SetOvercast(message.overcast, 0, message.nextChangeDelta);
  if (message.type & WeatherControls::kFogBit) weather.SetFog(message.fog, 0, message.nextChangeDelta);
  if (message.type & WeatherControls::kRainBit) weather.SetRain(message.rain, 0, message.rainDelta);
  return true;
}

bool ReceiveWeatherStorm(Weather& weather, const WeatherStormMessage& message) {
  if (!AllFinite({message.stormThreshold, message.lightningTimeout})) return false;
  weather.SetStorm(message.stormThreshold, message.lightningTimeout);
  return true;
}

std::string WeatherStateText(const WeatherInitMessage& state) {
  const std::pair<const char*, float> items[] = {
      {"overcastWanted", state.overcastWanted}, {"overcast", state.overcast},
      {"fogWanted", state.fogWanted},           {"fog", state.fog},
      {"rainWanted", state.rainWanted},         {"rain", state.rain},
      {"rainDelta", state.rainDelta},           {"stormThreshold", state.stormThreshold},
      {"lightningTimeout", state.lightningTimeout}, {"windSpeed.x", state.windSpeed.x},
      {"windSpeed.y", state.windSpeed.y},       {"windSpeed.z", state.windSpeed.z},
      {"windMaxSpeed", state.windMaxSpeed},     {"windFnSpeed", state.windFnSpeed},
      {"windFnMin", state.windFnMin},           {"windFnMax", state.windFnMax},
      {"nextChangeDelta", state.nextChangeDelta},
  };
  std::string text;
  // Nine significant digits are enough to tell any two different floats apart, and a text as long
  // as -1.17549435e-38 has 15 characters, so it fits with its ending zero.
  char number[32];
  for (const auto& [name, value] : items) {
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
    if (!text.empty()) text += ", ";
    text += name;
    text += ' ';
    text += number;
  }
  return text;
}

std::string WeatherStateText(const Weather& weather) {
  // The player item is not set here, and the text does not show it.
  WeatherInitMessage state;
  FillWeatherInit(weather, state);
  return WeatherStateText(state);
}
