/*
 * Presents a terrain's height map to the physics as a grid and wraps both in an entity. Heights
 * cross this boundary in two forms: the physics side counts a raw sample minus 32768, while the
 * terrain's ray tests take the raw sample. Ray queries convert both ends with ToRaw, run the
 * terrain's own test and let Convert bring the hit triangle back to metres. The grid only refers
 * to the terrain, so the terrain must outlive it.
 */
#include "materials/terrain/terrain_entity.h"

#include <algorithm>
#include <limits>

namespace zrn {
namespace {

// Sample 32768 is height zero for the physics, so sample 32868 reads as 100 and sample 0 as
// -32768.
constexpr float kRawZero = 32768.0f;

// The physics walks a ray in cell tests as the terrain does; a hit in a
// hole cell stops it as any other.
bool Stops(int32_t result) {
  return result == kTerrainHit || result == kTerrainHitHole;
}

TerrainEntityGrid* GridOfTerrainEntity(Entity& entity) {
  // Asked once when an entity's body is made, never per frame.
  auto* const terrain = dynamic_cast<TerrainEntity*>(&entity);
  return terrain != nullptr ? &terrain->Grid() : nullptr;
}

}  // namespace

// The height range is measured once here, over every sample; a later change to the samples would
// not widen it.
TerrainEntityGridOver::TerrainEntityGridOver(const Terrain& terrain) : terrain_(terrain) {
  uint16_t lowest = std::numeric_limits<uint16_t>::max();
  uint16_t highest = 0;
  const size_t count = static_cast<size_t>(GridWidth()) * static_cast<size_t>(GridLength());
  for (size_t i = 0; i < count; ++i) {
    lowest = std::min(lowest, terrain.Samples()[i]);
    highest = std::max(highest, terrain.Samples()[i]);
  }
  // With no samples the loop leaves an inverted range of 65535 to 0, so both ends are set to 32768
  // and the range becomes 0 to 0.
  if (count == 0) lowest = highest = static_cast<uint16_t>(kRawZero);
  minHeight_ = static_cast<float>(lowest) - kRawZero;
  maxHeight_ = static_cast<float>(highest) - kRawZero;
}

int32_t TerrainEntityGridOver::GridWidth() const {
  return terrain_.SamplesPerRow();
}

int32_t TerrainEntityGridOver::GridLength() const {
  return static_cast<int32_t>(terrain_.ExtentZ());
}

// A block without a tile answers with the maximum of the whole terrain, which is an upper bound
// for it.
int32_t TerrainEntityGridOver::BlockMaxHeight(int32_t blockX, int32_t blockZ) const {
  const TerrainTile* const tile = terrain_.TileAt(blockX, blockZ);
  return tile != nullptr ? static_cast<int32_t>(tile->maximumHeight - kRawZero)
                         : static_cast<int32_t>(maxHeight_);
}

uint32_t TerrainEntityGridOver::MaterialValue(int32_t x, int32_t z) const {
  // The last row and column of samples belong to the last cells.
  const int32_t cx = std::clamp(x, 0, std::max(GridWidth() - 2, 0));
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  // With 129 samples, z = 128 reads cell 127.
  const int32_t cz = std::clamp(z, 0, std::max(GridLength() - 2, 0));
  return terrain_.SurfaceFlagsAt(static_cast<float>(cx), static_cast<float>(cz));
}

// N samples span N - 1 cells: 129 samples at a cell size of 2 end at 256.
LandscapeRectangle TerrainEntityGridOver::Rectangle() const {
  const float size = terrain_.CellSize();
  return {0, static_cast<float>(GridWidth() - 1) * size, 0,
          static_cast<float>(GridLength() - 1) * size};
}

void TerrainEntityGridOver::WorldBox(Vector3& minimum, Vector3& maximum) const {
  const LandscapeRectangle box = Rectangle();
  const float factor = terrain_.HeightScale();
  minimum = Vector3(box.minX, minHeight_ * factor, box.minZ);
  maximum = Vector3(box.maxX, maxHeight_ * factor, box.maxZ);
}

// Only the height changes. At a height scale of 0.5, y = 10 becomes 10 / 0.5 + 32768 = 32788; the
// scale must not be zero.
Vector3 TerrainEntityGridOver::ToRaw(const Vector3& point) const {
  return Vector3(point.x, point.y / terrain_.HeightScale() + kRawZero, point.z);
}

void TerrainEntityGridOver::Convert(const TerrainHit& from, LandscapeRayHit& to) const {
  to.cellX = from.cellX;
  to.cellZ = from.cellZ;
  to.fraction = from.fraction;
  const float factor = terrain_.HeightScale();
  for (size_t i = 0; i < 3; ++i) {
    // The terrain orders a corner as x, z, height, so element 2 becomes y and element 1 becomes z.
    const std::array<float, 3>& corner = from.triangle[i];
    to.triangle[i] = Vector3(corner[0], (corner[2] - kRawZero) * factor, corner[1]);
  }
}

bool TerrainEntityGridOver::WalkRay(const Vector3& start, const Vector3& end,
                                    LandscapeRayHit& hit) const {
  const Vector3 from = ToRaw(start);
  const Vector3 to = ToRaw(end);
  TerrainHit found;
  if (!terrain_.RayCast(from, to, to.x - from.x, to.z - from.z, found, true)) return false;
  Convert(found, hit);
  return true;
}

bool TerrainEntityGridOver::RayTestCell(int32_t x, int32_t z, const Vector3& start,
                                        const Vector3& end, float epsilon,
                                        LandscapeRayHit& hit) const {
  TerrainHit found;
  if (!Stops(terrain_.RayCastSingleCell(ToRaw(start), ToRaw(end), found, x, z, epsilon)))
    return false;
  Convert(found, hit);
  return true;
}

// The grid is built from *terrain_, so the pointer must not be null and terrain_ must stay
// declared before grid_.
TerrainEntity::TerrainEntity(std::unique_ptr<Terrain> terrain)
    : terrain_(std::move(terrain)), grid_(*terrain_) {}

Matrix4 TerrainEntity::GetTransform() const {
  Matrix4 transform = kIdentityMatrix4;
  transform.position = terrain_->Origin();
  // A sample s stands at (s - 32768) * scale in this frame, so the lift puts it at origin.y + s *
  // scale in the world.
  transform.position.y += kRawZero * terrain_->HeightScale();
  return transform;
}

void InstallTerrainEntities() {
  InstallTerrainEntityGridSource(&GridOfTerrainEntity);
}

}  // namespace zrn
