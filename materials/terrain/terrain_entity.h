#pragma once
// A world entity that is a terrain: it owns its height map and answers the
// physics' terrain grid over it, so that a terrain added to the physics
// world collides and casts rays against the same two triangles per cell
// that the terrain's own ray test uses.
//
// The physics reads heights as (sample - 32768) in height units in the
// entity's frame; the entity stands where that frame meets the terrain's
// world placement, so both agree on every world point.

#include <memory>

#include "materials/terrain/terrain.h"
#include "src/base_world/entity.h"
#include "src/physics/terrain_entity_grid.h"

namespace zrn {

class TerrainEntityGridOver final : public TerrainEntityGrid {
 public:
  explicit TerrainEntityGridOver(const Terrain& terrain);

  int32_t GridWidth() const override;
  int32_t GridLength() const override;
  const uint16_t* HeightSamples() const override { return terrain_.Samples(); }
  int32_t BlockShift() const override { return terrain_.TileShift(); }
  int32_t BlockCountX() const override { return terrain_.TilesX(); }
  int32_t BlockCountZ() const override { return terrain_.TilesZ(); }
  int32_t BlockMaxHeight(int32_t blockX, int32_t blockZ) const override;
  uint32_t MaterialValue(int32_t x, int32_t z) const override;
  float CellSize() const override { return terrain_.CellSize(); }
  float HeightFactor() const override { return terrain_.HeightScale(); }
  float MinHeight() const override { return minHeight_; }
  float MaxHeight() const override { return maxHeight_; }
  LandscapeRectangle Rectangle() const override;
  void WorldBox(Vector3& minimum, Vector3& maximum) const override;
  bool WalkRay(const Vector3& start, const Vector3& end, LandscapeRayHit& hit) const override;
  bool RayTestCell(int32_t x, int32_t z, const Vector3& start, const Vector3& end, float epsilon,
                   LandscapeRayHit& hit) const override;

 private:
  // Metres in the entity's frame to raw sample units, and back.
  Vector3 ToRaw(const Vector3& point) const;
  void Convert(const TerrainHit& from, LandscapeRayHit& to) const;

  const Terrain& terrain_;
  float minHeight_ = 0;
  float maxHeight_ = 0;
};

class TerrainEntity final : public Entity {
 public:
  explicit TerrainEntity(std::unique_ptr<Terrain> terrain);

  // The frame the physics reads the grid in: the terrain's origin raised
  // by 32768 raw units.
  Matrix4 GetTransform() const override;

  const Terrain& GetTerrain() const { return *terrain_; }
  TerrainEntityGrid& Grid() { return grid_; }

 private:
  std::unique_ptr<Terrain> terrain_;
  TerrainEntityGridOver grid_;
};

// Lets the physics find the grid of every terrain entity.
void InstallTerrainEntities();

}  // namespace zrn
