#pragma once
// The volumetric fog of a weather class ("VolFog"): the camera's fog and up
// to 19 items in rising distance. The drawing of the fog uses it; the
// server keeps it as loaded.

#include <array>
#include <vector>

class ParamEntry;

struct VolFogItem {
  float distance = 0;
  std::array<float, 4> values{};
};

struct VolFogSettings {
  static constexpr int kMaxItems = 19;

  float cameraFog = 0;
  std::vector<VolFogItem> items;

  // Replaces the settings from the member "VolFog" of the weather class:
  // "Item1", "Item2", ... while they exist, each exactly 5 numbers in
  // distances that do not fall; a bad item ends the list, reported.
  void Load(const ParamEntry& weatherClass);
};
