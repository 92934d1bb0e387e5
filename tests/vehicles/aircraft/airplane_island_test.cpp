// An airplane over the sample island's ground, stepped as the server steps
// it: set down on the meadow with its brake on it comes to rest upright on
// its wheels; flown pilotless from low over the island it comes down onto
// the ground and stays a number.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "landscape/landscape.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/aircraft/attached_parent.h"

namespace {

// Fifteen of these steps make a second, so a loop of 15 * n steps stands for n seconds of
// simulated time.
constexpr float kStep = 1.0f / 15.0f;
// Level ground (within 3 % for 24 m around).
constexpr float kFlatX = 560.0f;
constexpr float kFlatZ = 320.0f;
// A slope of about 25 degrees west of the ridge.
constexpr float kSlopeX = 300.0f;
constexpr float kSlopeZ = 450.0f;

class AirplaneIslandTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneIslandTest() {
    UsePlanes();
    island_ = std::make_unique<SampleIslandGround>();
  }
  // The landscape holds the airplanes, so they are let go before it is destroyed. The base class's
  // destructor would come too late for that, as it runs after island_ is gone; it then finds
  // planes_ empty.
  ~AirplaneIslandTest() override {
    for (const Ref<AirplaneAuto>& plane : planes_) plane->CleanUpCrew();
    planes_.clear();
    island_.reset();
  }

  // The height is that of the model's origin above the ground. The wheels' contact points lie at y
  // = -2, so 2.3 m starts them about 0.3 m clear of level ground.
  AirplaneAuto& PlacePlane(float x, float z, float height) {
    AirplaneAuto& plane = MakePlane();
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, island_->Surface(Vector3(x, 0.0f, z)) + height, z);
    plane.SetTransform(placed);
    island_->landscape->AddObject(plane, nullptr, nullptr, false);
    return plane;
  }
  // Measured from the origin to the surface under the airplane's present position, so one resting
  // on its wheels reads about 2 m, not 0.
  float HeightOf(const AirplaneAuto& plane) const {
    const Vector3 at = plane.PlaneState().Position();
    return at.y - island_->Surface(at);
  }

  std::unique_ptr<SampleIslandGround> island_;
};

TEST_F(AirplaneIslandTest, SetDownWithItsBrakeOnItRestsUprightOnItsWheels) {
  AirplaneAuto& plane = PlacePlane(kFlatX, kFlatZ, 2.3f);
  plane.WakeUp();
  for (int i = 0; i < 15 * 10; ++i) plane.Simulate(kStep, 0);
  const Vector3 settled = plane.PlaneState().Position();
  EXPECT_TRUE(plane.IsOnLand());
  EXPECT_GT(plane.PlaneState().Orientation().Up().y, 0.95f);
  EXPECT_NEAR(HeightOf(plane), 2.0f, 0.6f) << "on its wheels";
  EXPECT_FALSE(plane.gearDamage);
  for (int i = 0; i < 15 * 5; ++i) plane.Simulate(kStep, 0);
  const Vector3 later = plane.PlaneState().Position();
  // Only the drift along the ground counts; the height is left out of the difference.
  EXPECT_LT(Vector3(later.x - settled.x, 0.0f, later.z - settled.z).Size(), 0.2f) << "it stays where it stopped";
}

TEST_F(AirplaneIslandTest, OnASlopeItLiesAlongTheGround) {
  AirplaneAuto& plane = PlacePlane(kSlopeX, kSlopeZ, 2.3f);
  plane.WakeUp();
  for (int i = 0; i < 15 * 10; ++i) plane.Simulate(kStep, 0);
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  const Vector3 at = plane.PlaneState().Position();
  island_->landscape->SurfaceYWithSlope(at.x, at.z, &slopeX, &slopeZ, nullptr);
  // For a surface y = h(x, z) the upward normal is (-dh/dx, 1, -dh/dz). On 25 degrees an airplane
  // still standing upright would score only cos 25 = 0.91 against it, so the limit of 0.97 shows
  // that it has tilted with the ground.
  const Vector3 normal = Vector3(-slopeX, 1.0f, -slopeZ).Normalized();
  EXPECT_TRUE(plane.IsOnLand());
  EXPECT_GT(plane.PlaneState().Orientation().Up().Dot(normal), 0.97f);
  EXPECT_TRUE(plane.PlaneState().Transform().IsFinite());
}

