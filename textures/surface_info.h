#pragma once
// What a surface texture says of the ground it covers: its file name, how
// rough it is (scaling the terrain's roughness offset) and whether it is
// water.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

// One kind of clutter that grows on a surface: its cumulative probability,
// the clutter type's name and its index in the world's clutter table (-1
// until resolved).
struct SurfaceClutter {
  float probability = 0;
  InternedString name;
  int32_t index = -1;
};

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
  static constexpr int kMaxClutter = 4;
  std::array<SurfaceClutter, kMaxClutter> clutter;
  int32_t clutterCount = 0;

  // Every clutter entry unresolved again.
  void ResetClutterIndices();
};

// The surfaces the texture bank holds; they are listed while they live.
class SurfaceList {
 public:
  void Add(SurfaceInfo& surface);
  void Remove(const SurfaceInfo& surface);
  void ForEach(const std::function<void(SurfaceInfo&)>& visit);

 private:
  std::mutex lock_;
  std::vector<SurfaceInfo*> surfaces_;
};

SurfaceList& TextureBankSurfaces();

// The surface of ground whose texture names none.
const SurfaceInfo& DefaultSurface();
