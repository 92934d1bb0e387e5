#pragma once
// Navigation mesh tiles for tests and benchmarks, built by Recast from a flat
// plane at height 0 and made into stored tiles with Detour's builder: boxes
// mark areas (area 0 cuts a hole), off-mesh links join two points, and the
// extras carry cylinders and doors; link ends lie on the surface. Polygon
// flags: swim (16) alone on water (area 2), else walk (1), with crawl
// (1024) on area 15.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "navmesh/detour_adapter.h"

namespace navmesh_test {

struct TestAreaBox {
  float minX, minZ, maxX, maxZ;
  uint8_t area;
};

struct TestOffMeshLink {
  Vector3 from;
  Vector3 to;
  float radius = 0.5f;
  float costFactor = 1.0f;
  uint32_t linkTypeIndex = 0;
};

struct TestTileSpec {
  int32_t tileX = 0;
  int32_t tileZ = 0;
  float tileWidth = 16.0f;
  std::vector<TestAreaBox> areas;
  std::vector<TestOffMeshLink> links;
  // Cylinders and doors; the off-mesh extras come from the links.
  zrn::TileExtras extras;
};

// The tile in stored form (version 11); empty when Recast built nothing.
std::vector<unsigned char> BuildStoredTile(const TestTileSpec& layout);

// Polygon flags the test tiles use.
inline constexpr uint16_t kTestWalkFlag = 1;
inline constexpr uint16_t kTestSwimFlag = 16;
inline constexpr uint16_t kTestCrawlFlag = 1024;

}  // namespace navmesh_test
