#pragma once
// What a surface texture says of the ground it covers: its file name, how
// rough it is (scaling the terrain's roughness offset) and whether it is
// water.

#include "core/strings/rstring.h"

class SurfaceInfo {
 public:
  RString name;
  float rough = 0;
  bool isWater = false;
};

// The surface of ground whose texture names none.
const SurfaceInfo& DefaultSurface();
