#pragma once
// The economy's view of the process's landscape where loot is placed: the
// first object met by a line, the terrain height, the highest walkable
// surface and the world's area map. Without a landscape nothing is met and
// both heights are 0.

#include "economy/loot_models.h"

class MissionEconomySurface final : public IEconomySurface {
 public:
  // The objects' geometry along the segment; the first record is the hit.
  LootSurfaceHit CollisionLine(const Vector3& from, const Vector3& to) const override;
  float SurfaceY(float x, float z) const override;
  float RoadSurfaceY(float x, float z) const override;
  // The landscape's area map; null without a landscape.
  WRLoot_AreaFlagMap* LandscapeAreaFlags() const override;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomySurface();
