// A boat on the sample island's sea, stepped as the server steps it:
// dropped above the water it settles afloat and upright; full thrust
// carries it forward and the steering keys turn it; driven onto the beach
// it grounds; destroyed it sinks and is gone once its sunken line is
// twice its radius.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "game/characters/input_actions.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/vehicles/water/ship_fixtures.h"

namespace {

using water_test::BoatInput;
namespace ia = input_action;

// Seconds per step, shared by Hold, Drift and the sinking loop: 20 steps make a second.
constexpr float kStep = 0.05f;

// Adds the sample island to the boat fixture, so that boats have a sea surface to float on and
// ground to touch. Tests place a boat, step it with Drift or Hold, and compare its state with the
// island's heights.
class ShipIslandTest : public water_test::ShipTest {
 protected:
  ShipIslandTest() {
    UseBoats();
    island_ = std::make_unique<SampleIslandGround>();
  }
  // The boats have to go before the island. Members of this class are destroyed before the base
  // destructor runs, so leaving the boats to the base would release them after the landscape. The
  // base then finds an empty list.
  ~ShipIslandTest() override {
    for (const Ref<ShipWithAI>& boat : boats_) boat->CleanUpCrew();
    boats_.clear();
    island_.reset();
  }

  float Sea(const Vector3& at) const { return island_->landscape->SeaSurfaceY(at.x, at.z); }

  // A boat `height` above the sea at (x, z), facing along heading degrees
  // (0 north, +z; -90 east, +x).
  ShipWithAI& PlaceBoat(float x, float z, float heading, float height) {
    ShipWithAI& boat = MakeBoat();
    Matrix4 placed = kIdentityMatrix4;
    placed.orientation.SetRotationY(heading * 3.14159265f / 180.0f);
    placed.position = Vector3(x, island_->landscape->SeaSurfaceY(x, z) + height, z);
    boat.SetTransform(placed);
    island_->landscape->AddObject(boat, nullptr, nullptr, false);
    return boat;
  }
  // The controls held for the time, one input step per boat step.
  static void Hold(ShipWithAI& boat, BoatInput& input, float seconds, const std::function<void()>& each = nullptr) {
    // The input goes in before the step, so the thrusts it asks for act in that same step; `each`
    // sees the boat after it.
    for (float t = 0.0f; t < seconds; t += kStep) {
      boat.ApplyDriverControls(input, kStep);
      boat.Simulate(kStep, 0);
      if (each) each();
    }
  }
  static void Drift(ShipWithAI& boat, float seconds) {
    for (float t = 0.0f; t < seconds; t += kStep) boat.Simulate(kStep, 0);
  }
  // Radians within -pi ... pi, 0 along +z and positive towards +x. The sign is opposite to
  // PlaceBoat's degrees: a boat placed at -90 reads +pi/2 here.
  static float Heading(const ShipWithAI& boat) {
    const Vector3 direction = boat.ShipState().Orientation().Direction();
    return std::atan2(direction.x, direction.z);
  }

