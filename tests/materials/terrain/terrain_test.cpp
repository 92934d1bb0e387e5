// The terrain's queries: tiles by index and by cell, holes, the surface
// flags through each tile's region tree, the cell and single-cell ray tests,
// the ray march against a brute-force walk of every triangle, the tiles'
// texture mapping and the vertex buffers' flush.

#include "materials/terrain/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include "core/zrn/resource_name_ref.h"
#include "materials/material.h"

namespace zrn {
namespace {

// A terrain of tilesX x tilesZ tiles of `cells` cells a side, one metre a
// cell, heights from `height` (raw units) at each sample.
std::unique_ptr<Terrain> MakeTerrain(int32_t tilesX, int32_t tilesZ, int32_t cells,
                                     const std::function<uint16_t(int32_t, int32_t)>& height) {
  TerrainDesc desc;
  desc.samplesX = tilesX * cells + 1;
  desc.samplesZ = tilesZ * cells + 1;
  desc.samplesPerTile = cells + 1;
  desc.samples.resize(static_cast<size_t>(desc.samplesX) * static_cast<size_t>(desc.samplesZ));
  for (int32_t z = 0; z < desc.samplesZ; ++z)
    for (int32_t x = 0; x < desc.samplesX; ++x)
      desc.samples[static_cast<size_t>(z * desc.samplesX + x)] = height(x, z);
  return Terrain::Build(std::move(desc));
}

uint16_t Flat(int32_t, int32_t) {
  return 1000;
}

TEST(TerrainLayout, ADescriptionThatIsNotWholeTilesIsRefused) {
  TerrainDesc desc;
  desc.samplesX = 10;  // 9 cells: not a number of 4-cell tiles
  desc.samplesZ = 9;
  desc.samplesPerTile = 5;
  desc.samples.resize(90);
  EXPECT_EQ(Terrain::Build(desc), nullptr);
  desc.samplesX = 9;
  desc.samplesPerTile = 4;  // 3 cells a tile: no shift
  desc.samples.resize(81);
  EXPECT_EQ(Terrain::Build(desc), nullptr);
  desc.samplesPerTile = 5;
  desc.cellSize = 0;
  EXPECT_EQ(Terrain::Build(desc), nullptr);
  desc.cellSize = 1;
  desc.samples.resize(80);
  EXPECT_EQ(Terrain::Build(desc), nullptr) << "fewer samples than the grid holds";
}

TEST(TerrainLayout, TilesAreFoundByIndexAndByCellWithinTheGridOnly) {
  const auto terrain = MakeTerrain(3, 2, 4, Flat);
  ASSERT_NE(terrain, nullptr);
  EXPECT_EQ(terrain->TileShift(), 2);
  const float ex = terrain->ExtentX();
  struct Case {
    float x, z;
    int tx, tz;  // -1: none
  } const cases[] = {
      {0, 0, 0, 0},
      {3.99f, 0, 0, 0},
      {4, 0, 1, 0},
      {ex - 1.0001f, 0, 2, 0},
      {ex - 1, 0, -1, -1},
      {-0.0001f, 0, -1, -1},
      {0, 7.5f, 0, 1},
      {0, 8, -1, -1},
      {std::numeric_limits<float>::quiet_NaN(), 0, -1, -1},
  };
  for (const Case& c : cases) {
    const TerrainTile* const tile = terrain->TileAtCell(c.x, c.z);
    if (c.tx < 0) {
      EXPECT_EQ(tile, nullptr) << c.x << ", " << c.z;
      continue;
    }
    ASSERT_NE(tile, nullptr) << c.x << ", " << c.z;
    EXPECT_EQ(tile->tx, c.tx);
    EXPECT_EQ(tile->tz, c.tz);
  }
  EXPECT_EQ(terrain->TileAt(3, 0), nullptr);
  EXPECT_EQ(terrain->TileAt(0, -1), nullptr);
  EXPECT_EQ(terrain->TileByIndex(5), terrain->TileAt(2, 1));
  EXPECT_EQ(terrain->TileByIndex(6), nullptr);
  EXPECT_EQ(terrain->TileAt(1, 1)->x0, 4);
}

TEST(TerrainHoles, AHoleIsTheMaskBitOfItsCellOrAWholeMaskedTile) {
  auto terrain = MakeTerrain(2, 2, 4, Flat);
  EXPECT_FALSE(terrain->IsHole(1, 1)) << "no masks at all";
  terrain->SetHole(5, 6);
  EXPECT_TRUE(terrain->IsHole(5, 6));
  EXPECT_FALSE(terrain->IsHole(6, 5));
  EXPECT_FALSE(terrain->IsHole(1, 1)) << "a tile without a mask";
  EXPECT_FALSE(terrain->IsHole(8, 0)) << "outside the cells";
  terrain->TileAt(0, 0)->fullyMasked = true;
  EXPECT_TRUE(terrain->IsHole(1, 1));
}

// A material with the given surface flags; the terrain holds its own
// references.
struct Layers {
  Layers() {
    for (uint32_t i = 0; i < 5; ++i) {
      materials[i] =
          new Material(nullptr, ResourceName::FromName(("layer" + std::to_string(i)).c_str()));
      materials[i]->SetSurfaceFlags((i + 1) << 24 | (0x10 + i));
    }
  }
  ~Layers() {
    for (Material* material : materials) material->Release();
  }
  std::array<Material*, 5> materials{};
};

TEST(TerrainSurface, OneLayerAnswersEverywhereAndTheTreeSplitsTheTileForMore) {
  auto terrain = MakeTerrain(2, 1, 4, Flat);
  Layers layers;
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0u) << "no material";
  TerrainTile& one = *terrain->TileAt(0, 0);
  one.SetLayerMaterial(0, layers.materials[2]);
  for (const float x : {0.0f, 1.5f, 3.99f}) EXPECT_EQ(terrain->SurfaceFlagsAt(x, 2), 0x3000012u);

