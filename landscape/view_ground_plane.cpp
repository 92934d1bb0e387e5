/*
 * Finds a plane tilted with the camera that touches the lowest terrain samples in view from below.
 * ComputeViewGroundPlane builds the view pyramid from the camera, widens it by a margin, takes a
 * normal from the viewing direction and a first offset from the far corners. It then walks the
 * terrain samples under the pyramid's bounding rectangle and raises the offset by the smallest
 * clearance found. The output is zeroed first, so the early exits leave the zero plane behind.
 */
#include "landscape/view_ground_plane.h"

#include <algorithm>
#include <cmath>

#include "landscape/landscape.h"
#include "landscape/terrain_grid.h"

namespace {

// A zero vector comes back unchanged, which avoids a division by zero.
Vector3 Unit(const Vector3& v) {
  const float size = v.Size();
  return size > 0 ? v * (1.0f / size) : v;
}

}  // namespace

bool ComputeViewGroundPlane(const Landscape& landscape, const ViewCamera& camera, GroundPlane& out,
                            float viewDistance) {
  out = GroundPlane{};
  const Scenery& scenery = landscape.GetScenery();
  const float cell = scenery._terrainGrid;
  const float depth = std::min(viewDistance, camera.farDistance);
  const Vector3 dir = Unit(camera.direction);
  const Vector3 up = Unit(camera.up);
  const Vector3 aside = Unit(up.Cross(dir));
  const float halfHeight = std::tan(camera.fovY * 0.5f) * depth;
  const float halfWidth = halfHeight * camera.aspect;
  const Vector3 centre = camera.position + dir * depth;
  // The apex and the far corners, counter-clockwise seen from the apex.
  Vector3 points[5] = {camera.position, centre + up * halfHeight - aside * halfWidth,
                       centre + up * halfHeight + aside * halfWidth, centre - up * halfHeight + aside * halfWidth,
                       centre - up * halfHeight - aside * halfWidth};
  Vector3 centroid;
  for (const Vector3& p : points) centroid = centroid + p * 0.2f;
  // About the diagonal of one cell; it widens the pyramid and later loosens the side test by the
  // same amount.
  const float tolerance = 1.41f * cell;
  for (Vector3& p : points) p = p + Unit(p - centroid) * tolerance;

  // The reference plane through the apex, moved down to the lowest corner.
  Vector3 normal(0, 1, 0);
  // For a nearly vertical view the horizontal axis below would shrink towards zero length, so the
  // normal stays straight up.
  if (std::fabs(dir.y) <= 0.99f) {
    const Vector3 horizontal = Unit(Vector3(-dir.z, 0, dir.x));
    normal = Unit((horizontal * 20.0f).Cross(dir * 20.0f));
    if (normal.y < 0) normal = -normal;
  }
  float offset = normal.Dot(points[1]);
  for (int i = 2; i < 5; ++i) offset = std::min(offset, normal.Dot(points[i]));

  // The side planes of the volume, normals pointing inwards.
  const Vector3 inside = (points[1] + points[2] + points[3] + points[4]) * 0.25f;
  Vector3 sideNormals[4];
  float sideOffsets[4];
  for (int i = 0; i < 4; ++i) {
    Vector3 n = Unit((points[1 + i] - points[0]).Cross(points[1 + (i + 1) % 4] - points[0]));
    if (n.Dot(inside - points[0]) < 0) n = -n;
    sideNormals[i] = n;
    sideOffsets[i] = n.Dot(points[0]);
  }

  const float k = scenery._invTerrainGrid;
  int minX = kGridCellLimit, minZ = kGridCellLimit, maxX = -kGridCellLimit,
      maxZ = -kGridCellLimit;
  for (const Vector3& p : points) {
    const int x = NearestCell(p.x * k);
    const int z = NearestCell(p.z * k);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
  }
  float best = 1000000.0f;
  for (int z = minZ; z < maxZ; ++z) {
    for (int x = minX; x < maxX; ++x) {
      const Vector3 sample(static_cast<float>(x) * cell, landscape.GetGridSample(x, z), static_cast<float>(z) * cell);
      bool counts = true;
      for (int i = 0; i < 4 && counts; ++i) counts = sideNormals[i].Dot(sample) - sideOffsets[i] >= -tolerance;
      if (!counts) continue;
      const float above = normal.Dot(sample) - offset;
      if (above < 0) return false;
      best = std::min(best, above);
    }
  }
  // No sample passed the side test: best still has its start value and out stays zero.
  if (best >= 1000000.0f) return true;
  out.normal = normal;
  // A first offset of 10 and a least clearance of 3 give 13, which puts the closest sample on the
  // plane.
  out.offset = offset + best;
  return true;
}
