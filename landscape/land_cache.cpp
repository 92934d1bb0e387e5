#include "landscape/land_cache.h"

#include <cstdio>

#include "core/strings/rstring.h"

void LandCache::GetName(RString& out) const {
  char name[64];
  std::snprintf(name, sizeof name, "Terrain %g", static_cast<double>(terrainGrid_));
  out = name;
}