  // Tile 1: its rectangle 0..3 split into quarters: layers 0, 1, 2, then a
  // node whose first quarter is 4 and the rest an empty entry.
  TerrainTile& split = *terrain->TileAt(1, 0);
  for (uint32_t i = 0; i < 5; ++i) split.SetLayerMaterial(i, layers.materials[i]);
  split.SetLayerMaterial(3, nullptr);
  split.regions.root = 0;
  split.regions.rootRectangle = {0, 3, 0, 3};
  split.regionScale = 1.0f / 4.5f;  // local cells to the rectangle: (3 + 0.5) * a / 4.5
  const uint32_t leaf = TerrainRegionTree::kLeaf;
  split.regions.nodes = {{leaf | 0, leaf | 1, leaf | 2, 1},
                         {leaf | 4, leaf | 3, leaf | 3, leaf | 3}};
  struct Case {
    float x, z;
    uint32_t flags;
  } const cases[] = {
      {4.0f, 0.0f, 0x1000010u},  // (0, 0): layer 0
      {6.5f, 0.0f, 0x2000011u},  // qx = rint(3.5 * 2.5 / 4.5) = 2: the second quarter
      {4.0f, 3.0f, 0x3000012u},  // qz = 2: the third
      {7.9f, 3.9f, 0u},          // (3, 3): the node's last quarter, an empty entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(terrain->SurfaceFlagsAt(c.x, c.z), c.flags) << c.x << ", " << c.z;
  EXPECT_EQ(terrain->SurfaceFlagsAt(9, 0), 0u) << "outside";
}

// The dense per-tile answer must follow every change of a tile's layers and
// of its material's flags, and share the tile look-up's bounds.
TEST(TerrainSurface, TheQuickAnswerFollowsLayerChangesMovesAndTheMaterialsFlags) {
  auto terrain = MakeTerrain(2, 1, 4, Flat);
  Layers layers;
  TerrainTile& tile = *terrain->TileAt(0, 0);
  tile.SetLayerMaterial(0, layers.materials[0]);
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0x1000010u);
  layers.materials[0]->SetSurfaceFlags(0x7000077u);
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0x7000077u) << "the material's flags, read now";

