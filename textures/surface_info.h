#pragma once
// What a surface texture says of the ground it covers: its file name, how
// rough it is (scaling the terrain's roughness offset) and whether it is
// water.

#include <cstdint>
#include <string>

#include "core/strings/rstring.h"

class SurfaceInfo {
 public:
  RString name;
  // The configured class's texture files, dust and sound environment.
  RString files;
  float dust = 0;
  RString soundEnviron;
  float rough = 0;
  bool isWater = false;
  // How much a metre of it resists a shot (fire stops once the sum over
  // the parts met reaches 200; none: nothing goes through) and how thick
  // a part of it counts at most, twice this (0: as met).
  float penetrationFactor = 0;
  float thickness = 0;
  // What a hit on it is called (the ammunition's effects by impact name)
  // and the index of its hit sounds, 0 to 15.
  std::string impact;
  int32_t impactIndex = 0;
};

// The surface of ground whose texture names none.
const SurfaceInfo& DefaultSurface();
