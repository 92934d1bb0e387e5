#pragma once
// The economy's debug object: the autotests and debug commands over an area
// of the world. Only the area, the spawn analysis switch with its class and
// the count of spawn map marks are kept; its per-tick work says once that
// nothing is behind it.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"

class EconomyDebug {
 public:
  explicit EconomyDebug(float worldSize) { SetArea(0.0f, 0.0f, worldSize, worldSize); }

  void Tick();
  void SetArea(float startX, float startZ, float endX, float endZ) {
    areaStartX_ = startX;
    areaStartZ_ = startZ;
    areaEndX_ = endX;
    areaEndZ_ = endZ;
  }
  float AreaStartX() const { return areaStartX_; }
  float AreaStartZ() const { return areaStartZ_; }
  float AreaEndX() const { return areaEndX_; }
  float AreaEndZ() const { return areaEndZ_; }
  // A spawn or counted object on the economy's spawn map.
  void MarkSpawnMap(const Vector3&) { ++spawnMapMarks_; }
  int32_t SpawnMapMarks() const { return spawnMapMarks_; }
  // The counting cycle starts the marks again.
  void ResetCycleCount() { spawnMapMarks_ = 0; }

  // The loot spawner logs its search for this class (exact name) while on.
  bool spawnAnalysis = false;
  std::string analysedClass;
  // Copied by the loot spawner at its initial spawn: mark the proxies it
  // fills as occupied, and start each type's restock timer at once.
  uint8_t markProxies = 0;
  uint8_t startRestockOnInit = 0;

 private:
  float areaStartX_ = 0.0f;
  float areaStartZ_ = 0.0f;
  float areaEndX_ = 0.0f;
  float areaEndZ_ = 0.0f;
  int32_t spawnMapMarks_ = 0;
};
