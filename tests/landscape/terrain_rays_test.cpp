#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "landscape/landscape.h"
#include "landscape/landscape_world.h"
#include "tests/landscape/landscape_fixture.h"

namespace terrain_rays_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kFloatMax = std::numeric_limits<float>::max();

// A World whose view distance bounds the walks.
class ShortView final : public LandscapeWorld {
 public:
  bool Exists() const override { return true; }
  float ViewDistance() const override { return view; }
  float TerrainViewDistance() const override { return view; }
  float view = 100;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class TerrainRaysTest : public vorn::test::LandscapeFixture {
 protected:
  // 32 points of 10 m; heights from the function.
  template <typename Heights>
  Landscape& Terrain(Heights heights) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 32, 32, 10.0f));
    for (int z = 0; z < 32; ++z) {
      for (int x = 0; x < 32; ++x) landscape.GetScenery().SetHeight(x, z, heights(x, z));
    }
    landscape.InitHeightRange(false);
    return landscape;
  }
  Landscape& Flat(float height) {
    return Terrain([height](int, int) { return height; });
  }
  // Hills and valleys in both directions.
  Landscape& Rolling() {
    return Terrain([](int x, int z) {
      return 20.0f + 15.0f * std::sin(static_cast<float>(x) * 0.7f) * std::cos(static_cast<float>(z) * 0.45f);
    });
  }
};

TEST_F(TerrainRaysTest, ARayThatMissesReturnsAFurtherTenthWithTheEndPoint) {
  const Landscape& landscape = Flat(0.0f);
  Vector3 hit;
  const Vector3 start(50.0f, 5.0f, 50.0f);
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(&hit, start, Vector3(1, 0, 0), 100.0f), 110.0f);
  ExpectNear(hit, Vector3(160.0f, 5.0f, 50.0f), 1e-3f);
  // A direction of length 2 scales the maximum.
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(&hit, start, Vector3(0, 0, 2), 50.0f), 110.0f);
  ExpectNear(hit, Vector3(50.0f, 5.0f, 160.0f), 1e-3f);
  // Rising away from the ground.
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(&hit, start, Vector3(0.6f, 0.8f, 0), 100.0f), 110.0f);
}

TEST_F(TerrainRaysTest, DescendingRaysHitTheSurface) {
  const Landscape& landscape = Rolling();
  struct Case {
    Vector3 start, direction;
  };
  const Case cases[] = {
      {{155.0f, 80.0f, 155.0f}, {0, -1, 0}},                 // straight down
      {{10.0f, 60.0f, 20.0f}, {0.7f, -0.2f, 0.4f}},          // across many cells
      {{300.0f, 45.0f, 10.0f}, {-0.9f, -0.05f, 0.35f}},      // shallow, from the far side
      {{100.0f, 50.0f, 100.0f}, {1.0f, -1.0f, 1.0f}},        // along the cells' diagonal
      {{250.0f, 70.0f, 40.0f}, {-2.0f, -1.0f, 0.0f}},        // not of unit length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.x << ", " << c.start.z);
    Vector3 hit;
    const float t = landscape.IntersectWithGround(&hit, c.start, c.direction, 1000.0f);
    ASSERT_LT(t, 1000.0f);
    ExpectNear(hit, c.start + c.direction * t, 1e-2f);
    EXPECT_NEAR(hit.y, landscape.SurfaceY(hit.x, hit.z), 1e-2f);
    // The first hit: nothing of the ray before it is under the ground.
    for (float s = 0; s < t * 0.99f; s += t / 200) {
      const Vector3 p = c.start + c.direction * s;
      EXPECT_GE(p.y, landscape.SurfaceY(p.x, p.z) - 1e-2f) << s;
    }
  }
}

TEST_F(TerrainRaysTest, StartsUnderTheGroundOrWithoutADirection) {
  Landscape& landscape = Flat(10.0f);
  Vector3 hit;
  const Vector3 under(55.0f, 9.0f, 55.0f);
  EXPECT_EQ(landscape.IntersectWithGround(&hit, under, Vector3(0, 1, 0), 100.0f), 0.0f);
  ExpectNear(hit, under, 1e-4f);
  const Vector3 above(55.0f, 19.0f, 55.0f);
  EXPECT_EQ(landscape.IntersectWithGround(&hit, above, Vector3(0, 0, 0), 100.0f), 100.0f);
  ExpectNear(hit, above, 0);
  // Positions that are not numbers are refused the same way.
  EXPECT_EQ(landscape.IntersectWithGround(&hit, Vector3(kNaN, 19.0f, 0), Vector3(0, -1, 0), 100.0f), 100.0f);
  EXPECT_EQ(landscape.IntersectWithGround(nullptr, above, Vector3(0, kNaN, 0), 7.0f), 7.0f);
}

