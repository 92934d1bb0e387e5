// The network layer's surface height from the running Landscape.

#include <gtest/gtest.h>

#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "landscape/landscape_surface_height.h"
#include "tests/landscape/roadway_fixture.h"

namespace landscape_surface_height_test {

class LandscapeSurfaceHeightTest : public vorn::test::RoadwayFixture {};

TEST_F(LandscapeSurfaceHeightTest, ThePointKeepsItsHeightUntilALandscapeRunsAndThenStandsOnItsRoads) {
  LandscapeSurfaceHeight height;
  // No landscape runs yet, so the call hands back the point's own y, 7.5. The same object is asked
  // again after the start, so it has to find the running landscape at call time rather than when
  // it is built.
  EXPECT_EQ(height.RoadSurfaceYAboveWater(Vector3(10, 7.5f, 10)), 7.5f);
  StartServerLandscape();
  Landscape& landscape = *ServerLandscape();
  ASSERT_TRUE(landscape.SetDimensions(kCells, kCells, kCells, kCells, kCell));
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) landscape.GetScenery().SetHeight(x, z, 20.0f);
  }
  const Ref<LODShape> deck = QuadModel(-3, -3, 3, 3, 25.0f, "test\\floor.p3d");
  Place(landscape, *deck, Vector3(100, 0, 100));
  EXPECT_FLOAT_EQ(height.RoadSurfaceYAboveWater(Vector3(50, 0, 50)), 20.0f);
  // The point starts at y 30, above the deck, and the answer comes down to the deck's 25 rather
  // than the ground's 20.
  EXPECT_NEAR(height.RoadSurfaceYAboveWater(Vector3(101, 30, 101)), 25.0f, 1e-4f);
  StopServerLandscape();
}

}  // namespace landscape_surface_height_test
