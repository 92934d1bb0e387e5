// Mountain tops: local maxima of the terrain that stand out from the ground
// around them become "Mount" locations ranked by their height.

#include <cmath>
#include <numbers>

#include "landscape/landscape.h"

namespace mountain_tops {

constexpr int kDirections = 12;
constexpr float kFarDistance = 80.0f;
constexpr float kFarDrop = 10.0f;
constexpr float kNearDistance = 40.0f;
constexpr float kNearDrop = 5.0f;

// A grid point whose height is above the points before it in row order and
// not below those after it, so that of a flat top only its first point counts.
bool LocalMaximum(const Scenery& scenery, int x, int z, float h) {
  if (!(h > scenery.Height(x - 1, z - 1) && h > scenery.Height(x, z - 1) && h > scenery.Height(x + 1, z - 1) &&
        h > scenery.Height(x - 1, z))) {
    return false;
  }
  struct Step {
    int dx, dz;
  };
  static constexpr Step kAfter[4] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  const int range = scenery._terrainRange;
  const bool wideInterior = x > 1 && x < range - 2 && z > 1 && z < range - 2;
  for (const Step& step : kAfter) {
    const float neighbour = scenery.Height(x + step.dx, z + step.dz);
    if (!(h >= neighbour)) return false;
    // An equal neighbour: the point beyond it must not be higher either.
    if (wideInterior && neighbour == h && !(h >= scenery.Height(x + 2 * step.dx, z + 2 * step.dz))) return false;
  }
  return true;
}

bool StandsOut(const Landscape& landscape, float px, float pz, float h, float distance, float drop) {
  for (int i = 0; i < kDirections; ++i) {
    const float angle = static_cast<float>(i) * (2.0f * std::numbers::pi_v<float> / kDirections);
    const float ground = landscape.SurfaceY(px + distance * std::sin(angle), pz + distance * std::cos(angle));
    if (h - ground > drop) return true;
  }
  return false;
}

}  // namespace mountain_tops

void Landscape::FindMountainTops() {
  const Scenery& scenery = *_scenery;
  const int range = scenery._terrainRange;
  for (int z = 1; z <= range - 2; ++z) {
    for (int x = 1; x <= range - 2; ++x) {
      const float h = scenery.Height(x, z);
      if (!(h > 0) || !mountain_tops::LocalMaximum(scenery, x, z, h)) continue;
      const float px = static_cast<float>(x) * scenery._terrainGrid;
      const float pz = static_cast<float>(z) * scenery._terrainGrid;
      if (!mountain_tops::StandsOut(*this, px, pz, h, mountain_tops::kFarDistance, mountain_tops::kFarDrop) &&
          !mountain_tops::StandsOut(*this, px, pz, h, mountain_tops::kNearDistance, mountain_tops::kNearDrop)) {
        continue;
      }
      _locations.push_back(MountLocation(Vector3(px, h, pz)));
    }
  }
  ComputeLocationIsolation();
  RebuildLocationIndex();
}
