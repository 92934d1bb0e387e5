#include <gtest/gtest.h>

#include "static_objects/marks.h"
#include "tests/world/world_fixture.h"
#include "tests/world/world_on_landscape.h"
#include "world/world.h"
#include "world/world_track_scene.h"

namespace world_track_scene_test {
namespace {

// The server's track scene reads the World's ground and roads; with no
// camera and no shadows it lays no mark anywhere.
TEST(WorldTrackScene, TheGroundIsTheWorldsLandscapeAndNoMarkIsLaidWithoutACamera) {
  vorn::test::WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  WorldTrackScene scene(world);
  EXPECT_EQ(scene.TerrainHeight(100.0f, 100.0f), 0.0f) << "no landscape yet";
  vorn::test::WorldOnLandscape landscape(world);
  landscape.SetGround(3.5f);
  EXPECT_FLOAT_EQ(scene.TerrainHeight(100.0f, 100.0f), 3.5f);
  EXPECT_FLOAT_EQ(scene.RoadSurfaceHeight({100.0f, 10.0f, 100.0f}), 3.5f) << "no road: the terrain";
  Vector3 camera;
  EXPECT_FALSE(scene.CameraPosition(camera));
  EXPECT_EQ(scene.ShadowQuality(), 0);
  EXPECT_FALSE(MarksNearCamera(scene, {100.0f, 3.5f, 100.0f}, kTrackCameraDistance));
  const int64_t before = scene.NowMs();
  EXPECT_GE(scene.NowMs(), before);
}

}  // namespace
}  // namespace world_track_scene_test
