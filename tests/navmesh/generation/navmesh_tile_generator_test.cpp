/*
 * Runs the tile generator on small hand-made scenes and looks at the result mostly as Detour
 * would. A scene starts from an empty tile box, gets triangles in buckets by category and goes
 * through Generate, which leaves the stored tile in the same input. The reading helpers convert
 * those bytes with StoredTileToDetour and either walk the raw sections or load them into a
 * dtNavMesh. The build settings, the door link layout and the vertex cap are checked without
 * generating a tile. Many expected numbers follow from the shared sample settings, so a change
 * there moves cell counts and minimum sizes together.
 */
#include "navmesh/generation/navmesh_tile_generator.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "navmesh/detour_adapter.h"
#include "navmesh/generation/navmesh_door_links.h"

namespace {

// The bucket numbers the scenes use. A category decides which area a surface gets and which rules
// it meets, such as the slope test.
constexpr int32_t kTerrainCategory = 0;
constexpr int32_t kBuildingCategory = 6;
constexpr int32_t kDoorOpenedCategory = 8;
constexpr int32_t kDoorClosedCategory = 9;

// Level 0 has 50 / 200 = 0.25 m cells and level 1 has 50 / 500 = 0.1 m cells. Level 2 is left
// unset, which the refusal test relies on. No link types are added, so a test that wants jumps
// brings its own.
zrn::NavmeshGenParams GenParamsOfSample() {
  zrn::NavmeshGenParams params;
  params.tileWidthX = params.tileWidthZ = 50.0f;
  params.standHeight = 1.5f;
  params.crouchHeight = 1.0f;
  params.proneHeight = 0.5f;
  params.diameter = 0.6f;
  params.maxStepHeight = 0.4f;
  params.maxSlope = 45.0f;
  params.cellLevels[0] = {200, 200, 50.0f, 50.0f};
  params.cellLevels[1] = {500, 500, 50.0f, 50.0f};
  return params;
}

// A horizontal rectangle at height y as two triangles, wound so that the
// generator's corner swap faces them up.
void AddFloor(zrn::NavMeshGeometryBucket& bucket, float x0, float z0, float x1, float z1, float y) {
  // The two triangles share the diagonal from (x1, z0) to (x0, z1). A floor is always six corners,
  // which the second door's part start counts on.
  bucket.vertices.insert(bucket.vertices.end(), {Vector3(x0, y, z0), Vector3(x1, y, z0), Vector3(x0, y, z1),
                                                 Vector3(x1, y, z0), Vector3(x1, y, z1), Vector3(x0, y, z1)});
}

// A slope rising along x by rise per metre, made of 1 m strips.
void AddSlope(zrn::NavMeshGeometryBucket& bucket, float x0, float z0, float x1, float z1, float rise) {
  // Each strip starts at the height where the one before ended, so there are no steps: with a rise
  // of 1.2 the strips end at 6.2, 7.4, 8.6 m and so on.
  for (float x = x0; x < x1; x += 1.0f) {
    const float ya = 5.0f + (x - x0) * rise, yb = ya + rise;
    bucket.vertices.insert(bucket.vertices.end(), {Vector3(x, ya, z0), Vector3(x + 1, yb, z0), Vector3(x, ya, z1),
                                                   Vector3(x + 1, yb, z0), Vector3(x + 1, yb, z1), Vector3(x, ya, z1)});
  }
}

// The box keeps y = 0 at both ends although the scenes stand at 5 m and above; x and z are what
// place the tile.
zrn::NavMeshTileInGenerator TileInput(int32_t tileX = 0, int32_t tileZ = 0) {
  zrn::NavMeshTileInGenerator input;
  input.tileX = tileX;
  input.tileZ = tileZ;
  input.boxMin = Vector3(50.0f * tileX, 0, 50.0f * tileZ);
  input.boxMax = input.boxMin + Vector3(50, 0, 50);
  return input;
}

// Finish with one bucket's reference before asking for the next, since adding to the list can move
// the buckets already in it.
zrn::NavMeshGeometryBucket& Bucket(zrn::NavMeshTileInGenerator& input, int32_t category) {
  input.areas.push_back({});
  input.areas.back().category = category;
  return input.areas.back();
}

// Reaches 5 m past the tile on each side, more than the 3.5 m border of the sample's coarse cells,
// so the ground does not end inside the border.
void AddTerrain(zrn::NavMeshTileInGenerator& input) {
  AddFloor(Bucket(input, kTerrainCategory), input.boxMin.x - 5, input.boxMin.z - 5, input.boxMax.x + 5,
           input.boxMax.z + 5, 5.0f);
}

// The height is the plain mean of the polygon's corners, enough to tell one floor from another.
struct GeneratedPolygon {
  uint8_t area;
  uint16_t flags;
  float centreY;
};

// The generated tile as Detour sees it, through the stored form's reader.
std::vector<GeneratedPolygon> PolygonsOf(const zrn::NavMeshTileInGenerator& input, zrn::TileExtras* extras = nullptr) {
  zrn::DetourTileData tile;
  std::string error;
  EXPECT_TRUE(zrn::StoredTileToDetour(input.tileData.data(), input.tileData.size(), tile, error)) << error;
  // An unreadable tile gives an empty list and leaves the caller's extras as they were; the
  // failure is already reported above.
  if (tile.data == nullptr) return {};
  dtMeshHeader header;
  std::memcpy(&header, tile.data.get(), sizeof(header));
  // A Detour tile is a header, then vertices of three floats, then polygons, each section padded
  // to a multiple of 4 bytes. Copying with memcpy avoids reading a struct in place at an address
  // that may not be aligned for it.
  const size_t vertsAt = (sizeof(dtMeshHeader) + 3) & ~size_t{3};
  const size_t polysAt = vertsAt + ((12 * static_cast<size_t>(header.vertCount) + 3) & ~size_t{3});
  std::vector<GeneratedPolygon> polygons;
  for (int p = 0; p < header.polyCount; ++p) {
    dtPoly poly;
    std::memcpy(&poly, tile.data.get() + polysAt + sizeof(dtPoly) * static_cast<size_t>(p), sizeof(poly));
    // Off-mesh connections are stored as polygons as well; they are no ground and would distort
    // the areas and heights.
    if (poly.getType() != DT_POLYTYPE_GROUND) continue;
    float y = 0.0f;
    for (int k = 0; k < poly.vertCount; ++k) {
      float vertex[3];
      std::memcpy(vertex, tile.data.get() + vertsAt + 12 * static_cast<size_t>(poly.verts[k]), sizeof(vertex));
      y += vertex[1];
    }
    polygons.push_back({poly.getArea(), poly.flags, y / poly.vertCount});
  }
  if (extras != nullptr) *extras = tile.extras;
  return polygons;
}

TEST(NavMeshBuildConfigTest, SampleSettingsGiveTheTilesCellCounts) {
  zrn::NavMeshTileInGenerator input = TileInput();
  zrn::NavMeshBuildConfig config;
  std::string error;
  ASSERT_TRUE(zrn::MakeNavMeshBuildConfig(input, GenParamsOfSample(), config, error)) << error;
  EXPECT_EQ(config.tileSize, 200);
  EXPECT_FLOAT_EQ(config.cs, 0.25f);
  // The 0.3 m radius is rounded up to whole cells: 0.3 / 0.25 gives 2. The border adds 3 m of
  // cells to it, 2 + 12 = 14, and the field grows by it on both sides: 200 + 2 * 14 = 228.
  EXPECT_EQ(config.walkableRadius, 2);
  EXPECT_EQ(config.borderSize, 14);
  EXPECT_EQ(config.width, 228);
  EXPECT_EQ(config.height, 228);
  // The minimum is 100 square metres counted in cells: 100 / (0.25 * 0.25) = 1600 here, and 100 /
  // (0.1 * 0.1) = 10000 on the finer level.
  EXPECT_EQ(config.minRegionArea, 1600);
  // Vertical distances are counted in steps of their own, not in cells: 1.5 m to stand gives 15
  // and the 0.4 m climb gives 4.
  EXPECT_EQ(config.walkableHeight, 15);
  EXPECT_EQ(config.crouchHeight, 8);
  EXPECT_EQ(config.proneHeight, 3);
  EXPECT_EQ(config.walkableClimb, 4);
  EXPECT_EQ(config.seaMarkHeight, 15);
  EXPECT_EQ(config.deepWaterDepth, 13);
  // Fourteen border cells of 0.25 m reach 3.5 m past the box, so the field spans -3.5 to 53.5.
  EXPECT_FLOAT_EQ(config.bmin[0], -3.5f);
  EXPECT_FLOAT_EQ(config.bmax[2], 53.5f);
  EXPECT_EQ(config.minRegionAreaByArea[1], 1600);
  // Area 13 is a closed door's. No region can reach this minimum, so such a region cannot stand
  // alone; the region group test shows the effect on a whole tile.
  EXPECT_EQ(config.minRegionAreaByArea[13], INT_MAX);

  // A finer level: 0.1 m cells give a radius of three cells and a border
  // of thirty more.
  input.geometryClass = 1;
  ASSERT_TRUE(zrn::MakeNavMeshBuildConfig(input, GenParamsOfSample(), config, error)) << error;
  EXPECT_EQ(config.tileSize, 500);
  EXPECT_EQ(config.walkableRadius, 3);
  EXPECT_EQ(config.borderSize, 3 + 30);
  EXPECT_EQ(config.minRegionArea, 10000);
}

TEST(NavMeshBuildConfigTest, CellLevelsWithoutCellsAreRefused) {
  zrn::NavMeshTileInGenerator input = TileInput();
  zrn::NavMeshBuildConfig config;
  std::string error;
  input.geometryClass = 2;  // no cells configured
  EXPECT_FALSE(zrn::MakeNavMeshBuildConfig(input, GenParamsOfSample(), config, error));
  EXPECT_NE(error.find("no cells"), std::string::npos) << error;
  // Class 3 is turned down as well; for it the refusal is checked, but not the message.
  input.geometryClass = 3;
  EXPECT_FALSE(zrn::MakeNavMeshBuildConfig(input, GenParamsOfSample(), config, error));
}

TEST(NavMeshTileGeneratorTest, TerrainTileGivesOneWalkableTerrainMesh) {
  // The tile lies off the origin and has different indices, so swapped axes or a lost offset would
  // show: its box starts at x = 50, z = 100.
  zrn::NavMeshTileInGenerator input = TileInput(1, 2);
  AddTerrain(input);
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  const std::vector<GeneratedPolygon> polygons = PolygonsOf(input);
  ASSERT_FALSE(polygons.empty());
  for (const GeneratedPolygon& polygon : polygons) {
    EXPECT_EQ(polygon.area, 1);
    EXPECT_EQ(polygon.flags, 1);
    EXPECT_NEAR(polygon.centreY, 5.0f, 0.3f);
  }
  // Detour takes it at its place in the grid.
  dtNavMeshParams meshParams{};
  // The grid's origin stays at zero, so with 50 m tiles the place (1, 2) matches the box the tile
  // was built for.
  meshParams.tileWidth = meshParams.tileHeight = 50.0f;
  meshParams.maxTiles = 16;
  meshParams.maxPolys = 1 << 10;
  dtNavMesh mesh;
  ASSERT_TRUE(dtStatusSucceed(mesh.init(&meshParams)));
  zrn::DetourTileData tile;
  std::string error;
  ASSERT_TRUE(zrn::StoredTileToDetour(input.tileData.data(), input.tileData.size(), tile, error)) << error;
  // Flag 0 means that the mesh will not free the buffer, neither when the tile is removed nor when
  // the mesh ends.
  ASSERT_TRUE(dtStatusSucceed(mesh.addTile(tile.data.get(), tile.size, 0, 0, nullptr)));
  tile.data.release();  // the mesh keeps it without owning it
  EXPECT_NE(mesh.getTileAt(1, 2, 0), nullptr);
  const dtMeshTile* const added = mesh.getTileAt(1, 2, 0);
  // As the tile was added without DT_TILE_FREE_DATA, its removal leaves the data pointer in the
  // slot, and the buffer can then be freed by hand. This must be its one free, which is why
  // tile.data had to let go of it first.
  mesh.removeTile(mesh.getTileRef(added), nullptr, nullptr);
  dtFree(const_cast<unsigned char*>(added->data));
}

TEST(NavMeshTileGeneratorTest, OnlyTerrainEscapesTheSlopeTest) {
  struct Case {
    const char* name;
    int32_t category;
    float rise;
    bool built;
  };
  // 1.2 m per metre is about 50 degrees, steeper than the 45 allowed.
  const Case cases[] = {
      {"steep terrain", kTerrainCategory, 1.2f, true},
      {"gentle building floor", kBuildingCategory, 0.2f, true},
      {"steep building floor", kBuildingCategory, 1.2f, false},
  };
  for (const Case& c : cases) {
    zrn::NavMeshTileInGenerator input = TileInput();
    AddSlope(Bucket(input, c.category), -5, -5, 55, 55, c.rise);
    zrn::RecastNavMeshTileGenerator generator;
    // The result and the bytes must agree: a tile that was not built leaves tileData empty, so a
    // caller cannot pick up half a tile.
    EXPECT_EQ(generator.Generate(input, GenParamsOfSample()), c.built) << c.name;
    EXPECT_EQ(input.tileData.empty(), !c.built) << c.name;
    // Nothing walkable is no contour, and that is not an error to report.
    if (!c.built) {
      EXPECT_EQ(generator.LastError(), "") << c.name;
    }
  }
}

TEST(NavMeshTileGeneratorTest, BuildingFloorsAreInsideAndRoofsOutside) {
  zrn::NavMeshTileInGenerator input = TileInput();
  AddTerrain(input);
  zrn::NavMeshGeometryBucket& house = Bucket(input, kBuildingCategory);
  // The lower floor is 0.1 m above the terrain, within the climb, and has the upper one over it,
  // so it gets the inside area 8. Nothing covers the upper floor at 9 m, so it is walkable like
  // open ground, with area 1.
  AddFloor(house, 10, 10, 30, 30, 5.1f);
  AddFloor(house, 10, 10, 30, 30, 9.0f);
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  bool inside = false, roof = false;
  // Two heights keep the floors apart: inside polygons must lie below 6 m, and whatever lies above
  // 8.5 m is roof.
  for (const GeneratedPolygon& polygon : PolygonsOf(input)) {
    if (polygon.area == 8) {
      inside = true;
      EXPECT_EQ(polygon.flags, 9);
      EXPECT_LT(polygon.centreY, 6.0f);
    }
    if (polygon.centreY > 8.5f) {
      roof = true;
      EXPECT_EQ(polygon.area, 1);
    }
  }
  EXPECT_TRUE(inside);
  EXPECT_TRUE(roof);
}

// The ground polygons of a stored tile in groups joined by their links
// inside the tile; the number of groups.
int32_t GroundPolygonGroups(const zrn::NavMeshTileInGenerator& input) {
  zrn::DetourTileData tile;
  std::string error;
  // -1 matches no expected group count, so an unreadable tile fails the caller's comparison.
  if (!zrn::StoredTileToDetour(input.tileData.data(), input.tileData.size(), tile, error)) return -1;
  dtMeshHeader header;
  std::memcpy(&header, tile.data.get(), sizeof(header));
  const size_t vertsAt = (sizeof(dtMeshHeader) + 3) & ~size_t{3};
  const size_t polysAt = vertsAt + ((12 * static_cast<size_t>(header.vertCount) + 3) & ~size_t{3});
  std::vector<dtPoly> polys(static_cast<size_t>(header.polyCount));
  for (int p = 0; p < header.polyCount; ++p) {
    std::memcpy(&polys[p], tile.data.get() + polysAt + sizeof(dtPoly) * static_cast<size_t>(p), sizeof(dtPoly));
  }
  std::vector<int32_t> group(polys.size(), -1);
  int32_t groups = 0;
  for (size_t start = 0; start < polys.size(); ++start) {
    // Each ground polygon not yet reached starts a new group, and the fill below marks everything
    // connected to it. Marking on push keeps a polygon from being queued twice.
    if (group[start] >= 0 || polys[start].getType() != DT_POLYTYPE_GROUND) continue;
    std::vector<size_t> open = {start};
    group[start] = groups;
    while (!open.empty()) {
      const dtPoly& poly = polys[open.back()];
      open.pop_back();
      for (int k = 0; k < poly.vertCount; ++k) {
        // Detour stores a neighbour as its index plus one. 0 is an edge without a neighbour, and
        // DT_EXT_LINK marks an edge on the tile's border, so neither leads to a polygon of this
        // tile.
        const unsigned short nei = poly.neis[k];
        if (nei == 0 || (nei & DT_EXT_LINK) != 0) continue;
        const size_t next = static_cast<size_t>(nei - 1);
        if (next < polys.size() && group[next] < 0) {
          group[next] = groups;
          open.push_back(next);
        }
      }
    }
    ++groups;
  }
  return groups;
}

// Two halves of the tile 1 m apart in height, far beyond the climb: terrain
// stays one piece, a building floor does not.
TEST(NavMeshTileGeneratorTest, TerrainJoinsTerrainWhateverTheStepBetween) {
  struct Case {
    int32_t category;
    int32_t groups;
  };
  for (const Case& c : {Case{kTerrainCategory, 1}, Case{kBuildingCategory, 2}}) {
    zrn::NavMeshTileInGenerator input = TileInput();
    zrn::NavMeshGeometryBucket& ground = Bucket(input, c.category);
    // The halves meet at x = 25, and each is far over the 100 square metre minimum. None is
    // dropped for its size, so the group count depends on the joining alone.
    AddFloor(ground, -5, -5, 25, 55, 5.0f);
    AddFloor(ground, 25, -5, 55, 55, 6.0f);
    zrn::RecastNavMeshTileGenerator generator;
    ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
    EXPECT_EQ(GroundPolygonGroups(input), c.groups) << c.category;
  }
}

// A pond's surface over flat ground at 5 m: the ground under it becomes
// water once it lies a step below the surface, deep water past 1.3 m.
TEST(NavMeshTileGeneratorTest, GroundUnderWaterTakesTheWatersAreaByDepth) {
  constexpr int32_t kWaterCategory = 4;
  struct Case {
    float surface;
    uint8_t area;
    uint16_t flags;
  };
  // The water stands 0.2, 0.8 and 2.0 m over the ground. The first depth leaves the ground as it
  // was, the second gives area 2 and the third area 3. Flags 17 are 16 | 1: shallow water keeps
  // the ground's flag 1, deep water loses it.
  for (const Case& c : {Case{5.2f, 1, 1}, Case{5.8f, 2, 17}, Case{7.0f, 3, 16}}) {
    zrn::NavMeshTileInGenerator input = TileInput();
    AddTerrain(input);
    AddFloor(Bucket(input, kWaterCategory), 15, 15, 35, 35, c.surface);
    zrn::RecastNavMeshTileGenerator generator;
    ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
    bool found = false, waterAboveGround = false;
    for (const GeneratedPolygon& polygon : PolygonsOf(input)) {
      if (polygon.area == c.area) {
        found = true;
        EXPECT_EQ(polygon.flags, c.flags) << c.surface;
      }
      // Water is a mark on the ground, never a floor of its own.
      if (polygon.centreY > 5.5f) waterAboveGround = true;
    }
    EXPECT_TRUE(found) << c.surface;
    EXPECT_FALSE(waterAboveGround) << c.surface;
  }
}

// A box from (x0, y0, z0) to (x1, y1, z1): its top faces up, its sides and
// bottom as they come.
void AddBox(zrn::NavMeshGeometryBucket& bucket, float x0, float y0, float z0, float x1, float y1, float z1) {
  // A box adds 36 corners, six faces of two triangles. Its bottom is wound like its top, as both
  // come from AddFloor.
  AddFloor(bucket, x0, z0, x1, z1, y1);
  AddFloor(bucket, x0, z0, x1, z1, y0);
  const auto side = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) { bucket.vertices.insert(bucket.vertices.end(), {a, b, c, a, c, d}); };
  side({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});
  side({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
  side({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});
  side({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0});
}

// A tree's trunk on open ground is walked round: its floor stays and it
// becomes an obstacle cylinder. Next to a wall, or too big, it is cut out.
TEST(NavMeshTileGeneratorTest, ASmallFreeStandingObjectBecomesACylinderAndOneNearAWallIsCutOut) {
  constexpr int32_t kBushesAndTreesCategory = 3;
  struct Case {
    const char* name;
    float side;
    bool wall;
    bool cylinder;
  };
  const Case cases[] = {
      {"a free-standing trunk", 0.6f, false, true},
      {"a trunk 1 m from a wall", 0.6f, true, false},
      {"a free-standing block over 3 m", 4.0f, false, false},
  };
  for (const Case& c : cases) {
    zrn::NavMeshTileInGenerator input = TileInput();
    AddTerrain(input);
    zrn::NavMeshGeometryBucket& trees = Bucket(input, kBushesAndTreesCategory);
    // One part starting at corner 0 makes the box a single object.
    trees.partStarts = {0};
    const float half = c.side / 2;
    AddBox(trees, 25 - half, 5, 25 - half, 25 + half, 9, 25 + half);
    // The wall is 0.3 m thick and starts 1 m from the trunk's side: with half = 0.3 it runs from z
    // = 26.3 to 26.6.
    if (c.wall) AddBox(Bucket(input, kBuildingCategory), 20, 5, 25 + half + 1.0f, 30, 8, 25 + half + 1.3f);
    zrn::RecastNavMeshTileGenerator generator;
    ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << c.name << ": " << generator.LastError();
    zrn::TileExtras extras;
    const std::vector<GeneratedPolygon> polygons = PolygonsOf(input, &extras);
    ASSERT_FALSE(polygons.empty()) << c.name;
    // An assertion rather than an expectation, because the first cylinder is read below.
    ASSERT_EQ(extras.cylinders.size(), c.cylinder ? 1u : 0u) << c.name;
    if (!c.cylinder) continue;
    const zrn::TileCylinder& cylinder = extras.cylinders[0];
    EXPECT_NEAR(cylinder.position.x, 25.0f, 0.3f) << c.name;
    EXPECT_NEAR(cylinder.position.z, 25.0f, 0.3f) << c.name;
    EXPECT_NEAR(cylinder.position.y, 5.0f, 0.3f) << c.name;
    // A trunk 0.6 m square reaches 0.3 m to its sides and about 0.42 m to its corners; the bounds
    // leave room for rounding to cells.
    EXPECT_GT(cylinder.radius, 0.2f) << c.name;
    EXPECT_LT(cylinder.radius, 0.6f) << c.name;
  }
}

// A platform 3 m over the terrain (out of climbing reach), alone inside the
// tile: it stays only when its group reaches its area's minimum size.
TEST(NavMeshTileGeneratorTest, ARegionGroupAloneInTheTileNeedsItsAreasMinimumSize) {
  struct Case {
    const char* name;
    int32_t category;
    float side;
    bool doorOverIt;
    bool kept;
  };
  // Against the minimum of 100 square metres, a side of 16 m gives 256 and one of 8 m gives 64.
  // The door case has the size of the first, so it is the area that makes it fail.
  const Case cases[] = {
      {"a building floor over the minimum", kBuildingCategory, 16.0f, false, true},
      {"a building floor under the minimum", kBuildingCategory, 8.0f, false, false},
      {"a door's floor of the same size: doors never stand alone", kBuildingCategory, 16.0f, true, false},
  };
  for (const Case& c : cases) {
    zrn::NavMeshTileInGenerator input = TileInput();
    AddTerrain(input);
    const float x0 = 25.0f - c.side / 2, x1 = 25.0f + c.side / 2;
    AddFloor(Bucket(input, c.category), x0, x0, x1, x1, 8.0f);
    if (c.doorOverIt) {
      zrn::NavMeshGeometryBucket& door = Bucket(input, kDoorClosedCategory);
      // The door lies at the same place and height as the platform, so the platform's floor takes
      // the door's area.
      AddFloor(door, x0, x0, x1, x1, 8.0f);
      door.partStarts = {0};
      door.partOwners = {0x51};
      // The id names the door within its owner, and the added bit marks this part as the state the
      // door is in now.
      door.partIds = {3 | zrn::kDoorCurrentStateBit};
    }
    zrn::RecastNavMeshTileGenerator generator;
    ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << c.name << ": " << generator.LastError();
    // The platform stands at 8 m and the terrain at 5 m. The terrain must stay in every case,
    // which shows that the tile was built and just the platform left out.
    bool high = false, low = false;
    for (const GeneratedPolygon& polygon : PolygonsOf(input)) {
      if (polygon.centreY > 7.0f) high = true;
      if (polygon.centreY < 6.0f) low = true;
    }
    EXPECT_TRUE(low) << c.name;
    EXPECT_EQ(high, c.kept) << c.name;
  }
}

// Two doors side by side in one door area: each keeps polygons of its own.
TEST(NavMeshTileGeneratorTest, DoorsSideBySideKeepTheirOwnPolygons) {
  zrn::NavMeshTileInGenerator input = TileInput();
  AddTerrain(input);
  zrn::NavMeshGeometryBucket& closed = Bucket(input, kDoorClosedCategory);
  AddFloor(closed, 20, 20, 23, 24, 5.0f);
  AddFloor(closed, 23, 20, 26, 24, 5.0f);
  // A floor has six corners, so the second door starts at 6. Both doors have the same owner and
  // differ by id alone.
  closed.partStarts = {0, 6};
  closed.partOwners = {0x77, 0x77};
  closed.partIds = {7 | zrn::kDoorCurrentStateBit, 8 | zrn::kDoorCurrentStateBit};
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  zrn::TileExtras extras;
  PolygonsOf(input, &extras);
  ASSERT_EQ(extras.doors.size(), 2u);
  // A head of -1 would mean that a door has no closed polygons of its own, as when both floors end
  // up in one door's polygons.
  for (const zrn::TileDoorLink& door : extras.doors) EXPECT_GE(door.closedHead, 0) << door.doorId;
}

TEST(NavMeshTileGeneratorTest, DoorPolygonsAreLinkedAndTheOtherStateDisabled) {
  zrn::NavMeshTileInGenerator input = TileInput();
  AddTerrain(input);
  // The closed state carries the current-state bit. It is filled completely before the opened
  // bucket is added, as its reference may not outlast that.
  zrn::NavMeshGeometryBucket& closed = Bucket(input, kDoorClosedCategory);
  AddFloor(closed, 20, 20, 22, 24, 5.0f);
  closed.partStarts = {0};
  closed.partOwners = {0xABCD};
  closed.partIds = {7 | zrn::kDoorCurrentStateBit};
  // The same owner and id without the current-state bit: the other state of the same door, on a
  // spot of its own so that both keep polygons.
  zrn::NavMeshGeometryBucket& opened = Bucket(input, kDoorOpenedCategory);
  AddFloor(opened, 30, 20, 32, 24, 5.0f);
  opened.partStarts = {0};
  opened.partOwners = {0xABCD};
  opened.partIds = {7};
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  zrn::TileExtras extras;
  const std::vector<GeneratedPolygon> polygons = PolygonsOf(input, &extras);
  int closedPolygons = 0, openedPolygons = 0;
  for (const GeneratedPolygon& polygon : polygons) {
    if (polygon.area == 13) {
      ++closedPolygons;
      EXPECT_EQ(polygon.flags, 5);
    }
    if (polygon.area == 12) {
      ++openedPolygons;
      // The 2 disables the polygons of the state the door is not in; the 5 is common to both
      // states.
      EXPECT_EQ(polygon.flags, 5 | 2);
    }
  }
  EXPECT_GT(closedPolygons, 0);
  EXPECT_GT(openedPolygons, 0);
  // Two parts in two buckets give one link, because owner and id agree.
  ASSERT_EQ(extras.doors.size(), 1u);
  EXPECT_EQ(extras.doors[0].owner, 0xABCDu);
  EXPECT_EQ(extras.doors[0].doorId, 7u);
  // Each state has one door, so the closed list leads. Its polygons fill the table from entry 0,
  // and the open ones follow at the entry equal to the number of closed polygons.
  EXPECT_EQ(extras.doors[0].closedHead, 0);
  EXPECT_EQ(extras.doors[0].openHead, closedPolygons);
  EXPECT_EQ(extras.doorPolygons.size(), static_cast<size_t>(closedPolygons + openedPolygons));
}

TEST(NavMeshTileVertexCapTest, DetoursSixteenBitIndicesBoundTheTile) {
  // Detour refuses a tile of 0xffff = 65535 vertices or more, so 65534 is the largest count that
  // fits.
  EXPECT_TRUE(zrn::TileVertexCountFits(65534));
  EXPECT_FALSE(zrn::TileVertexCountFits(65535));
}

TEST(NavMeshTileGeneratorTest, NonNumberCornersAreDropped) {
  zrn::NavMeshTileInGenerator input = TileInput();
  AddTerrain(input);
  zrn::NavMeshGeometryBucket& bad = Bucket(input, kBuildingCategory);
  // The first triangle has a bad height and the second a bad x. One such corner is enough to drop
  // its triangle, so the tile comes out as terrain alone.
  bad.vertices = {Vector3(1, NAN, 1), Vector3(40, 5, 1), Vector3(1, 5, 40),
                  Vector3(INFINITY, 5, 1), Vector3(40, 5, 1), Vector3(1, 5, 40)};
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  for (const GeneratedPolygon& polygon : PolygonsOf(input)) {
    EXPECT_TRUE(std::isfinite(polygon.centreY));
    EXPECT_EQ(polygon.area, 1);
  }
}

// The door links' layout from a door set, without a tile.
TEST(NavMeshDoorLinksTest, ListsFollowTheLongerSideAndMissingCounterpartsAreMinusOne) {
  // A door set lists closed records first and open ones second. A link holds the first table entry
  // for each state; an entry holds a polygon and the index of the next entry, with -1 at the end.
  struct Case {
    const char* name;
    zrn::NavMeshDoorSet doors;
    std::vector<zrn::TileDoorLink> links;
    std::vector<zrn::TileDoorPolygon> entries;
  };
  // The longer side is the one with more doors, not more polygons: in the second case both have
  // one door, so closed leads although open has two polygons. Its chain starts at entry 1, goes to
  // entry 2 and ends. In the third case two open doors lead over one closed door. That closed door
  // has no link, but its polygon still takes a last entry, which stays {0, 0}.
  const Case cases[] = {
      {"open state in another tile",
       {{{1, 5, true, {3, 4}}}, {}, {}},
       {{1, 5, 0, -1}},
       {{3, 1}, {4, -1}}},
      {"both states, closed leads when as long",
       {{{1, 5, true, {0}}}, {{1, 5, false, {2, 6}}}, {}},
       {{1, 5, 0, 1}},
       {{0, -1}, {2, 2}, {6, -1}}},
      {"open list longer leads; a closed door of its own is left out",
       {{{9, 1, true, {8}}}, {{2, 2, false, {1}}, {3, 3, false, {5}}}, {}},
       {{2, 2, -1, 0}, {3, 3, -1, 1}},
       {{1, -1}, {5, -1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    zrn::TileExtras extras;
    zrn::BuildTileDoorLinks(c.doors, extras);
    ASSERT_EQ(extras.doors.size(), c.links.size()) << c.name;
    for (size_t k = 0; k < c.links.size(); ++k) {
      EXPECT_EQ(extras.doors[k].owner, c.links[k].owner) << c.name;
      EXPECT_EQ(extras.doors[k].doorId, c.links[k].doorId) << c.name;
      EXPECT_EQ(extras.doors[k].closedHead, c.links[k].closedHead) << c.name << " door " << k;
      EXPECT_EQ(extras.doors[k].openHead, c.links[k].openHead) << c.name << " door " << k;
    }
    ASSERT_EQ(extras.doorPolygons.size(), c.entries.size()) << c.name;
    for (size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(extras.doorPolygons[k].polygon, c.entries[k].polygon) << c.name << " entry " << k;
      EXPECT_EQ(extras.doorPolygons[k].next, c.entries[k].next) << c.name << " entry " << k;
    }
  }
}

}  // namespace

namespace {

struct GeneratedLink {
  float startY;
  float endY;
  uint8_t area;
  uint16_t flags;
  bool bothWays;
  // Joined to a polygon at each end.
  bool joined;
  uint32_t linkTypeIndex;
};

// The tile's jump links (area 48 and up) as Detour holds them once added.
std::vector<GeneratedLink> JumpLinksOf(const zrn::NavMeshTileInGenerator& input) {
  zrn::DetourTileData tile;
  std::string error;
  EXPECT_TRUE(zrn::StoredTileToDetour(input.tileData.data(), input.tileData.size(), tile, error)) << error;
  if (tile.data == nullptr) return {};
  // Detour joins connections to the ground when a tile is added, so the joins can be seen in a
  // mesh but not in the stored bytes.
  dtNavMesh* const mesh = dtAllocNavMesh();
  std::vector<GeneratedLink> links;
  // Flag 0 leaves the bytes with tile, which lives until the function returns and so outlasts the
  // mesh freed below.
  if (dtStatusSucceed(mesh->init(tile.data.get(), tile.size, 0))) {
    // The cast picks the const getTile, the public one of the two overloads.
    const dtMeshTile* const detour = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    for (int k = 0; k < detour->header->offMeshConCount; ++k) {
      const dtOffMeshConnection& link = detour->offMeshCons[k];
      const dtPoly& poly = detour->polys[link.poly];
      if (poly.getArea() < 48) continue;
      // The extras' records run parallel to Detour's connections by index. A connection without a
      // record gets UINT32_MAX, which fails the type check in the test.
      const uint32_t typeIndex = static_cast<size_t>(k) < tile.extras.offMesh.size()
                                     ? tile.extras.offMesh[static_cast<size_t>(k)].linkTypeIndex
                                     : UINT32_MAX;
      int joins = 0;
      // A connection's polygon has a link for each end that found ground, so fewer than two links
      // means that an end hangs loose.
      for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = detour->links[l].next) ++joins;
      links.push_back({link.pos[1], link.pos[4], poly.getArea(), poly.flags, (link.flags & DT_OFFMESH_CON_BIDIR) != 0,
                       joins >= 2, typeIndex});
    }
  }
  dtFreeNavMesh(mesh);
  return links;
}

}  // namespace

// Jump and drop links by what lies beside a floor's edge, on terrain at 5 m:
// a link type jumps 1.5 m across and 1.2 m up, and drops as its range says.
TEST(NavMeshTileGeneratorTest, JumpAndDropLinksFollowTheLinkTypesReach) {
  struct Ends {
    float startY;
    float endY;
  };
  struct Case {
    const char* name;
    float dropMax;
    // A plain function pointer, so the scenes' lambdas cannot capture and work on the input alone.
    void (*scene)(zrn::NavMeshTileInGenerator&);
    std::vector<Ends> expected;  // every kind found, and nothing else
  };
  // Height differences decide. Going up 2 m exceeds the 1.2 m jump, but going down 2 m lies within
  // a drop of 0.5 to 3 m and outside one of 0.5 to 1.5 m. A dropMax of 0 leaves an empty range, so
  // the floors of the gap scenes, 2 m above the terrain, give no drops beside their jumps.
  const Case cases[] = {
      {"a 2 m platform is dropped from, not jumped onto", 3.0f,
       [](zrn::NavMeshTileInGenerator& input) { AddBox(Bucket(input, kBuildingCategory), 18, 5.0f, 18, 32, 7.0f, 32); },
       {{7.0f, 5.0f}}},
      {"a drop beyond the type's range gives nothing", 1.5f,
       [](zrn::NavMeshTileInGenerator& input) { AddBox(Bucket(input, kBuildingCategory), 18, 5.0f, 18, 32, 7.0f, 32); },
       {}},
      {"a 1 m platform is jumped onto and dropped from", 3.0f,
       [](zrn::NavMeshTileInGenerator& input) { AddBox(Bucket(input, kBuildingCategory), 18, 5.0f, 18, 32, 6.0f, 32); },
       {{5.0f, 6.0f}, {6.0f, 5.0f}}},
      {"a 1 m gap between floors is jumped both ways", 0.0f,
       [](zrn::NavMeshTileInGenerator& input) {
         // The gap runs from x = 24.5 to 25.5, within the 1.5 m reach; the next scene moves the
         // second floor to 27 and makes it 2.5 m.
         AddFloor(Bucket(input, kBuildingCategory), 10, 10, 24.5f, 40, 7.0f);
         AddFloor(Bucket(input, kBuildingCategory), 25.5f, 10, 40, 40, 7.0f);
       },
       {{7.0f, 7.0f}}},
      {"a 2.5 m gap is too wide", 0.0f,
       [](zrn::NavMeshTileInGenerator& input) {
         AddFloor(Bucket(input, kBuildingCategory), 10, 10, 24.5f, 40, 7.0f);
         AddFloor(Bucket(input, kBuildingCategory), 27.0f, 10, 40, 40, 7.0f);
       },
       {}},
      {"a 1 m wall is jumped over", 0.0f,
       [](zrn::NavMeshTileInGenerator& input) {
         // The wall is 0.5 m thick and its top is 1 m up, under the 1.2 m jump. Taking the 0.3 m
         // radius from both sides leaves nothing to stand on, so links go from ground to ground
         // and none ends at 6 m.
         AddBox(Bucket(input, kBuildingCategory), 24.75f, 5.0f, 10, 25.25f, 6.0f, 40);
       },
       {{5.0f, 5.0f}}},
      {"a 2 m wall is not jumped through", 0.0f,
       [](zrn::NavMeshTileInGenerator& input) {
         // The same wall 2 m high: its top is above the jump, so the short way across does not
         // help.
         AddBox(Bucket(input, kBuildingCategory), 24.75f, 5.0f, 10, 25.25f, 7.0f, 40);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zrn::NavMeshTileInGenerator input = TileInput();
    AddTerrain(input);
    c.scene(input);
    zrn::NavmeshGenParams params = GenParamsOfSample();
    zrn::NavMeshLinkType jump;
    // An index other than 0 shows that a link carries the type's own index and not its place in
    // the list, which is 0 here.
    jump.index = 3;
    jump.jumpLength = 1.5f;
    jump.jumpHeight = 1.2f;
    jump.jumpDropdownMin = 0.5f;
    jump.jumpDropdownMax = c.dropMax;
    jump.agentHeight = 1.5f;
    jump.maxStepHeight = 0.4f;
    jump.agentRadius = 0.3f;
    jump.areaType = 49;
    jump.flags = 256;
    params.linkTypes.push_back(jump);
    zrn::RecastNavMeshTileGenerator generator;
    ASSERT_TRUE(generator.Generate(input, params)) << generator.LastError();
    const std::vector<GeneratedLink> links = JumpLinksOf(input);
    std::vector<bool> seen(c.expected.size(), false);
    for (const GeneratedLink& link : links) {
      EXPECT_EQ(link.area, 49);
      EXPECT_EQ(link.flags, 256);
      EXPECT_EQ(link.linkTypeIndex, 3u);
      // Links are one-way; a way back needs a link of its own.
      EXPECT_FALSE(link.bothWays);
      EXPECT_TRUE(link.joined) << link.startY << " -> " << link.endY;
      bool known = false;
      for (size_t e = 0; e < c.expected.size(); ++e) {
        // The 0.15 m allow for heights rounded to steps and are far less than the 1 m or more
        // between the scenes' levels.
        if (std::fabs(link.startY - c.expected[e].startY) < 0.15f && std::fabs(link.endY - c.expected[e].endY) < 0.15f) {
          seen[e] = known = true;
        }
      }
      EXPECT_TRUE(known) << link.startY << " -> " << link.endY;
    }
    // The loop above refuses kinds that were not expected, and this one finds expected kinds that
    // are missing. How many links a kind has is left open.
    for (size_t e = 0; e < c.expected.size(); ++e) {
      EXPECT_TRUE(seen[e]) << c.expected[e].startY << " -> " << c.expected[e].endY;
    }
  }
}

// The sample's worlds name no link types: their tiles keep ladders only.
TEST(NavMeshTileGeneratorTest, WithoutLinkTypesNoJumpsAreMade) {
  zrn::NavMeshTileInGenerator input = TileInput();
  AddTerrain(input);
  // The same platform gives drops in the first scene above, so an empty result comes from the
  // missing link types and not from a lack of edges.
  AddBox(Bucket(input, kBuildingCategory), 18, 5.0f, 18, 32, 7.0f, 32);
  zrn::RecastNavMeshTileGenerator generator;
  ASSERT_TRUE(generator.Generate(input, GenParamsOfSample())) << generator.LastError();
  EXPECT_TRUE(JumpLinksOf(input).empty());
}
