// The motorbike's wheel marks: a strip under each wheel on the terrain while
// it is ridden near the track scene's camera, none where there is no camera
// (the server).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/characters/input_actions.h"
#include "static_objects/marks.h"
#include "tests/static_objects/camera_track_scene.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"
#include "vehicles/motorcycle/motorcycle.h"

namespace {

using motorcycle_test::MotorcycleTest;

// The test bike with the points of a mark beside each wheel's contact.
std::string MarkedBikeModel() {
  std::string model = motorcycle_test::kBikeModel;
  const std::string last = R"("lglass": [[-0.1, 0.5, 0.6]]}})";
  model.replace(model.find(last), last.size(),
                last + R"(,
    {"resolution": "memory", "points": {"fL": [-0.05, -0.55, 0.8], "fR": [0.05, -0.55, 0.8],
                                         "bL": [-0.06, -0.55, -0.8], "bR": [0.06, -0.55, -0.8]}})");
  return model;
}

class MotorcycleTracksTest : public MotorcycleTest {
 protected:
  MotorcycleTracksTest() : model_(MarkedBikeModel()) {
    EnterModel("data\\marked_bike", model_.c_str());
    UseLandVehicles(motorcycle_test::BikeBase() +
                    " class MarkedBike : TestBike { model = \"data\\marked_bike\"; alphaTracks = 0.4;"
                    "   textureTrackWheel = 1; memoryPointTrack1L = \"fL\"; memoryPointTrack1R = \"fR\";"
                    "   memoryPointTrack2L = \"bL\"; memoryPointTrack2R = \"bR\"; };");
  }

  // Full throttle for the time; the scene's clock follows the game's.
  void RideForward(Motorcycle& bike, float seconds, vorn::test::CameraTrackScene* scene) {
    SeatRider(bike);
    ground_test::DriverInput input;
    input.analog[input_action::kCarForward] = 1.0f;
    for (float t = 0.0f; t < seconds; t += 0.5f) {
      Ride(bike, 0.5f, &input);
      if (scene != nullptr) scene->nowMs = world_.now.Milliseconds();
    }
  }

  std::string model_;
};

TEST_F(MotorcycleTracksTest, ABikeRiddenNearTheCameraLeavesAStripUnderEachWheelOnTheTerrain) {
  vorn::test::CameraTrackScene scene;
  scene.ground = 20.0f;
  Motorcycle& bike = MakeBike("MarkedBike");
  scene.camera = bike.LandState().Position();
  ASSERT_TRUE(bike.tracks.Draw(0).Initialized());
  ASSERT_TRUE(bike.tracks.Draw(1).Initialized());
  RideForward(bike, 4.0f, &scene);
  ASSERT_GT(bike.LandState().Position().z - 200.0f, 5.0f) << "the bike did not move";
  int front = 0;
  int back = 0;
  const auto check = [&](const Entity& entity) {
    const auto& step = static_cast<const TrackStep&>(entity);
    EXPECT_EQ(step.Texture(), "textureTrackFour");
    EXPECT_FLOAT_EQ(step.Alpha(), 0.4f);
    for (const TrackQuad& quad : step.Quads()) {
      // The front wheel's points are 0.1 m apart, the back wheel's 0.12 m.
      ((quad.right - quad.left).Size() < 0.11f ? front : back) += 1;
      EXPECT_EQ(quad.right.y, 20.0f) << "on the terrain";
      EXPECT_LT(std::fabs(quad.right.x - 200.0f), 0.5f) << "under the bike";
    }
  };
  for (const Ref<Entity>& filed : scene.grid) check(*filed);
  for (const Ref<Entity>& released : scene.world) check(*released);
  EXPECT_GT(front, 0) << "the front wheel's strip";
  EXPECT_GT(back, 0) << "the back wheel's strip";
}

TEST_F(MotorcycleTracksTest, WithoutACameraNoMarkIsLeft) {
  Motorcycle& bike = MakeBike("MarkedBike");
  RideForward(bike, 4.0f, nullptr);
  ASSERT_GT(bike.LandState().Position().z - 200.0f, 5.0f) << "the bike did not move";
  EXPECT_TRUE(bike.tracks.Combined().step.IsNull());
  EXPECT_FALSE(bike.tracks.Draw(0).Growing());
}

}  // namespace
