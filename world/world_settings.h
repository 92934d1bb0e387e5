#pragma once
// What a world class of "CfgWorlds" says of its world: where it lies on the
// globe, its height offset, the levels of its map grid, and the start date
// and time a world set-up puts the clocks at.

#include <cstdint>
#include <vector>

#include "core/strings/rstring.h"

class ParamEntry;

// One level of the map grid, from one class of the world's "Grid".
struct GridInfo {
  float zoomMax = 0.0f;
  RString format;
  RString formatX;
  RString formatY;
  float stepX = 0.0f;
  float stepY = 0.0f;
  // 0 for a step of 0.
  float inverseStepX = 0.0f;
  float inverseStepY = 0.0f;
};

struct WorldGeography {
  // Radians; a class without them lies at -40 and 15 degrees.
  float latitude;
  float longitude;
  // Metres, handed to the terrain's description.
  float elevationOffset = 0.0f;
  float gridOffsetX = 0.0f;
  float gridOffsetY = 0.0f;
  // Sorted by ascending zoomMax.
  std::vector<GridInfo> grids;

  WorldGeography();
  // Reads "latitude", "longitude", "elevationOffset" and the "Grid" class;
  // a class without grid levels is reported and leaves none.
  void Read(const ParamEntry& worldClass);
  // The first level whose zoomMax is not below the zoom; null above every
  // level or without levels.
  const GridInfo* FindGridInfo(float zoom) const;
};

// A date and time of day in the clocks' year fractions.
struct WorldStartDate {
  float timeOfDay = 0.0f;
  float date = 0.0f;
  int32_t year = 2000;
};

// "startDate" ("day/month/year") and "startTime" ("hour:minute"): the time
// of day taken on 1/1/2000, the date at 0:00; the year is the date's, 2000
// when it gives none. Values are clamped as ParseDateTime does; the day is
// not held to its month's length.
WorldStartDate ReadStartDate(const char* startDate, const char* startTime);
// 08:00 of 11 May 1985, the date of a world without a class.
WorldStartDate DefaultStartDate();
