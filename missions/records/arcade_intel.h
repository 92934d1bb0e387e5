#pragma once
// A mission's intel: the briefing texts, the side relations, the weather it
// starts with and heads for, the view distance and the start date and time.
// A mission hands a copy to the world when it starts; the placeholder
// mission of a server without one hands a fresh record. Copies share the
// two strings.

#include <cstdint>

#include "config/serialize_class.h"
#include "core/strings/rstring.h"

// Rows and columns of the side relations: 1 friendly, 0 hostile.
enum IntelSide : int { kIntelEast = 0, kIntelWest = 1, kIntelGuer = 2 };

struct ArcadeIntel : public SerializeClass {
  // The fixed defaults: 10 May 1985, 07:30, overcast and forecast 0.5, no
  // fog, wind 0.1; EAST hostile to WEST and GUER, WEST friendly to GUER.
  ArcadeIntel();
  // The defaults of a world: the weather, "startDate" (day/month/year, a
  // year below 100 in the 1900s) and "startTime" (hour:minute) of its
  // CfgWorlds class (with its bases); a value the texts do not supply keeps
  // its fixed default. An empty or unknown name gives the fixed defaults.
  static ArcadeIntel FromWorld(const char* worldName);

  // Saves or loads the intel; a first-pass load rebuilds the whole relation
  // matrix from the two relations of GUER. Files before version 10 keep one
  // "resistance" (WEST-GUER, EAST-GUER its complement).
  LSError Serialize(ParamArchive& archive) override;

  float Relation(int from, int to) const { return sideRelations[from][to]; }
  void SetRelationMirrored(int side, float value) {
    sideRelations[side][kIntelGuer] = value;
    sideRelations[kIntelGuer][side] = value;
  }

  float sideRelations[3][3];
  // Overcast, fog and wind, each 0 to 1, at the start and as forecast.
  float startWeather = 0.5f;
  float startFog = 0.0f;
  float startWind = 0.1f;
  float forecastWeather = 0.5f;
  float forecastFog = 0.0f;
  float forecastWind = 0.1f;
  // The shortest view distance the mission allows, metres; 0: no minimum.
  float viewDistance = 0.0f;
  int32_t year = 1985;
  int32_t month = 5;
  int32_t day = 10;
  int32_t hour = 7;
  int32_t minute = 30;
  RString briefingName;
  RString briefingDescription;
};
