// The car's tyre tracks: laid behind its wheels at the ground's height while
// it drives near the track scene's camera, never far from it or where there
// is no camera (the server).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/characters/input_actions.h"
#include "static_objects/marks.h"
#include "tests/static_objects/camera_track_scene.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "vehicles/ground/car.h"

namespace {

using ground_test::CarTest;
using ground_test::DriverInput;

// The test car with a pair of track points beside each wheel.
std::string TrackedCarModel() {
  // The points are spliced in as text after the model's "bound" entry. That entry must appear in
  // kCarModel exactly as spelled here: if find fails, replace throws std::out_of_range. Each pair
  // lies 0.1 m to either side of its wheel's centre, such as x 0.7 and 0.9 around 0.8.
  std::string model = ground_test::kCarModel;
  const std::string bound = R"("bound": [0, 0, 0])";
  model.replace(model.find(bound), bound.size(),
                bound + R"(, "flL": [-0.9, -0.9, 1.4], "flR": [-0.7, -0.9, 1.4], "frL": [0.7, -0.9, 1.4],
                "frR": [0.9, -0.9, 1.4], "blL": [-0.9, -0.9, -1.4], "blR": [-0.7, -0.9, -1.4],
                "brL": [0.7, -0.9, -1.4], "brR": [0.9, -0.9, -1.4])");
  return model;
}

class CarTracksTest : public CarTest {
 protected:
  // EnterModel gets only a pointer to the text, so the string lives in a member and outlasts the
  // constructor. PlainCar names no track points and uses the unextended model, which gives the
  // dust test its car without them.
  CarTracksTest() : model_(TrackedCarModel()) {
    EnterModel("data\\tracked_car", model_.c_str());
    UseCars(
        " class TrackCar : CarBase { scope = 2; model = \"data\\tracked_car\"; alphaTracks = 0.6;"
        "   memoryPointTrackFLL = \"flL\"; memoryPointTrackFLR = \"flR\"; memoryPointTrackFRL = \"frL\";"
        "   memoryPointTrackFRR = \"frR\"; memoryPointTrackBLL = \"blL\"; memoryPointTrackBLR = \"blR\";"
        "   memoryPointTrackBRL = \"brL\"; memoryPointTrackBRR = \"brR\"; };"
        " class PlainCar : CarBase { scope = 2; model = \"data\\car\"; };");
    AddFlatGround();
  }

  // Drives forward in first gear for the time; the scene's clock follows.
  void DriveForward(Car& car, float seconds, vorn::test::CameraTrackScene* scene) {
    // Without a driver, fuel, a running engine and a released brake, the car would not pull away.
    SeatDriver(car);
    car.TransportState().fuel = 50.0f;
    car.engineOff = false;
    car.pilotBrake = false;
    DriverInput input;
    input.pressed[input_action::kCarShiftGearUp] = true;
    input.analog[input_action::kCarForward] = 1.0f;
    const float step = Car::kPeriod;
    for (float t = 0.0f; t < seconds; t += step) {
      car.ApplyDriverControls(input);
      // Only the gear press is cleared, so the car shifts up once and stays in first gear, while
      // the forward value remains held for every step.
      input.pressed.clear();
      car.Simulate(step, 5);
      world_->Advance(step);
      // The cast drops any fraction of a millisecond in each step, so the scene's clock can run
      // slightly behind the driven time.
      if (scene != nullptr) scene->nowMs += static_cast<int64_t>(step * 1000.0f);
    }
  }

