#include "landscape/view_ground_plane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "landscape/landscape.h"
#include "tests/landscape/landscape_fixture.h"

namespace {

class ViewGroundPlaneTest : public vorn::test::LandscapeFixture {
 protected:
  // 64 x 64 terrain points 10 m apart (land cells of 20 m), all at the
  // height.
  Landscape& FlatWorld(float height) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(32, 32, 64, 64, 20));
    Scenery& scenery = landscape.GetScenery();
    for (int z = 0; z < 64; ++z) {
      for (int x = 0; x < 64; ++x) scenery.SetHeight(x, z, height);
    }
    return landscape;
  }
  static ViewCamera Camera(const Vector3& at, const Vector3& direction, const Vector3& up) {
    ViewCamera camera;
    camera.position = at;
    camera.direction = direction;
    camera.up = up;
    camera.fovY = 1.0f;
    camera.aspect = 1.25f;
    camera.farDistance = 1000;
    return camera;
  }
};

TEST_F(ViewGroundPlaneTest, LookingStraightDownThePlaneIsHorizontalAtTheLowestTerrain) {
  Landscape& landscape = FlatWorld(5);
  landscape.GetScenery().SetHeight(32, 30, 2);
  GroundPlane plane;
  const ViewCamera down = Camera(Vector3(320, 100, 320), Vector3(0, -1, 0), Vector3(0, 0, 1));
  ASSERT_TRUE(ComputeViewGroundPlane(landscape, down, plane));
  EXPECT_EQ(plane.normal, Vector3(0, 1, 0));
  // Raised to the lowest sample in view.
  EXPECT_NEAR(plane.offset, 2.0f, 1e-3f);
  // A volume of 90 m ends above the ground: the terrain lies below its
  // lowest corner.
  plane.offset = 9;
  EXPECT_FALSE(ComputeViewGroundPlane(landscape, down, plane, 90));
  EXPECT_EQ(plane.normal, Vector3());
  EXPECT_EQ(plane.offset, 0.0f);
}

TEST_F(ViewGroundPlaneTest, ALevelViewGivesTheHorizontalPlaneUnderTheTerrain) {
  Landscape& landscape = FlatWorld(3);
  landscape.GetScenery().SetHeight(25, 32, -4);  // 150 m ahead
  GroundPlane plane;
  ASSERT_TRUE(
      ComputeViewGroundPlane(landscape, Camera(Vector3(100, 20, 320), Vector3(1, 0, 0), Vector3(0, 1, 0)), plane));
  EXPECT_NEAR(plane.normal.y, 1.0f, 1e-5f);
  EXPECT_NEAR(plane.offset, -4.0f, 1e-3f);
  // A view that reaches only 30 m does not see the pit.
  ASSERT_TRUE(ComputeViewGroundPlane(landscape, Camera(Vector3(100, 20, 320), Vector3(1, 0, 0), Vector3(0, 1, 0)),
                                     plane, 30));
  EXPECT_NEAR(plane.offset, 3.0f, 1e-3f);
}

TEST_F(ViewGroundPlaneTest, AViewOfNoTerrainSampleGivesTheZeroPlane) {
  Landscape& landscape = FlatWorld(0);
  GroundPlane plane;
  plane.offset = 7;
  // Looking up into the sky: no sample lies inside the volume.
  ASSERT_TRUE(ComputeViewGroundPlane(landscape, Camera(Vector3(320, 50, 320), Vector3(0, 1, 0), Vector3(0, 0, 1)),
                                     plane, 20));
  EXPECT_EQ(plane.normal, Vector3());
  EXPECT_EQ(plane.offset, 0.0f);
}

}  // namespace
