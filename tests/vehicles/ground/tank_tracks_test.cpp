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

// A unit near a track is pushed off its line: at full speed within an
// eighth of a metre of it (beyond the unit's radius), less up to half a
// metre, away from the line's nearest point, also beyond the track's ends.
TEST_F(TankTracksTest, AUnitNearATrackIsPushedOffItsLineAndFartherOnesAreNot) {
  struct Case {
    const char* name;
    Vector3 local;  // in the tank's model space; its tracks' lines at x +-1.4
    float radius;
    bool pushed;
    Vector3 push;  // in the tank's model space
  };
  const float fall = 5.0f * (0.5f - 0.3f) / 0.375f;
  const Case cases[] = {
      {"just outside the first track", {1.7f, 0.0f, 0.0f}, 0.2f, true, {5.0f, 0.0f, 0.0f}},
      {"farther out, pushed less", {1.9f, 0.0f, 1.0f}, 0.2f, true, {fall, 0.0f, 0.0f}},
      {"beyond the reach", {2.15f, 0.0f, 0.0f}, 0.2f, false, {}},
      {"a wider unit there is reached", {2.15f, 0.0f, 0.0f}, 0.65f, true, {5.0f, 0.0f, 0.0f}},
      {"inside, off towards the middle", {-1.1f, 0.0f, -2.0f}, 0.2f, true, {5.0f, 0.0f, 0.0f}},
      {"on the line, out from under", {-1.4f, 0.0f, 0.0f}, 0.2f, true, {-5.0f, 0.0f, 0.0f}},
      {"ahead of the track's front", {1.4f, 0.0f, 3.2f}, 0.2f, true, {0.0f, 0.0f, fall}},
      {"beside the hull's middle", {0.0f, 0.0f, 0.0f}, 0.2f, false, {}},
  };
  Tank& tank = MakeTank("MarkedTank");
  Matrix4 turned = kIdentityMatrix4;
  turned.SetRotationY(0.6f);
  turned.position = tank.LandState().Position();
  tank.SetTransform(turned);
  tank.SetLandContact(true);
  for (const Case& c : cases) {
    Vector3 push(9.0f, 9.0f, 9.0f);
    const bool pushed = tank.GetTrackPush(turned.TransformPoint(c.local), c.radius, push);
    ASSERT_EQ(pushed, c.pushed) << c.name;
    if (!pushed) continue;
    const Vector3 expected = turned.orientation * c.push;
    EXPECT_LT((push - expected).Size(), 1e-3f) << c.name << ": " << push.x << ", " << push.y << ", " << push.z;
  }
  Vector3 push;
  EXPECT_FALSE(tank.GetTrackPush(Vector3(std::nanf(""), 0.0f, 0.0f), 0.2f, push)) << "no number is far";
  tank.SetLandContact(false);
  EXPECT_FALSE(tank.GetTrackPush(turned.TransformPoint(Vector3(1.7f, 0.0f, 0.0f)), 0.2f, push))
      << "a tank off the ground pushes nobody";
}

}  // namespace
