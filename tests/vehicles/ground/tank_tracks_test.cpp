// The tank's track marks: two strips on the terrain while it drives near
// the track scene's camera; none on a road, far from the camera or where
// there is none (the server).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "static_objects/marks.h"
#include "tests/static_objects/camera_track_scene.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/tank.h"

namespace {

using ground_test::TankTest;

// The test tank with the two track lines' points at the back of its tracks.
std::string MarkedTankModel() {
  std::string model = ground_test::kTankModel;
  const std::string light = R"("cargolight": [0, 1, -3])";
  model.replace(model.find(light), light.size(),
                light + R"(, "t1L": [1.2, -1, -2.7], "t1R": [1.6, -1, -2.7], "t2L": [-1.6, -1, -2.7],
                "t2R": [-1.2, -1, -2.7])");
  return model;
}

class TankTracksTest : public TankTest {
 protected:
  TankTracksTest() : model_(MarkedTankModel()) {
    EnterModel("data\\marked_tank", model_.c_str());
    UseTanks(
        " class MarkedTank : TankBase { scope = 2; model = \"data\\marked_tank\"; alphaTracks = 0.5;"
        "   textureTrackWheel = 0; memoryPointTrack1L = \"t1L\"; memoryPointTrack1R = \"t1R\";"
        "   memoryPointTrack2L = \"t2L\"; memoryPointTrack2R = \"t2R\"; };");
  }

  // Both tracks forward for the time; the scene's clock follows the game's.
  void DriveForward(Tank& tank, float seconds, vorn::test::CameraTrackScene* scene) {
    SeatDriver(tank);
    Drive(tank, 1.0f);
    for (float t = 0.0f; t < seconds; t += Tank::kContactPeriod) {
      tank.thrustLWanted = 1.0f;
      tank.thrustRWanted = 1.0f;
      tank.pilotBrake = false;
      Step(tank);
      if (scene != nullptr) scene->nowMs = world_.now.Milliseconds();
    }
  }

  std::string model_;
};

TEST_F(TankTracksTest, ATankDrivenNearTheCameraLeavesTwoStripsOnTheTerrain) {
  vorn::test::CameraTrackScene scene;
  scene.ground = 20.0f;
  Tank& tank = MakeTank("MarkedTank");
  scene.camera = tank.LandState().Position();
  ASSERT_TRUE(tank.trackMarks.Draw(0).Initialized());
  ASSERT_TRUE(tank.trackMarks.Draw(1).Initialized());
  EXPECT_EQ(tank.trackMarks.Draw(0).RightPoint(), Vector3(1.6f, -1, -2.7f));
  DriveForward(tank, 4.0f, &scene);
  ASSERT_GT(tank.LandState().Position().z - 100.0f, 5.0f) << "the tank did not drive";
  int left = 0;
  int right = 0;
  const auto check = [&](const Entity& entity) {
    const auto& step = static_cast<const TrackStep&>(entity);
    EXPECT_EQ(step.Texture(), "textureTrack");
    for (const TrackQuad& quad : step.Quads()) {
      (quad.right.x > 100.0f ? left : right) += 1;
      for (const Vector3& p : {quad.lastRight, quad.lastLeft, quad.right, quad.left}) {
        EXPECT_EQ(p.y, 20.0f) << "on the terrain";
        const float side = std::fabs(p.x - 100.0f);
        EXPECT_GT(side, 1.1f) << "under a track";
        EXPECT_LT(side, 1.7f) << "under a track";
      }
    }
  };
  for (const Ref<Entity>& filed : scene.grid) check(*filed);
  for (const Ref<Entity>& released : scene.world) check(*released);
  EXPECT_GT(left, 0) << "the first track's strip";
  EXPECT_GT(right, 0) << "the second track's strip";
}

TEST_F(TankTracksTest, NoTrackIsLeftOnARoadFarFromTheCameraOrWithoutOne) {
  struct Case {
    const char* name;
    bool scene;
    float cameraAhead;
    float roadRise;
  };
  const Case cases[] = {
      {"on a road", true, 0.0f, 0.5f},
      {"a camera 400 m away", true, 400.0f, 0.0f},
      {"the server's scene", false, 0.0f, 0.0f},
  };
  float x = 60.0f;
  for (const Case& c : cases) {
    std::optional<vorn::test::CameraTrackScene> scene;
    Tank& tank = MakeTank("MarkedTank", x, 100.0f);
    x += 20.0f;
    if (c.scene) {
      scene.emplace();
      scene->ground = 20.0f;
      scene->roadRise = c.roadRise;
      scene->camera = tank.LandState().Position() + Vector3(0, 0, c.cameraAhead);
    }
    DriveForward(tank, 3.0f, scene ? &*scene : nullptr);
    EXPECT_GT(tank.LandState().Position().z - 100.0f, 3.0f) << c.name;
    EXPECT_TRUE(tank.trackMarks.Combined().step.IsNull()) << c.name;
    EXPECT_FALSE(tank.trackMarks.Draw(0).Growing()) << c.name;
    if (scene) {
      EXPECT_TRUE(scene->grid.empty() && scene->world.empty()) << c.name;
    }
  }
}

}  // namespace