  std::unique_ptr<SampleIslandGround> island_;
};

TEST_F(ShipIslandTest, DroppedAboveTheSeaItSettlesAfloatUpright) {
  ShipWithAI& boat = PlaceBoat(800.0f, 405.0f, -90.0f, 2.0f);
  // A precondition: with ground less than 3 m down, the hull might rest on it and pass for afloat.
  ASSERT_LT(island_->Surface(boat.ShipState().Position()), Sea(boat.ShipState().Position()) - 3.0f)
      << "deep water under the boat";
  Drift(boat, 20.0f);
  const Vector3 at = boat.ShipState().Position();
  EXPECT_TRUE(boat.IsInWater());
  EXPECT_NEAR(at.y, Sea(at), 1.0f) << "its waterline near the sea's";
  EXPECT_GT(boat.ShipState().Orientation().Up().y, 0.99f) << "upright";
  Drift(boat, 5.0f);
  EXPECT_LT((boat.ShipState().Position() - at).Size(), 0.5f) << "it stays afloat where it settled";
}

TEST_F(ShipIslandTest, FullThrustCarriesItForwardAndTheSteeringKeysTurnIt) {
  ShipWithAI& boat = PlaceBoat(800.0f, 405.0f, 0.0f, 0.5f);
  Drift(boat, 5.0f);
  BoatInput input;
  input.analog[ia::kCarForward] = 1.0f;
  input.analog[ia::kVehicleTurbo] = 1.0f;
  const Vector3 start = boat.ShipState().Position();
  Hold(boat, input, 10.0f);
  EXPECT_FALSE(boat.engineOff);
  EXPECT_GT((boat.ShipState().Position() - start).Size(), 20.0f) << "in 10 s of full thrust";

  const float before = Heading(boat);
  input.analog[ia::kCarRight] = 1.0f;
  Hold(boat, input, 3.0f);
  // The remainder brings the difference into -pi ... pi. A turn from 3.1 to -3.1 is -6.2 by
  // subtraction but really 0.083. The sign is left open; the check is on the size.
  const float turned = std::remainder(Heading(boat) - before, 6.2831853f);
  EXPECT_GT(std::fabs(turned), 0.15f) << "turned " << turned;
  EXPECT_GT(boat.ShipState().Orientation().Up().y, 0.9f);
}

TEST_F(ShipIslandTest, DrivenOntoTheBeachItGrounds) {
  // West, towards the coast east of 650 m.
  ShipWithAI& boat = PlaceBoat(760.0f, 405.0f, 90.0f, 0.5f);
  Drift(boat, 3.0f);
  BoatInput input;
  input.analog[ia::kCarForward] = 1.0f;
  input.analog[ia::kVehicleTurbo] = 1.0f;
  bool grounded = false;
  // Latched, since the boat may touch the ground and slide off again before the 60 s are over.
  Hold(boat, input, 60.0f, [&] { grounded = grounded || boat.IsOnLand(); });
  EXPECT_TRUE(grounded) << "at " << boat.ShipState().Position().x;
  const Vector3 at = boat.ShipState().Position();
  Hold(boat, input, 5.0f);
  EXPECT_LT((boat.ShipState().Position() - at).Size(), 15.0f) << "the beach holds it";
}

TEST_F(ShipIslandTest, BesideASteepShoreTheDriverStepsOutOverTheHighestGround) {
  // Facing north at the water's edge: its left side over the beach, its
  // right over the sea.
  ShipWithAI& boat = MakeBoat("SidesBoat");
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(645.0f, island_->Surface(Vector3(645.0f, 0.0f, 405.0f)), 405.0f);
  boat.SetTransform(placed);
  const Ref<Person> driver = MakePerson();
  Matrix4 beside = kIdentityMatrix4;
  // The driver stands right at the eastern point, 645 + 2.5. A choice by distance would take that
  // one, so the higher western ground can win only by its height.
  beside.position = Vector3(647.5f, 0.0f, 405.0f);
  driver->SetTransform(beside);
  ASSERT_EQ(boat.Type().driverGetInPoints.Size(), 2);
  const GetInTransform out = boat.GetDriverGetOutPoint(*driver);
  const Vector3 west = placed.TransformPoint(Vector3(-2.5f, 0.0f, 0.0f));
  const Vector3 east = placed.TransformPoint(Vector3(2.5f, 0.0f, 0.0f));
  const Vector3 higher = island_->Surface(west) > island_->Surface(east) ? west : east;
  const Vector3 lower = higher.x == west.x ? east : west;
  // Makes sure the two points differ enough in height for the choice to mean something.
  ASSERT_GT(island_->Surface(higher), island_->Surface(lower) + 0.3f) << "a steep shore";
  EXPECT_NEAR(out.position.x, higher.x, 0.01f) << "not the point nearest to the driver at " << lower.x;
  EXPECT_NEAR(out.position.y, island_->Surface(higher), 0.05f) << "on the ground there";
}

TEST_F(ShipIslandTest, ADestroyedBoatSinksAndIsGoneOnceTwiceItsRadiusDown) {
  ShipWithAI& boat = PlaceBoat(800.0f, 405.0f, 0.0f, 0.5f);
  Drift(boat, 5.0f);
  ASSERT_TRUE(boat.IsInWater());
  const float radius = boat.GetShape()->boundingSphere;
  boat.SetDamage(1.0f, true);
  ASSERT_TRUE(boat.IsDead());
  float seconds = 0.0f;
  // The time limit ends the loop for a boat that never goes. The fixture still holds a reference,
  // so the boat can be read after it is marked deleted.
  while (!boat.IsMarkedDeleted() && seconds < 200.0f) {
    boat.Simulate(kStep, 0);
    seconds += kStep;
  }
  EXPECT_TRUE(boat.IsMarkedDeleted());
  // The line sinks at kSinkRate from about 0, so the time is the depth of two radii divided by
  // that rate.
  EXPECT_NEAR(seconds, 2.0f * radius / Ship::kSinkRate, 1.0f) << "radius " << radius;
  EXPECT_TRUE(boat.engineOff);
}

}  // namespace
