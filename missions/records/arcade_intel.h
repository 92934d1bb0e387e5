#pragma once
// A mission's intel: the date, time of day and weather it starts with, and
// the weather it heads for. A mission hands a copy to the world when it
// starts; the placeholder mission of a server without one hands a fresh
// record with the values below.

#include <cstdint>

struct ArcadeIntel {
  // Overcast, fog and wind, each 0 to 1, at the start and as forecast.
  float startWeather = 0.5f;
  float startFog = 0.0f;
  float startWind = 0.1f;
  float forecastWeather = 0.5f;
  float forecastFog = 0.0f;
  float forecastWind = 0.1f;
  // The shortest view distance the mission allows, metres; 0: no minimum.
  float viewDistance = 0.0f;
  // The start date and time: 10 May 1985, 07:30.
  int32_t year = 1985;
  int32_t month = 5;
  int32_t day = 10;
  int32_t hour = 7;
  int32_t minute = 30;
};