TEST_F(AirplaneIslandTest, FlownPilotlessFromLowOverTheIslandItComesDownOntoTheGround) {
  AirplaneAuto& plane = PlacePlane(kSlopeX, kSlopeZ - 300.0f, 40.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  bool touched = false;
  for (int i = 0; i < 15 * 60 && !touched; ++i) {
    plane.Simulate(kStep, 0);
    // Any of the three ends the flight: contact with land, water, or an origin under 3 m, which is
    // about 1 m below the wheels. The five seconds after it then test the impact itself.
    touched = plane.IsOnLand() || plane.IsInWater() || HeightOf(plane) < 3.0f;
  }
  EXPECT_TRUE(touched) << "height " << HeightOf(plane);
  for (int i = 0; i < 15 * 5; ++i) plane.Simulate(kStep, 0);
  EXPECT_TRUE(plane.PlaneState().Transform().IsFinite());
  EXPECT_GT(HeightOf(plane), -1.0f) << "not through the ground";
}

// A wreck that comes to lie on the meadow is flagged and asks what it
// hangs on to update at once; one still in the air, or a live airplane on
// the ground, is not.
TEST_F(AirplaneIslandTest, AWreckOnTheGroundIsFlaggedAndAsksWhatItHangsOnToUpdate) {
  struct Case {
    const char* what;
    float height;
    bool dead;
    bool flagged;
  };
  const Case cases[] = {
      {"a wreck on the ground", 2.3f, true, true},
      {"a wreck in the air", 100.0f, true, false},
      {"a live airplane on the ground", 2.3f, false, false},
  };
  float x = kFlatX;
  for (const Case& c : cases) {
    // A new owner for every case keeps the requests of one from counting for the next. It is
    // declared before the parent, and the parent before the airplane, so that they are destroyed
    // in the reverse order.
    aircraft_test::CountingScheduleOwner owner;
    ScheduledUpdate parent(owner, Time(1000000));
    auto& type = static_cast<AirplaneType&>(*BoundType("TestPlane"));
    const Ref<AirplaneAuto> plane = aircraft_test::MakeHangingOn<AirplaneAuto>(type, parent);
    ASSERT_TRUE(plane);
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(x, island_->Surface(Vector3(x, 0.0f, kFlatZ)) + c.height, kFlatZ);
    x += 40.0f;
    plane->SetTransform(placed);
    island_->landscape->AddObject(*plane, nullptr, nullptr, false);
    plane->SetDamageRaw(c.dead ? 1.0f : 0.0f);
    plane->WakeUp();
    // On the ground it gets a second to drop the last 0.3 m and make contact; from 100 m up one
    // step is enough to see that no flag is set.
    const int steps = c.height < 10.0f ? 15 : 1;
    for (int i = 0; i < steps; ++i) plane->Simulate(kStep, 0);
    EXPECT_EQ(plane->IsOnLand(), c.height < 10.0f) << c.what;
    EXPECT_EQ(plane->IsDestroyedFlag(), c.flagged) << c.what;
    EXPECT_EQ(owner.asked > 0, c.flagged) << c.what;
    // This airplane is not in planes_, so the fixture's destructor does not reach it and the loop
    // has to clean it up itself.
    plane->CleanUpCrew();
    island_->landscape->RemoveObject(*plane);
  }
}

TEST_F(AirplaneIslandTest, SunkDeeperThanTwoMetresInTheSeaItsEngineStops) {
  constexpr float kSeaX = 800.0f;
  constexpr float kSeaZ = 405.0f;
  AirplaneAuto& plane = MakePlane();
  const float sea = island_->landscape->SeaSurfaceY(kSeaX, kSeaZ);
  ASSERT_LT(island_->Surface(Vector3(kSeaX, 0.0f, kSeaZ)), sea - 8.0f) << "deep water";
  Matrix4 placed = kIdentityMatrix4;
  // PlacePlane would measure from the sea bed, so the airplane is placed here by hand. With its
  // origin 1 m under the surface the wheels are about 3 m down, and the 8 m of water asked for
  // above keep them off the bottom.
  placed.position = Vector3(kSeaX, sea - 1.0f, kSeaZ);
  plane.SetTransform(placed);
  island_->landscape->AddObject(plane, nullptr, nullptr, false);
  plane.engineOff = false;
  plane.PlaneState().rpm = 1.0f;
  plane.WakeUp();
  plane.Simulate(kStep, 0);
  EXPECT_TRUE(plane.IsInWater());
  EXPECT_TRUE(plane.engineOff);
  // The rpm drops from 1 to 0 within the single step; it does not run down gradually as with the
  // engine switched off in the air.
  EXPECT_EQ(plane.PlaneState().rpm, 0.0f);
}

}  // namespace