// Terrain continued beyond the grid, 50 m high everywhere.
class HighOutside final : public TerrainOutsideData {
 public:
  float Height(int, int) const override { return 50.0f; }
  void MinMax(int, int, int, int, float& lo, float& hi) const override {
    lo = std::min(lo, 50.0f);
    hi = std::max(hi, 50.0f);
  }
};

TEST_F(TerrainRaysTest, ARayAboveTheWholeGridStillMeetsHigherTerrainBeyondIt) {
  Landscape& landscape = Flat(0.0f);
  const Vector3 start(150.0f, 20.0f, 150.0f);
  // Beyond the grid the edge's heights repeat: nothing is met.
  Vector3 hit;
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(&hit, start, Vector3(1, 0, 0), 1000.0f), 1100.0f);
  ExpectNear(hit, Vector3(1250.0f, 20.0f, 150.0f), 1e-2f);
  // Terrain of its own beyond the grid rises across the last cell (x 310 to 320 m).
  landscape.GetScenery()._outsideData = std::make_unique<HighOutside>();
  const float distance = landscape.IntersectWithGround(&hit, start, Vector3(1, 0, 0), 1000.0f);
  EXPECT_NEAR(distance, 164.0f, 0.01f);
  ExpectNear(hit, Vector3(314.0f, 20.0f, 150.0f), 1e-2f);
  landscape.GetScenery()._outsideData.reset();
}

TEST_F(TerrainRaysTest, BeyondTheGridTheEdgesHeightsRepeat) {
  // The last column (x = 310 m) is 30 m high, the rest of the grid flat at 0.
  const Landscape& landscape = Terrain([](int x, int) { return x == 31 ? 30.0f : 0.0f; });
  struct Case {
    const char* what;
    Vector3 start;
    float expected;
  };
  const Case cases[] = {
      {"beyond the high edge", {500, 40, 150}, 10.0f},
      {"beyond both edges at the high corner", {500, 40, 500}, 10.0f},
      {"beyond the low edge", {-100, 40, 150}, 40.0f},
      {"beyond the low edge and the high one's corner", {-100, 40, 500}, 40.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(landscape.IntersectWithGround(nullptr, c.start, Vector3(0, -1, 0), 100.0f), c.expected, 1e-4f);
  }
}

TEST_F(TerrainRaysTest, UnlimitedOrNonNumberMaximaWalkTheViewDistanceOnly) {
  Landscape& landscape = Flat(0.0f);
  ShortView view;
  InstallLandscapeWorld(&view);
  const Vector3 start(0.0f, 5.0f, 0.0f);
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), kFloatMax), 110.0f);
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), kNaN), 110.0f);
  // The walk stops after 15 view distances of cells, even for a longer ray
  // over ground that rises far beyond.
  landscape.GetScenery().SetHeight(31, 0, 100.0f);
  view.view = 1.0f;  // 2 cells of 10 m
  EXPECT_FLOAT_EQ(landscape.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), 1000.0f), 1100.0f);
  view.view = 100.0f;
  EXPECT_LT(landscape.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), 1000.0f), 400.0f);
  InstallLandscapeWorld(nullptr);
}