  // Layer 0 gone while layer 2 stays: three layers by count, the tree
  // answers (layer 0 at the root: no material).
  tile.SetLayerMaterial(2, layers.materials[2]);
  tile.SetLayerMaterial(0, nullptr);
  tile.regions.root = TerrainRegionTree::kLeaf | 2;
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0x3000012u);
  tile.SetLayerMaterial(2, nullptr);
  EXPECT_EQ(tile.LayerCount(), 0u);
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0u);

  // A tile moved into a slot answers there; the one it came from is empty.
  TerrainTile& other = *terrain->TileAt(1, 0);
  other.SetLayerMaterial(0, layers.materials[4]);
  tile = std::move(other);
  EXPECT_EQ(terrain->SurfaceFlagsAt(1, 1), 0x5000014u);
  EXPECT_EQ(terrain->SurfaceFlagsAt(5, 1), 0u);

  const float ex = terrain->ExtentX();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  terrain->TileAt(1, 0)->SetLayerMaterial(0, layers.materials[1]);
  struct Case {
    float x, z;
    uint32_t flags;
  } const cases[] = {
      {ex - 1.0001f, 0, 0x2000011u},
      {ex - 1, 0, 0u},
      {-0.0001f, 0, 0u},
      {-0.0f, 3.99f, 0x5000014u},
      {0, 4, 0u},
      {nan, 0, 0u},
      {0, nan, 0u},
      {1e30f, 0, 0u},
      {0, -1e30f, 0u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(terrain->SurfaceFlagsAt(c.x, c.z), c.flags) << c.x << ", " << c.z;
}

TEST(TerrainSurface, TheTreeLookupKeepsTheTreeUnchangedAndStopsAtADamagedChain) {
  TerrainRegionTree tree;
  EXPECT_EQ(tree.Lookup(0, 0), 255u) << "an empty tree";
  tree.rootRectangle = {0, 7, 0, 7};
  tree.root = 0;
  // Node 0's first child names node 0 again: a loop.
  tree.nodes = {{0, TerrainRegionTree::kLeaf | 2, TerrainRegionTree::kLeaf | 2,
                 TerrainRegionTree::kLeaf | 2}};
  EXPECT_EQ(tree.Lookup(0, 0), 0u);
  TerrainRegionTree::Rectangle leaf;
  EXPECT_EQ(tree.Lookup(7, 0, &leaf), 2u);
  EXPECT_EQ(leaf.x0, 4);
  EXPECT_EQ(leaf.x1, 7);
  tree.nodes[0][0] = 9;  // a node that is not there
  EXPECT_EQ(tree.Lookup(0, 0), 0u);
  EXPECT_EQ(tree.Lookup(9, 9), 0u) << "outside every child";
}

// Cell (0, 0) of a one-tile terrain with corners e0, e1, e2, e3.
std::unique_ptr<Terrain> OneCell(uint16_t e0, uint16_t e1, uint16_t e2, uint16_t e3) {
  return MakeTerrain(1, 1, 1, [=](int32_t x, int32_t z) {
    return x == 0 ? (z == 0 ? e0 : e2) : (z == 0 ? e1 : e3);
  });
}

TEST(TerrainCellRay, AVerticalRayHitsTheTriangleUnderIt) {
  const auto terrain = OneCell(0, 1024, 0, 1024);
  TerrainHit hit;
  const Vector3 start(0.75f, 2000, 0.25f);
  const Vector3 end(0.75f, -100, 0.25f);
  ASSERT_EQ(terrain->RayCastSingleCell(start, end, hit, 0, 0, 0.001f), kTerrainHit);
  EXPECT_NEAR(hit.height, 768, 1e-2f);
  EXPECT_NEAR(hit.fraction, (2000.0f - 768) / 2100, 1e-5f);
  EXPECT_FLOAT_EQ(hit.x, 0.75f);
  // Triangle A: (0, 0, e0), (1, 1, e3), (1, 0, e1).
  EXPECT_EQ(hit.triangle[1], (std::array<float, 3>{1, 1, 1024}));
  EXPECT_EQ(hit.triangle[2], (std::array<float, 3>{1, 0, 1024}));
  // Triangle B on the other side: the plane through e0, e2, e3.
  ASSERT_EQ(terrain->RayCastSingleCell(Vector3(0.25f, 2000, 0.75f), Vector3(0.25f, -100, 0.75f),
                                       hit, 0, 0, 0.001f),
            kTerrainHit);
  EXPECT_NEAR(hit.height, 256, 1e-2f);
  EXPECT_EQ(hit.triangle[1], (std::array<float, 3>{0, 1, 0}));
  // Above the cell the whole way, and a ray that stops short.
  EXPECT_EQ(terrain->RayCastCell(Vector3(0.5f, 2000, 0.5f), Vector3(0.5f, 1900, 0.5f),
                                 Vector3(0, -100, 0), hit, 0, 0, 0.001f),
            kTerrainNoHit);
  EXPECT_EQ(terrain->RayCastCell(start, end, end - start, hit, 1, 0, 0.001f), kTerrainNoHit)
      << "a cell outside the grid is never read";
  EXPECT_EQ(terrain->RayCastCell(start, end, end - start, hit, -1, 0, 0.001f), kTerrainNoHit);
}

TEST(TerrainCellRay, ASegmentInOneHalfOfTheCellTriesThatHalfsTriangleAlone) {
  // Triangle A is high, B low. A ray from the diagonal into A's half
  // crosses A's plane; an end on the diagonal belongs to both halves, so
  // the single-cell test takes A for it, as the test of both does.
  const auto terrain = OneCell(0, 4000, 0, 0);
  TerrainHit both;
  TerrainHit single;
  const Vector3 start(0.5f, 3000, 0.5f);
  const Vector3 end(0.6f, -10, 0.4f);
  ASSERT_EQ(terrain->RayCastCell(start, end, end - start, both, 0, 0, 0.001f), kTerrainHit);
  EXPECT_EQ(both.triangle[2][0], 1.0f) << "A";
  ASSERT_EQ(terrain->RayCastSingleCell(start, end, single, 0, 0, 0.001f), kTerrainHit);
  EXPECT_FLOAT_EQ(single.fraction, both.fraction);
  EXPECT_EQ(single.triangle, both.triangle);
  // Wholly in B's half, over B's low plane: B's hit, never A's.
  ASSERT_EQ(terrain->RayCastSingleCell(Vector3(0.2f, 3000, 0.8f), Vector3(0.3f, -10, 0.7f), single,
                                       0, 0, 0.001f),
            kTerrainHit);
  EXPECT_EQ(single.triangle[1], (std::array<float, 3>{0, 1, 0}));
}

TEST(TerrainCellRay, AHoleCellAnswersTwoAndTheMarchGoesOnUnlessHolesAreAccepted) {
  // Flat at 1000 up to x = 2, then falling to 0 at x = 3.
  constexpr uint16_t kRow[] = {1000, 1000, 1000, 0, 0};
  auto terrain = MakeTerrain(1, 1, 4, [&](int32_t x, int32_t) { return kRow[x]; });
  terrain->SetHole(1, 0);
  TerrainHit hit;
  const Vector3 start(1.5f, 2000, 0.5f);
  const Vector3 end(1.5f, 0, 0.5f);
  EXPECT_EQ(terrain->RayCastCell(start, end, end - start, hit, 1, 0, 0.001f), kTerrainHitHole);
  // Down through the hole at x = 1.85, under the ground, then up through
  // the falling cell from below.
  const Vector3 from(1.2f, 1100, 0.5f);
  const Vector3 to(3.8f, 700, 0.5f);
  ASSERT_TRUE(terrain->RayCast(from, to, to.x - from.x, to.z - from.z, hit, true));
  EXPECT_EQ(hit.cellX, 1);
  ASSERT_TRUE(terrain->RayCast(from, to, to.x - from.x, to.z - from.z, hit, false));
  EXPECT_EQ(hit.cellX, 2);
}

TEST(TerrainRayMarch, ARayThroughACornerTestsASideCellBeforeTheDiagonalOne) {
  // Flat ground met exactly at the corner (1, 1) the cells share: every
  // cell around it holds the point. With the start cell a hole that is not
  // accepted, the next cell tested answers, a side cell, not (1, 1).
  auto terrain = MakeTerrain(1, 1, 4, Flat);
  terrain->SetHole(0, 0);
  TerrainHit hit;
  const Vector3 from(0.5f, 1100, 0.5f);
  const Vector3 to(1.5f, 900, 1.5f);
  ASSERT_TRUE(terrain->RayCast(from, to, 1, 1, hit, false));
  EXPECT_EQ(hit.cellX + hit.cellZ, 1) << hit.cellX << ", " << hit.cellZ;
  EXPECT_FLOAT_EQ(hit.fraction, 0.5f);
}

// The first hit of the segment over every triangle of every cell, by
// solving each plane and testing the point against its triangle grown by
// `c` on every side.
std::optional<float> BruteForce(const Terrain& terrain, const Vector3& s, const Vector3& e,
                                double c) {
  std::optional<float> best;
  const Vector3 d = e - s;
  const int32_t cellsX = terrain.SamplesPerRow() - 1;
  const int32_t cellsZ = static_cast<int32_t>(terrain.ExtentZ()) - 1;
  for (int32_t cz = 0; cz < cellsZ; ++cz) {
    for (int32_t cx = 0; cx < cellsX; ++cx) {
      const double e0 = terrain.Sample(cx, cz), e1 = terrain.Sample(cx + 1, cz),
                   e2 = terrain.Sample(cx, cz + 1), e3 = terrain.Sample(cx + 1, cz + 1);
      for (int triangle = 0; triangle < 2; ++triangle) {
        const double a = triangle == 0 ? e1 - e0 : e3 - e2;
        const double b = triangle == 0 ? e3 - e1 : e2 - e0;
        const double lx = s.x - cx, lz = s.z - cz;
        const double denominator = d.y - (a * d.x + b * d.z);
        if (std::fabs(denominator) < 1e-9) continue;
        const double t = -(s.y - (e0 + a * lx + b * lz)) / denominator;
        if (t < 0 || t > 1) continue;
        const double x = lx + t * d.x, z = lz + t * d.z;
        const bool inside = triangle == 0 ? (x + c >= z && z >= -c && x <= 1 + c)
                                          : (x <= z + c && z <= 1 + c && x >= -c);
        if (inside && (!best || t < *best)) best = static_cast<float>(t);
      }
    }
  }
  return best;
}

TEST(TerrainRayMarch, TheMarchFindsTheFirstHitOfEveryCrossedTriangle) {
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> raw(0, 4000);
  for (int terrains = 0; terrains < 8; ++terrains) {
    std::vector<uint16_t> heights(17 * 17);
    for (uint16_t& h : heights) h = static_cast<uint16_t>(raw(random));
    auto terrain = MakeTerrain(4, 4, 4, [&](int32_t x, int32_t z) { return heights[z * 17 + x]; });
    if (terrains % 2 == 1) {
      for (int i = 0; i < 20; ++i) terrain->SetHole(random() % 16, random() % 16);
    }
    std::uniform_real_distribution<float> place(0.05f, 15.95f);
    std::uniform_real_distribution<float> height(-500, 4500);
    for (int segments = 0; segments < 200; ++segments) {
      const Vector3 s(place(random), height(random), place(random));
      const Vector3 e(place(random), height(random), place(random));
      // The march's cell tests take a tolerance on the triangles' edges: a
      // segment grazing an edge may hit the neighbour's plane just past it.
      // Its first hit lies between the first hit with every triangle grown
      // by the largest tolerance and the first hit with none.
      const std::optional<float> exact = BruteForce(*terrain, s, e, 0);
      const std::optional<float> grown = BruteForce(*terrain, s, e, 0.0025);
      TerrainHit hit;
      const bool found = terrain->RayCast(s, e, e.x - s.x, e.z - s.z, hit, true);
      const std::string where = "from (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ", " +
                                std::to_string(s.z) + ") to (" + std::to_string(e.x) + ", " +
                                std::to_string(e.y) + ", " + std::to_string(e.z) + ")";
      if (exact) {
        ASSERT_TRUE(found) << where;
      }
      if (!grown) {
        ASSERT_FALSE(found) << where;
      }
      if (found) {
        ASSERT_TRUE(grown);
        EXPECT_GE(hit.fraction, *grown - 2e-4f) << where;
        if (exact) {
          EXPECT_LE(hit.fraction, *exact + 2e-4f) << where;
        }
      }
    }
  }
}

TEST(TerrainTextures, TheMappingPlacesEachTileInItsBlockAndSizeOneChangesNothing) {
  TerrainDesc desc;
  desc.samplesX = desc.samplesZ = 9;
  desc.samplesPerTile = 5;
  desc.tilesPerBlock = 2;
  desc.samples.assign(81, 0);
  auto terrain = Terrain::Build(desc);
  TerrainTile& first = *terrain->TileAt(0, 0);
  TerrainTile& second = *terrain->TileAt(1, 0);
  first.UpdateTextureMapping(1);
  EXPECT_EQ(first.textureMapping, (std::array<float, 8>{}));
  // n = 64, f = 28.5: the first column 3, the second int(28.5) + 4 = 32.
  first.UpdateTextureMapping(64);
  second.UpdateTextureMapping(64);
  EXPECT_FLOAT_EQ(first.textureMapping[0], 3.5f / 64);
  EXPECT_FLOAT_EQ(second.textureMapping[0], 32.5f / 64);
  // Extents: (28 - 3 + 3) / 64 and (57 - 32 + 3) / 64, per cell / 4.
  EXPECT_FLOAT_EQ(first.textureMapping[2], 28.0f / 64 / 4);
  EXPECT_FLOAT_EQ(second.textureMapping[2], 28.0f / 64 / 4);
  EXPECT_FLOAT_EQ(second.textureMapping[4], 2 * 28.0f / 64);
  EXPECT_FLOAT_EQ(second.textureMapping[6], 32.5f / 64 - 28.0f / 64);

  TerrainTextureGroup group;
  group.bordered = true;
  group.sizes = {8, 32, 4};
  EXPECT_TRUE(group.Update(0, 4, 2)) << "the first size above 16 ends the search";
  EXPECT_EQ(group.size, 32);
  EXPECT_FLOAT_EQ(group.mapping[2], 3.5f / 32);
  EXPECT_FALSE(group.Update(0, 4, 2));
  EXPECT_TRUE(group.Update(1, 4, 2)) << "a new texture level starts again";
  EXPECT_FLOAT_EQ(group.mapping[2], 3.5f / 64) << "the level doubles the texels";
}

TEST(TerrainVertexBuffers, FlushLevelsGiveBackAllOrTheSpareCapacity) {
  TerrainVertexBuffers buffers;
  buffers.entries.resize(4);
  buffers.entries.reserve(10);
  buffers.Flush(0);
  EXPECT_EQ(buffers.entries.capacity(), 10u) << "240 spare bytes are kept at level 0";
  buffers.entries.reserve(11);
  buffers.Flush(0);
  EXPECT_EQ(buffers.entries.capacity(), 4u) << "280 are not";
  buffers.entries.reserve(8);
  buffers.entries.resize(5);
  const size_t before = buffers.entries.capacity();
  buffers.Flush(1);
  EXPECT_LT(buffers.entries.capacity(), before);
  buffers.Flush(100);
  EXPECT_EQ(buffers.entries.size(), 0u);
  EXPECT_EQ(buffers.entries.capacity(), 0u);
}

}  // namespace
}  // namespace zrn
