#pragma once
// The weather's four network messages: what a weather puts into each, and
// what a received one does to a weather. Times travel as seconds from the
// sender's now, never as its weather clock.
//
// A received message with a number that is not finite changes nothing
// (the receive answers false): a NaN would pass every clamp and stay.

#include <string>

#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/messages/network_bodies.h"

class Weather;

// ApplyWeather: the forecast (the wanted values), the wind, and the times
// to the next weather and rain changes. Its "wind" item stays 0.
AppliedWeather ForecastOf(const Weather& weather);
// WeatherUpdateNow: the update-now mask and the current values.
WeatherValues UpdateNowOf(const Weather& weather);
// WeatherStorm: the storm's threshold and lightning timeout.
WeatherValues StormOf(const Weather& weather);
// WeatherInit: the whole state; the caller sets "player".
void FillWeatherInit(const Weather& weather, WeatherInitMessage& message);

// The receiver moves to the forecast in the sender's time left, at once
// where that is none; the "wind" item is not read.
bool ReceiveApplyWeather(Weather& weather, const ApplyWeatherMessage& message);
// The whole state, the values as they came.
bool ReceiveWeatherInit(Weather& weather, const WeatherInitMessage& message);
// The components of the mask change at once, the next change after the
// sender's time left.
bool ReceiveWeatherUpdateNow(Weather& weather, const WeatherUpdateNowMessage& message);
bool ReceiveWeatherStorm(Weather& weather, const WeatherStormMessage& message);

// The state WeatherInit carries, as "name value" pairs in its order, for
// reports and test output.
std::string WeatherStateText(const WeatherInitMessage& state);
std::string WeatherStateText(const Weather& weather);
