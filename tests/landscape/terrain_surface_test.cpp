/*
 * These tests pin down the terrain surface: its height, slope and normal at a point, how the sea
 * replaces low ground, which texture covers a cell, and what is read beyond the grid. A fixture
 * builds small landscapes whose heights come from a formula, so expected numbers can be worked out
 * by hand or read back from the same landscape at a simpler position. Dimensions are set before
 * heights, textures, layers or overlays, which the tests then write directly into the landscape
 * and its scenery. Separate tests cover the segment lattice, the coarse minimum heights, the
 * interpolation table and the roughness noise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "landscape/interpolation_table.h"
#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"
#include "textures/surface_info.h"

namespace terrain_surface_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFar = std::numeric_limits<float>::max();

// A surface texture with a description of its own.
class SurfaceTexture final : public Texture {
 public:
  SurfaceTexture(const char* name, float rough) : Texture(name) { info_.rough = rough; }
  // The pointer refers to the member, so it is good only while the texture lives; the tests hold
  // their textures in Ref for that reason.
  const SurfaceInfo* Surface() const override { return &info_; }

 private:
  SurfaceInfo info_;
};

class TerrainSurfaceTest : public vorn::test::LandscapeFixture {
 protected:
  // A terrain of side by side points, one cell of cellSize metres each,
  // with heights from the function.
  template <typename Heights>
  Landscape& Terrain(int side, float cellSize, Heights heights) {
    Landscape& landscape = NewLandscape();
    // This is an EXPECT because the fatal ASSERT macros need a function that returns void, and
    // this one returns a reference.
    EXPECT_TRUE(landscape.SetDimensions(side, side, side, side, cellSize));
    for (int z = 0; z < side; ++z) {
      for (int x = 0; x < side; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    return landscape;
  }
  // The 1 m cell whose corner (1, 1) alone is 10 m high.
  Landscape& OneRaisedCorner() {
    return Terrain(4, 1.0f, [](int x, int z) { return x == 1 && z == 1 ? 10.0f : 0.0f; });
  }
  // Heights differing along both axes, so a wrong corner shows.
  Landscape& Slanted() {
    // Squaring x makes the slope differ from column to column: the steps between the first points
    // are 1, 3 and 5 over 2 m each. A read from the neighbouring column therefore gives another
    // height.
    return Terrain(8, 2.0f, [](int x, int z) { return static_cast<float>(3 * z + x * x); });
  }
};

TEST_F(TerrainSurfaceTest, HeightsAndSlopesFollowTheTriangleUnderThePoint) {
  const Landscape& landscape = OneRaisedCorner();
  struct Case {
    float x, z, height, slopeX, slopeZ;
  };
  // In the first cell the ground is flat where x + z is at most 1, and rises as 10 * (x + z - 1)
  // beyond it. So (0.75, 0.75) gives 10 * 0.5 = 5 and (0.9, 0.2) gives 10 * 0.1 = 1.
  const Case cases[] = {
      {0.75f, 0.75f, 5.0f, 10.0f, 10.0f},  // upper triangle
      {0.6f, 0.3f, 0.0f, 0.0f, 0.0f},      // lower triangle
      {0.9f, 0.2f, 1.0f, 10.0f, 10.0f},    // upper, near the x edge
      {0.5f, 0.5f, 0.0f, 0.0f, 0.0f},      // on the diagonal
      {1.0f, 1.0f, 10.0f, 10.0f, 10.0f},   // the raised corner, read from the cell below
      {1.5f, 1.5f, 0.0f, 0.0f, 0.0f},      // the next cell, whose only raised corner is (1, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
    float slopeX = -1;
    float slopeZ = -1;
    EXPECT_NEAR(landscape.SurfaceY(c.x, c.z), c.height, 1e-5f);
    EXPECT_NEAR(landscape.SurfaceYWithSlope(c.x, c.z, &slopeX, &slopeZ, nullptr), c.height, 1e-5f);
    // The slopes at (1.5, 1.5) are left out. That point lies on the diagonal of its cell, where
    // the height is 0 from both triangles, but the one holding the raised corner falls by 10 per
    // metre on each axis while the other is flat.
    if (c.x != 1.5f) {
      EXPECT_NEAR(slopeX, c.slopeX, 1e-4f);
      EXPECT_NEAR(slopeZ, c.slopeZ, 1e-4f);
    }
  }
  EXPECT_NEAR(landscape.HeightAboveSurface(Vector3(0.75f, 7.0f, 0.75f)), 2.0f, 1e-5f);
  const Vector3 normal = landscape.SurfaceNormal(0.75f, 0.75f);
  EXPECT_NEAR(normal.Size(), 1.0f, 1e-5f);
  // Slopes of 10 along both axes give the upward vector (-10, 1, -10), whose length is the square
  // root of 100 + 1 + 100.
  EXPECT_NEAR(normal.x, -10.0f / std::sqrt(201.0f), 1e-5f);
  EXPECT_NEAR(normal.y, 1.0f / std::sqrt(201.0f), 1e-5f);
}

TEST_F(TerrainSurfaceTest, TheSurfaceIsContinuousAcrossCellEdges) {
  const Landscape& landscape = Slanted();
  // Odd multiples of the cell fall into the cell below at fraction 1; the
  // height must match the next cell's start either way.
  for (const float edge : {2.0f, 4.0f, 6.0f, 8.0f}) {
    for (const float z : {1.0f, 3.3f, 6.0f}) {
      SCOPED_TRACE(testing::Message() << "edge " << edge << " z " << z);
      // nextafter gives the smallest float above the edge, so the two reads are practically the
      // same place but the second is just inside the next cell.
      EXPECT_NEAR(landscape.SurfaceY(edge, z), landscape.SurfaceY(std::nextafter(edge, 100.0f), z), 1e-3f);
      EXPECT_NEAR(landscape.SurfaceY(z, edge), landscape.SurfaceY(z, std::nextafter(edge, 100.0f)), 1e-3f);
    }
  }
  // At the grid points the surface is the height itself.
  EXPECT_FLOAT_EQ(landscape.SurfaceY(6.0f, 4.0f), 3.0f * 2 + 9.0f);
}

TEST_F(TerrainSurfaceTest, BeyondTheGridTheEdgeContinuesAndNonFinitePositionsReadCellZero) {
  const Landscape& landscape = Slanted();
  // Eight points a side have indices 0 to 7, so the last column stands at 14 m.
  const float lastX = 7 * 2.0f;
  struct Case {
    const char* what;
    float x, z, expected;
  };
  // Most expected heights are read from the landscape at the clamped position. The two literals
  // come from the formula: column 7 of row 0 is 7 * 7 = 49, and point (0, 0) is 0.
  const Case cases[] = {
      {"left of the grid reads column 0", -3.0f, 5.0f, landscape.SurfaceY(0.0f, 5.0f)},
      {"far left", -1e6f, 5.0f, landscape.SurfaceY(0.0f, 5.0f)},
      {"right of the grid reads the last column", 100.0f, 5.0f, landscape.SurfaceY(lastX, 5.0f)},
      {"below and right", 100.0f, -50.0f, 49.0f},
      {"x not a number", kNaN, 5.0f, landscape.SurfaceY(0.0f, 5.0f)},
      {"both not a number", kNaN, kNaN, 0.0f},
      {"x infinite", kInf, 5.0f, landscape.SurfaceY(lastX, 5.0f)},
      {"z minus infinity", 3.0f, -kInf, landscape.SurfaceY(3.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float height = landscape.SurfaceY(c.x, c.z);
    EXPECT_TRUE(std::isfinite(height));
    EXPECT_NEAR(height, c.expected, 1e-4f);
    // Starting from NaN makes the check below fail if a slope is never written.
    float slopeX = kNaN;
    float slopeZ = kNaN;
    EXPECT_NEAR(landscape.SurfaceYWithSlope(c.x, c.z, &slopeX, &slopeZ, nullptr), c.expected, 1e-4f);
    EXPECT_TRUE(std::isfinite(slopeX) && std::isfinite(slopeZ));
  }
}

TEST_F(TerrainSurfaceTest, LowGroundGivesWayToTheSea) {
  struct Case {
    const char* what;
    float ground, seaLevel, aboveWater, orSeaLevel;
    bool sea;
  };
  const Case cases[] = {
      {"ground above 1.75 m stays under a higher sea", 1.8f, 3.0f, 1.8f, 1.8f, false},
      {"ground under the sea gives the sea", -3.0f, 0.0f, 0.0f, 0.0f, true},
      {"low ground above the sea stays", 1.0f, 0.5f, 1.0f, 1.0f, false},
      {"low ground under a raised sea level", 1.0f, 1.2f, 1.2f, 1.2f, true},
  };
  const Ref<Texture> seaTexture(new SurfaceTexture("sea", 0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ground rises 0.001 m per 10 m cell, a slope of 0.0001 along x. That is enough to tell a
    // ground slope from the sea's exact 0, yet adds only 0.0005 m at x = 5, well within the height
    // tolerance.
    Landscape& landscape = Terrain(4, 10.0f, [&](int x, int) { return c.ground + static_cast<float>(x) * 0.001f; });
    landscape._seaLevel = c.seaLevel;
    landscape._seaTexture = seaTexture;
    float slopeX = -1;
    float slopeZ = -1;
    const Texture* surface = nullptr;
    EXPECT_NEAR(landscape.SurfaceYAboveWater(5.0f, 5.0f, &slopeX, &slopeZ, &surface), c.aboveWater, 0.01f);
    EXPECT_NEAR(landscape.SurfaceYOrSeaLevel(5.0f, 5.0f), c.orSeaLevel, 0.01f);
    EXPECT_NEAR(
        landscape.AboveWater(landscape.SurfaceY(5.0f, 5.0f), 5.0f, 5.0f, nullptr, nullptr, nullptr),
        c.aboveWater, 0.01f);
    // The 2 m are counted from the sea where the sea wins: ground at 1.0 under a sea level of 1.2
    // gives 3.2.
    EXPECT_NEAR(landscape.PointAboveSurface(5.0f, 2.0f, 5.0f).y, c.aboveWater + 2.0f, 0.01f);
    // The sea reports itself as level and hands out its own texture. Ground keeps its slope, and
    // here has no surface to report.
    if (c.sea) {
      EXPECT_EQ(slopeX, 0.0f);
      EXPECT_EQ(slopeZ, 0.0f);
      EXPECT_EQ(surface, seaTexture.Get());
    } else {
      EXPECT_NEAR(slopeX, 0.0001f, 1e-5f);
      EXPECT_EQ(surface, nullptr);
    }
  }
}

TEST_F(TerrainSurfaceTest, TheDataGridReadsEveryStepThPoint) {
  Landscape& landscape = Slanted();
  for (const float x : {0.3f, 3.0f, 5.9f, 13.0f}) {
    for (const float z : {0.1f, 7.0f, 11.5f}) {
      EXPECT_FLOAT_EQ(landscape.SurfaceYDataGrid(x, z), landscape.SurfaceY(x, z));
    }
  }
  // One level coarser: cells of 4 m whose corners are every second point.
  landscape.GetScenery()._dataGridLog = landscape.GetScenery()._terrainRangeLog - 1;
  // The position (4, 4) is point (2, 2), a corner in the coarse grid too, so its height of 6 + 4
  // is exact.
  EXPECT_FLOAT_EQ(landscape.SurfaceYDataGrid(4.0f, 4.0f), 3.0f * 2 + 4.0f);
  // Halfway between points 0 and 2 of row 0: the linear x, not x squared.
  EXPECT_FLOAT_EQ(landscape.SurfaceYDataGrid(2.0f, 0.0f), 2.0f);
  // The full grid has a point of its own at x = 2 m with height 1, which the coarse cell skips
  // when it averages 0 and 4.
  EXPECT_FLOAT_EQ(landscape.SurfaceY(2.0f, 0.0f), 1.0f);
}

TEST_F(TerrainSurfaceTest, SegmentBoxesTakeTheSegmentRangeOrAreEmpty) {
  Landscape& landscape = Slanted();
  // Far outside the 8 x 8 grid there is no range to take, so the box comes back inverted, with its
  // minimum above its maximum. The 2 taken from the minimum is lost in float rounding at this
  // size.
  const TerrainBox empty = landscape.GetSegmentMinMaxBox(800, 800, 808, 808);
  EXPECT_EQ(empty.minY, kFar - 2);
  EXPECT_EQ(empty.maxY, -kFar);
  landscape._segMinMax(0, 0) = {-4.0f, 9.0f};
  const TerrainBox box = landscape.GetSegmentMinMaxBox(0, 0, 8, 8);
  // The lower side is 2 m under the stored minimum, -4 - 2, while the maximum is taken as it is.
  // The box spans 8 cells of 2 m, hence 16 m on each axis.
  EXPECT_EQ(box.minY, -6.0f);
  EXPECT_EQ(box.maxY, 9.0f);
  EXPECT_EQ(box.maxX, 16.0f);
  EXPECT_EQ(box.maxZ, 16.0f);
}

TEST_F(TerrainSurfaceTest, GridAlignmentRoundsDownToTheLatticeAlsoBelowZero) {
  struct Case {
    int a, size, offset, expected;
  };
  // The result is the largest offset + k * size that is not above a. With size 8 and offset 3 the
  // lattice is -13, -5, 3, 11, so -6 must give -13; a division that truncates toward zero would
  // give -5.
  const Case cases[] = {
      {0, 8, 0, 0}, {7, 8, 0, 0}, {8, 8, 0, 8}, {-1, 8, 0, -8}, {-8, 8, 0, -8}, {-9, 8, 0, -16},
      {2, 8, 3, -5}, {3, 8, 3, 3}, {-5, 8, 3, -5}, {-6, 8, 3, -13}, {12, 8, 3, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AlignToGrid(c.a, c.size, c.offset), c.expected) << c.a << " by " << c.size << " offset " << c.offset;
  }
}

TEST_F(TerrainSurfaceTest, SegmentRangesAroundAPointAreAlignedAndBoundedByTheView) {
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(64, 64, 64, 64, 10.0f));
  struct Case {
    float x, z, radius;
    GridRect expected;
  };
  // A fresh landscape's lattice: 12 land cells a segment (one terrain cell
  // a land cell, the 2000 m view).
  ASSERT_EQ(landscape.GetSegmentSize(), 12);
  // The reach is turned into cells, then widened outward to multiples of 12. At 100 m with radius
  // 25 it is 75 to 125 m, cells 7.5 to 12.5, hence 0 to 24. A radius of 2000 m reaches 200 cells,
  // widened to 204. The ranges are not cut at the grid, so negative cells stay.
  const Case cases[] = {
      {100.0f, 100.0f, 25.0f, {0, 0, 24, 24}},
      {5.0f, 5.0f, 30.0f, {-12, -12, 12, 12}},
      {-100.0f, 300.0f, 5.0f, {-12, 24, 0, 36}},
      // The radius is cut to the 2000 m view distance.
      {0.0f, 0.0f, 1e9f, {-204, -204, 204, 204}},
  };
  for (const Case& c : cases) {
    const GridRect rect = landscape.SegmentRangeAround(Vector3(c.x, 0.0f, c.z), c.radius);
    EXPECT_EQ(rect, c.expected) << c.x << ", " << c.z << " radius " << c.radius << ": " << rect.xBeg << " "
                                << rect.zBeg << " " << rect.xEnd << " " << rect.zEnd;
  }
}

TEST(InterpolationTableTest, InterpolatesBetweenRowsAndHoldsBeyondThem) {
  InterpolationTable table;
  InterpolationTable::Row low;
  low.key = 0;
  low.values[2] = 1;
  InterpolationTable::Row high;
  high.key = 10;
  high.values[2] = 3;
  table.Add(low);
  table.Add(high);
  struct Case {
    float key, expected;
  };
  // Key 5 lies midway between the rows, giving (1 + 3) / 2 = 2. Keys outside 0 to 10 hold the
  // nearest row, and NaN takes the first.
  for (const Case& c : {Case{-5, 1}, Case{0, 1}, Case{5, 2}, Case{10, 3}, Case{20, 3}, Case{kNaN, 1}}) {
    EXPECT_FLOAT_EQ(table.Evaluate(2, c.key), c.expected) << c.key;
  }
  // A column that neither row sets reads 0, and so does a table without rows.
  EXPECT_EQ(table.Evaluate(0, 5), 0.0f);
  EXPECT_EQ(InterpolationTable().Evaluate(0, 1), 0.0f);
}

TEST_F(TerrainSurfaceTest, CoarseMinimumHeightsAreTheLowestIn5CentimetreUnits) {
  // 32 land cells of 50 m: four squares of 400 m a side.
  Landscape& landscape = Terrain(32, 50.0f, [](int x, int z) {
    if (x == 3 && z == 3) return -2.0f;            // square (0, 0): -40 units
    // This test must come before the next one, whose block of points contains (20, 4) and would
    // raise it to 30 m.
    if (x == 20 && z == 4) return 0.123f;             // square (2, 0)'s lowest among higher ground
    if (x >= 16 && x <= 24 && z <= 8) return 30.0f;  // square (2, 0) elsewhere, edges included
    if (x < 8 && z >= 16 && z < 24) return -100.0f;  // square (0, 2): clamped
    return x >= 24 && z >= 24 ? 50.0f : 0.0f;
  });
  landscape.InitHeightRange(false);
  // A reference, so the checks after the second InitHeightRange see the refilled array.
  const Array2D<int8_t>& coarse = landscape._coarseMinHeights;
  ASSERT_EQ(coarse.Width(), 4);
  EXPECT_EQ(coarse(0, 0), -40);
  // 0.123 m is 2.46 units of 0.05 m, stored as 2. In the next check -100 m would be -2000 units,
  // which the byte cannot hold, so it stops at -127.
  EXPECT_EQ(coarse(2, 0), 2);
  EXPECT_EQ(coarse(0, 2), -127);
  // The last square reaches one point past the grid, read at the edge:
  // 50 m is beyond the byte.
  EXPECT_EQ(coarse(3, 3), 127);
  EXPECT_EQ(landscape.GetScenery()._minHeight, -100.0f);
  EXPECT_EQ(landscape.GetScenery()._maxHeight, 50.0f);
  // With true the results are zero although the terrain points still hold their heights.
  landscape.InitHeightRange(true);
  EXPECT_EQ(coarse(0, 0), 0);
  EXPECT_EQ(landscape.GetScenery()._maxHeight, 0.0f);
}

TEST_F(TerrainSurfaceTest, CellSurfacesComeFromTheCellLayerOfTheLandCellsEntry) {
  Landscape& landscape = NewLandscape();
  // Each 20 m land cell covers 2 x 2 terrain cells, so terrain cells (6, 2) to (7, 3) all belong
  // to land cell (3, 1), the one given the entry below.
  ASSERT_TRUE(landscape.SetDimensions(4, 4, 8, 8, 20.0f));
  Scenery& scenery = landscape.GetScenery();
  const Ref<Texture> grass(new SurfaceTexture("grass", 1.0f));
  const Ref<Texture> rock(new SurfaceTexture("rock", 0.5f));
  const Ref<Texture> outside(new SurfaceTexture("outside", 0.0f));
  TerrainTextureEntry field("field");
  field.material = new TexMaterial(MaterialRequest("field"), true);
  field.material->lastStage = 14;
  // The expectations below tie layer 0 to the texture of stage 3 and layer 1 to that of stage 5.
  field.material->stages[3].texture = grass;
  field.material->stages[5].texture = rock;
  // The vector stores a copy, so the entry has to be complete by now. Its index is taken from the
  // size because the list may already hold others.
  scenery._textures.push_back(field);
  scenery._texIndex.Set(3, 1, static_cast<uint16_t>(scenery._textures.size() - 1));
  scenery._defaultTexture.surface = outside;
  landscape._cellLayer.Dim(8, 8);
  landscape._cellLayer(6, 2) = 1;
  landscape._cellLayer(7, 3) = 0;
  landscape._cellLayer(6, 3) = -1;

  // Land cell (3, 1), z first.
  EXPECT_EQ(landscape.GetCellTexture(1, 3)->name, "field");
  EXPECT_NE(landscape.GetCellTexture(3, 1)->name, "field");
  EXPECT_EQ(landscape.GetCellTexture(-1, 3), &scenery._defaultTexture);
  EXPECT_EQ(landscape.GetCellTexture(1, 4), &scenery._defaultTexture);

  EXPECT_EQ(landscape.GetCellSurface(6, 2), rock.Get());
  EXPECT_EQ(landscape.GetCellSurface(7, 3), grass.Get());
  // A negative layer inside the grid means no surface at all, unlike a cell outside the grid,
  // which gets the default entry's surface.
  EXPECT_EQ(landscape.GetCellSurface(6, 3), nullptr);
  EXPECT_EQ(landscape.GetCellSurface(-1, 2), outside.Get());
  EXPECT_EQ(landscape.GetCellSurface(2, 8), outside.Get());
  // A layer the entry has no surface for.
  landscape._cellLayer(7, 2) = 5;
  EXPECT_EQ(landscape.GetCellSurface(7, 2), nullptr);

  // Terrain cells of 10 m: cell (6, 2) spans x 60..70, z 20..30.
  const Texture* surface = nullptr;
  landscape.SurfaceYWithSlope(65.0f, 25.0f, nullptr, nullptr, &surface);
  EXPECT_EQ(surface, rock.Get());
  float offset = 99;
  landscape.SurfaceYWithRoughness(65.3f, 25.6f, nullptr, nullptr, &surface, 2.0f, &offset);
  // The noise is scaled by the roughness of the surface found, 0.5 for rock.
  EXPECT_FLOAT_EQ(offset, Landscape::RoughnessOffset(65.3f, 25.6f, 2.0f) * 0.5f);
  // Cell (6, 3) has layer -1. Both outputs still hold values from the call before, so this shows
  // they are overwritten with null and 0.
  landscape.SurfaceYWithRoughness(65.3f, 35.6f, nullptr, nullptr, &surface, 2.0f, &offset);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(offset, 0.0f);
}

TEST(TerrainRoughnessTest, RoughnessIsSmoothBoundedAndDeterministic) {
  float previous = Landscape::RoughnessOffset(10.0f, 25.0f, 1.0f);
  // The path runs 4 m along x and 2 m along z in 1 cm steps, crossing cell edges on both axes. At
  // 1.5 per metre a step may change the offset by 0.015, just under the limit checked.
  for (int step = 1; step <= 400; ++step) {
    const float x = 10.0f + static_cast<float>(step) * 0.01f;
    const float offset = Landscape::RoughnessOffset(x, 20.0f + x * 0.5f, 1.0f);
    EXPECT_LE(std::fabs(offset), 0.5f);
    // A bilinear surface over values in [0, 1] changes at most 1.5 per
    // metre along this path: no jumps at the 1 m cells.
    EXPECT_LE(std::fabs(offset - previous), 0.016f) << x;
    previous = offset;
  }
  EXPECT_EQ(Landscape::RoughnessOffset(3.3f, 4.4f, 2.0f), Landscape::RoughnessOffset(3.3f, 4.4f, 2.0f));
  EXPECT_FLOAT_EQ(Landscape::RoughnessOffset(3.3f, 4.4f, 2.0f), 2.0f * Landscape::RoughnessOffset(3.3f, 4.4f, 1.0f));
  EXPECT_TRUE(std::isfinite(Landscape::RoughnessOffset(kNaN, kInf, 1.0f)));
  const float value = Landscape::RandomValue(1, 2, 3);
  EXPECT_GE(value, 0.0f);
  EXPECT_LE(value, 1.0f);
  EXPECT_EQ(value, Landscape::RandomValue(1, 2, 3));
}

// Heights beyond the grid that say where they were read.
class MarkedOutside final : public TerrainOutsideData {
 public:
  // The position can be read back from the value: (-5, 3) gives 1000 - 50 + 3 = 953.
  float Height(int x, int z) const override { return static_cast<float>(1000 + x * 10 + z); }
  // Widens the range passed in and ignores the rectangle, so lo and hi must hold starting values.
  void MinMax(int, int, int, int, float& lo, float& hi) const override {
    lo = std::min(lo, -50.0f);
    hi = std::max(hi, 70.0f);
  }
};

TEST_F(TerrainSurfaceTest, GridSamplesBeyondTheGridReadTheOverlayThenTheOutsideData) {
  Landscape& landscape = Slanted();
  Scenery& scenery = landscape.GetScenery();
  // Without outside data, a sample beyond the grid is clamped to the nearest edge point.
  EXPECT_EQ(landscape.GetGridSample(-5, 3), scenery.Height(0, 3));
  EXPECT_EQ(landscape.GetGridSample(50, 50), scenery.Height(7, 7));
  scenery._outsideData = std::make_unique<MarkedOutside>();
  EXPECT_EQ(landscape.GetGridSample(-5, 3), 1000.0f - 50 + 3);
  EXPECT_EQ(landscape.GetGridSample(2, 3), scenery.Height(2, 3));

  TerrainOverlayBlock edited;
  // Blocks are 16 x 16 points stored row by row, so this is row 2, column 1. In the second block
  // of the row, which begins at x = -16, that is the point (-15, 2).
  edited.heights[2 * 16 + 1] = -7.0f;
  TerrainOverlay overlay;
  overlay.firstX = -32;
  overlay.firstZ = 0;
  overlay.endX = 0;
  overlay.endZ = 32;
  overlay.rowLength = 2;
  // The table holds plain pointers, so the block must outlive the overlay's use. With two blocks a
  // row, (-31, 2) falls on the null entry 0, and (-15, 18) on index 3, past the end.
  overlay.blocks = {nullptr, &edited, nullptr};  // one short of the rectangle's four
  EXPECT_EQ(landscape.GetGridSample(-15, 2, &overlay), -7.0f);
  EXPECT_EQ(landscape.GetGridSample(-31, 2, &overlay), 1000.0f - 310 + 2);  // no block there
  EXPECT_EQ(landscape.GetGridSample(-15, 18, &overlay), 1000.0f - 150 + 18);  // beyond the table
  EXPECT_EQ(landscape.GetGridSample(-15, 40, &overlay), 1000.0f - 150 + 40);  // beyond the rectangle

  // A cell astride the edge mixes grid and outside corners.
  float h00 = 0, h01 = 0, h10 = 0, h11 = 0;
  // In the corner names the first digit steps along x and the second along z.
  scenery.CellCornerHeights(-1, 2, h00, h01, h10, h11);
  EXPECT_EQ(h00, 1000.0f - 10 + 2);
  EXPECT_EQ(h01, 1000.0f - 10 + 3);
  EXPECT_EQ(h10, scenery.Height(0, 2));
  EXPECT_EQ(h11, scenery.Height(0, 3));

  const TerrainBox box = landscape.GetSegmentMinMaxBox(-8, 0, 0, 8);
  // The outside data's -50, lowered by the same 2 m as a stored segment range.
  EXPECT_EQ(box.minY, -52.0f);
  EXPECT_EQ(box.maxY, 70.0f);
}

TEST_F(TerrainSurfaceTest, TheSegmentLatticeAndShadowBias) {
  const Landscape& landscape = NewLandscape();
  EXPECT_EQ(landscape.GetSegmentSize(), 12);
  EXPECT_EQ(landscape.GetInvSegmentSize(), 1.0f / 12);
  EXPECT_EQ(landscape.GetWaterSegmentSize(), 8);
  // 12 = 4 x 3: three levels.
  EXPECT_EQ(landscape.GetMaxSegmentLod(), 2);
  EXPECT_EQ(landscape.GetShadowLodBias(), landscape.GetScenery()._terrainLodBias - 11);
}

}  // namespace terrain_surface_test