  std::string model_;
};

TEST_F(CarTracksTest, ACarDrivenNearTheCameraLaysAStripBehindEachWheelOnTheGround) {
  vorn::test::CameraTrackScene scene;
  Car& car = MakeCar("TrackCar");
  // The camera stays at the starting place while the car drives away from it.
  scene.camera = car.CarState().Position();
  EXPECT_TRUE(car.Tracks().Draw(WheelTrackSet::kFrontLeft).Initialized());
  EXPECT_TRUE(car.Tracks().Draw(WheelTrackSet::kBackRight).Initialized());
  DriveForward(car, 6.0f, &scene);
  // The car starts at x 128, z 128, and both this distance and the sideways check below are
  // measured from there.
  const float travelled = car.CarState().Position().z - 128.0f;
  ASSERT_GT(travelled, 3.0f) << "the car did not drive";
  // The finished strips are merged into the car's combined step (filed in
  // the grid) or, once it was full, handed to the World.
  int quads = 0;
  // The bounds follow from the track points: they lie 0.7 and 0.9 m from the car's middle line, so
  // 0.6 to 1.0 leaves 0.1 m for drift. This holds only because the car is never steered and runs
  // along z. The cast is unchecked, so nothing but track steps may enter this scene's grid or
  // world.
  const auto check = [&](const Entity& entity) {
    for (const TrackQuad& quad : static_cast<const TrackStep&>(entity).Quads()) {
      ++quads;
      for (const Vector3& p : {quad.lastRight, quad.lastLeft, quad.right, quad.left}) {
        EXPECT_NEAR(p.y, 0.0f, 0.05f) << "at the wheels' ground height";
        const float side = std::fabs(p.x - 128.0f);
        EXPECT_GT(side, 0.6f) << "beside a wheel";
        EXPECT_LT(side, 1.0f) << "beside a wheel";
        EXPECT_LE(p.z, car.CarState().Position().z + 1.5f) << "not ahead of the front wheels";
      }
    }
  };
  for (const Ref<Entity>& filed : scene.grid) check(*filed);
  for (const Ref<Entity>& released : scene.world) check(*released);
  // Without this count the test would pass with no track at all, since the checks above run only
  // for quads that exist.
  EXPECT_GE(quads, 4) << "a strip for each wheel";
  EXPECT_FALSE(car.Tracks().Combined().step.IsNull() && scene.world.empty());
}

TEST_F(CarTracksTest, NoTrackIsLaidFarFromTheCameraOrWithoutOne) {
  struct Case {
    const char* name;
    std::optional<Vector3> camera;
  };
  // The first camera stands at z 528, 400 m ahead of the start at z 128; the second case creates
  // no scene at all.
  const Case cases[] = {{"a camera 400 m away", Vector3(128.0f, 1.5f, 528.0f)}, {"the server's scene", std::nullopt}};
  for (const Case& c : cases) {
    // Made anew in each pass, so the first case's scene is gone before the case without one runs.
    std::optional<vorn::test::CameraTrackScene> scene;
    if (c.camera) {
      scene.emplace();
      scene->camera = *c.camera;
    }
    // The case's index, taken from its address in the array, moves the second car to x 138, 10 m
    // beside the first. The loop must therefore take c by reference; a copy would have an
    // unrelated address.
    Car& car = MakeCar("TrackCar", Vector3(128.0f + 10.0f * static_cast<float>(&c - cases), 1.5f, 128.0f));
    const float startZ = car.CarState().Position().z;
    DriveForward(car, 4.0f, scene ? &*scene : nullptr);
    // Shows that the car really drove, so the missing track is not merely that of a standing car.
    EXPECT_GT(car.CarState().Position().z - startZ, 2.0f) << c.name;
    EXPECT_TRUE(car.Tracks().Combined().step.IsNull()) << c.name;
    EXPECT_FALSE(car.Tracks().Draw(WheelTrackSet::kFrontLeft).Growing()) << c.name;
    if (scene) {
      EXPECT_TRUE(scene->grid.empty() && scene->world.empty()) << c.name;
    }
  }
}

TEST_F(CarTracksTest, DustRisesBetweenAWheelsTrackPointsOrAtItsContactPlaceWithoutThem) {
  Car& tracked = MakeCar("TrackCar");
  // The car's wheel order: front right, back right, front left, back left.
  const Vector3 middles[] = {Vector3(0.8f, 0.0f, 1.4f), Vector3(0.8f, 0.0f, -1.4f), Vector3(-0.8f, 0.0f, 1.4f),
                             Vector3(-0.8f, 0.0f, -1.4f)};
  Car& plain = MakeCar("PlainCar", Vector3(140.0f, 1.5f, 128.0f));
  for (int wheel = 0; wheel < Car::kWheels; ++wheel) {
    // Dust points are in the car's own space: the car stands at x 128, yet its right wheels are
    // expected at 0.8, midway between their track points at 0.7 and 0.9.
    const Vector3 dust = tracked.DustPoint(wheel);
    EXPECT_NEAR(dust.x, middles[wheel].x, 1e-4f) << wheel;
    // The model's memory points all lie the same height off its centre.
    EXPECT_NEAR(dust.y, tracked.Tracks().Draw(WheelTrackSet::kFrontLeft).LeftPoint().y, 1e-4f) << wheel;
    EXPECT_NEAR(dust.z, middles[wheel].z, 1e-4f) << wheel;
    const Vector3 contact = plain.WheelPlaces()[static_cast<size_t>(wheel)];
    // Compared exactly, without a tolerance: lacking track points, the wheel's contact place must
    // come back unchanged.
    EXPECT_EQ((plain.DustPoint(wheel) - contact).SquaredSize(), 0.0f) << wheel;
  }
}

}  // namespace