TEST_F(TerrainRaysTest, TheSeaStopsRaysBeforeTheGroundUnderIt) {
  Landscape& landscape = Flat(-5.0f);
  landscape._seaLevel = 0;
  struct Case {
    const char* what;
    Vector3 start, direction;
    float minLength, expected;
    bool water;
  };
  const Case cases[] = {
      {"a start under the sea gives the minimum", {50, -1, 50}, {0, -1, 0}, 2.0f, 2.0f, true},
      {"down onto the sea", {50, 10, 50}, {0, -1, 0}, 0.0f, 10.0f, true},
      {"the sea nearer than the minimum", {50, 1, 50}, {0, -1, 0}, 3.0f, 3.0f, true},
      {"level over the sea misses", {50, 10, 50}, {1, 0, 0}, 0.0f, 110.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool water = !c.water;
    Vector3 hit;
    EXPECT_NEAR(landscape.IntersectWithGroundOrWaterEx(&hit, &water, c.start, c.direction, c.minLength, 100.0f),
                c.expected, 1e-4f);
    EXPECT_EQ(water, c.water);
    EXPECT_NEAR(landscape.IntersectWithGroundOrWater(nullptr, c.start, c.direction, c.minLength, 100.0f), c.expected,
                1e-4f);
  }
  // Over ground above the sea, the ground.
  Landscape& island = Flat(4.0f);
  bool water = true;
  EXPECT_NEAR(island.IntersectWithGroundOrWaterEx(nullptr, &water, Vector3(50, 10, 50), Vector3(0, -1, 0), 0, 100),
              6.0f, 1e-4f);
  EXPECT_FALSE(water);
  ExpectNear(island.IntersectWithGroundOrWaterPoint(Vector3(50, 10, 50), Vector3(0, -1, 0), 0, 100),
             Vector3(50, 4, 50), 1e-4f);
}

TEST_F(TerrainRaysTest, TheRiseAboveABentRay) {
  const Landscape& flat = Flat(0.0f);
  EXPECT_EQ(flat.IntersectUnder(Vector3(5, 20, 5), Vector3(1, 0, 0.5f), 300.0f, 0, 0, nullptr), -10.0f);
  // A ridge 30 m high along x = 150 m under a level ray 20 m up.
  const Landscape& ridge = Terrain([](int x, int) { return x == 15 ? 30.0f : 0.0f; });
  EXPECT_NEAR(ridge.IntersectUnder(Vector3(5, 20, 55), Vector3(1, 0, 0), 300.0f, 0, 0, nullptr), 10.0f, 1e-3f);
  // Bent down by the curvature: at 145 m the ray is 20 - 0.0005 * 145^2 = 9.49 m up.
  const float bent = 20.0f - 0.0005f * 145.0f * 145.0f;
  EXPECT_NEAR(ridge.IntersectUnder(Vector3(5, 20, 55), Vector3(1, 0, 0), 200.0f, -0.0005f, 0, nullptr),
              30.0f - bent, 0.05f);
  // Stopped before the ridge.
  EXPECT_EQ(ridge.IntersectUnder(Vector3(5, 20, 55), Vector3(1, 0, 0), 100.0f, 0, 0, nullptr), -10.0f);
  // Rising above every height ends the walk at once.
  EXPECT_EQ(ridge.IntersectUnder(Vector3(5, 40, 55), Vector3(1, 0.1f, 0), 300.0f, 0, 0, nullptr), -10.0f);
  EXPECT_EQ(ridge.IntersectUnder(Vector3(kNaN, 40, 55), Vector3(1, 0, 0), 300.0f, 0, 0, nullptr), -10.0f);
}

TEST_F(TerrainRaysTest, CellTrianglesAreHitOnTheirOwnSideOfTheDiagonal) {
  // One 10 m cell whose far corner (1, 1) is 10 m high.
  const Landscape& landscape = Terrain([](int x, int z) { return x == 1 && z == 1 ? 10.0f : 0.0f; });
  struct Case {
    const char* what;
    Vector3 from, to;
    bool hit;
    float fraction;
  };
  const Case cases[] = {
      {"down into the lower triangle", {2, 5, 2}, {2, -5, 2}, true, 0.5f},
      {"down into the upper triangle", {8, 10, 8}, {8, 0, 8}, true, 0.4f},
      {"already under the upper triangle", {9, 5, 9}, {9, 20, 9}, true, 0.0f},
      {"descending while the ground falls faster", {9, 8.5f, 9}, {1, 0.5f, 1}, false, 0},
      {"above both", {1, 11, 1}, {9, 11, 9}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float fraction = -1;
    EXPECT_EQ(landscape.IntersectCellTriangles(c.from, c.to, 0, 0, 0, 0, 0, 10, fraction), c.hit);
    if (c.hit) {
      EXPECT_NEAR(fraction, c.fraction, 1e-4f);
    }
  }
}

// A level ray half a metre under any terrain point, one cell long and
// passing over the point, starts under the ground or meets it before the
// far end, whatever the heights around.
void ExpectEveryPointMetFromBelowItsTop(const Landscape& landscape) {
  const Scenery& scenery = landscape.GetScenery();
  const float grid = scenery._terrainGrid;
  for (int z = 0; z < scenery._terrainRange; ++z) {
    for (int x = 0; x < scenery._terrainRange; ++x) {
      const float top = scenery.Height(x, z);
      const Vector3 start(static_cast<float>(x) * grid - 0.6f * grid, top - 0.5f,
                          static_cast<float>(z) * grid);
      ASSERT_LT(landscape.IntersectWithGround(nullptr, start, Vector3(1, 0, 0), grid), 1.05f * grid)
          << "point " << x << "," << z;
    }
  }
}

TEST_F(TerrainRaysTest, RaysMeetPointsRaisedAfterTheHeightRangeWasTaken) {
  Landscape& landscape = Flat(0.0f);
  Scenery& scenery = landscape.GetScenery();
  // Spikes on the corners and edges shared by blocks of cells and inside
  // one; a short level ray over the flat ground around meets nothing.
  const int spikes[][2] = {{8, 8}, {16, 0}, {0, 24}, {31, 31}, {13, 21}};
  for (const auto& spike : spikes) scenery.SetHeight(spike[0], spike[1], 25.0f);
  EXPECT_FLOAT_EQ(
      landscape.IntersectWithGround(nullptr, Vector3(45, 10, 45), Vector3(1, 0, 0), 10.0f), 11.0f);
  ExpectEveryPointMetFromBelowItsTop(landscape);
  // A point lowered again still bounds nothing wrongly.
  scenery.SetHeight(8, 8, -3.0f);
  ExpectEveryPointMetFromBelowItsTop(landscape);
}

TEST_F(TerrainRaysTest, RaysMeetEveryPointOfRollingGroundAndOfTheEdges) {
  ExpectEveryPointMetFromBelowItsTop(Rolling());
  // Level rays beyond the grid meet the edge's heights repeated.
  const Landscape& edge = Terrain([](int x, int z) { return x == 31 || z == 0 ? 30.0f : 0.0f; });
  EXPECT_LT(edge.IntersectWithGround(nullptr, Vector3(400, 29, 150), Vector3(1, 0, 0), 10.0f),
            0.01f);
  EXPECT_LT(edge.IntersectWithGround(nullptr, Vector3(150, 29, -40), Vector3(1, 0, 0), 10.0f),
            0.01f);
  EXPECT_FLOAT_EQ(edge.IntersectWithGround(nullptr, Vector3(150, 29, 150), Vector3(1, 0, 0), 10.0f),
                  11.0f);
}

// Short rays of every slope, each from above the ground, over ground
// reshaped after its height range was taken (a ridge raised through
// several blocks of cells, a pit dug): a ray that misses passes over the
// ground along its whole length, and a hit lies on the ground.
TEST_F(TerrainRaysTest, ShortRaysOverReshapedGroundMissOnlyWhatTheyPassOver) {
  Landscape& landscape = Rolling();
  Scenery& scenery = landscape.GetScenery();
  for (int z = 9; z < 19; ++z) scenery.SetHeight(12 + (z & 1), z, 48.0f);
  scenery.SetHeight(21, 6, -10.0f);
  std::mt19937 random(337);
  std::uniform_real_distribution<float> across(-20.0f, 330.0f);
  std::uniform_real_distribution<float> height(0.0f, 30.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> reach(0.5f, 30.0f);
  for (int ray = 0; ray < 20000; ++ray) {
    Vector3 start(across(random), 0.0f, across(random));
    start.y = landscape.SurfaceY(start.x, start.z) + height(random);
    const Vector3 direction = Vector3(unit(random), 0.6f * unit(random), unit(random)).Normalized();
    const float length = reach(random);
    Vector3 hit;
    const float distance = landscape.IntersectWithGround(&hit, start, direction, length);
    const std::string where = "ray " + std::to_string(ray);
    if (distance < 1.1f * length) {
      ASSERT_NEAR(hit.y, landscape.SurfaceY(hit.x, hit.z), 0.01f) << where;
      continue;
    }
    for (float s = 0.0f; s <= 1.1f * length; s += 0.25f) {
      const Vector3 at = start + direction * s;
      ASSERT_GE(at.y, landscape.SurfaceY(at.x, at.z) - 0.01f) << where << " at " << s;
    }
  }
}

}  // namespace terrain_rays_test
