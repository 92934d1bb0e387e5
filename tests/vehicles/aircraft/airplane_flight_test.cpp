// The airplane in the air: the autopilot holding a height and turning to
// a heading, the pilotless descent, thin air above the no-force height, the
// stall's pitch, the engine running down, and a step whose sums are no
// number leaving the airplane as it was.

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/scalar.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"

namespace {

using aircraft_test::AirplaneTest;
using aircraft_test::TestBrains;

class AirplaneFlightTest : public AirplaneTest {
 protected:
  AirplaneFlightTest() {
    UsePlanes(" class ThinAir : TestPlane { altFullForce = 100; altNoForce = 200; };"
              " class WreckPlane : TestPlane { destrType = 7; };");
  }
  static float HeadingOf(const AirplaneAuto& plane) {
    const Vector3 direction = plane.PlaneState().Orientation().Direction();
    return std::atan2(direction.x, direction.z);
  }

  TestBrains brains_;
};

TEST_F(AirplaneFlightTest, AnAIPilotHoldsItsHeightAndTurnsToTheWantedHeading) {
  AirplaneAuto& plane = MakePlane();
  SeatPilot(plane);
  PlaceAt(plane, 300.0f);
  plane.SetFlyInHeight(300.0f);
  EXPECT_EQ(plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f)), 300.0f);
  float lowest = 1e9f;
  float highest = -1e9f;
  for (int i = 0; i < 60 * 15; ++i) {
    if (i == 15 * 10) plane.pilotHeading = 1.2f;
    plane.Simulate(1.0f / 15.0f, 0);
    const float height = plane.PlaneState().Position().y;
    lowest = std::min(lowest, height);
    highest = std::max(highest, height);
  }
  EXPECT_GT(lowest, 270.0f);
  EXPECT_LT(highest, 330.0f);
  EXPECT_NEAR(AngleDifference(HeadingOf(plane), 1.2f), 0.0f, 0.15f);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kFlying);
  EXPECT_GT(plane.PlaneState().ModelSpeed().z, 0.8f * plane.pilotSpeed);
  // An AI pilot's airplane keeps the trim it has.
  EXPECT_EQ(plane.elevatorTrim, 0.0f);
}

TEST_F(AirplaneFlightTest, TheGearFollowsItsWishAndABrokenGearHangsBelow) {
  // Pilotless, so that no autopilot raises the gear again.
  AirplaneAuto& plane = MakePlane();
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.pilotGear = true;
  // Down at 1/3 per second.
  for (int i = 0; i < 15; ++i) plane.Simulate(1.0f / 15.0f, 0);
  EXPECT_NEAR(plane.PlaneState().gearsUp, 2.0f / 3.0f, 0.02f);
  plane.gearDamage = true;
  Run(plane, 6.0f);
  EXPECT_NEAR(plane.PlaneState().gearsUp, -0.66f, 0.01f);
}

TEST_F(AirplaneFlightTest, WithoutAPilotItFliesAslowTurningDescent) {
  AirplaneAuto& plane = MakePlane();
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.Simulate(1.0f / 15.0f, 0);
  EXPECT_EQ(plane.thrustWanted, 0.3f);
  EXPECT_EQ(plane.rudderWanted, 0.1f);
  EXPECT_EQ(plane.aileronWanted, 0.1f);
  EXPECT_EQ(plane.elevatorWanted, 0.0f);
  Run(plane, 30.0f);
  EXPECT_LT(plane.PlaneState().Position().y, 290.0f);
  // A pilot whose unit is dead flies it no better.
  AirplaneAuto& other = MakePlane();
  SeatPilot(other);
  brains_.life = UnitLifeState::Dead;
  PlaceAt(other, 300.0f);
  other.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  other.Simulate(1.0f / 15.0f, 0);
  EXPECT_EQ(other.thrustWanted, 0.3f);
}

TEST_F(AirplaneFlightTest, AboveTheNoForceHeightNothingButGravityActs) {
  AirplaneAuto& plane = MakePlane("ThinAir");
  SeatPilot(plane);
  PlaceAt(plane, 400.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.thrust = 1.0f;
  Run(plane, 1.0f);
  const Vector3 speed = plane.PlaneState().Speed();
  EXPECT_NEAR(speed.y, -Airplane::kGravity * 1.0f, 0.6f);
  // No thrust and no drag: the forward speed stays.
  EXPECT_NEAR(speed.z, plane.pilotSpeed, 0.5f);
  // The same airplane in full air is carried.
  AirplaneAuto& carried = MakePlane();
  SeatPilot(carried);
  PlaceAt(carried, 400.0f);
  carried.SetFlyInHeight(400.0f);
  carried.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  Run(carried, 1.0f);
  EXPECT_GT(carried.PlaneState().Speed().y, -4.0f);
}

TEST_F(AirplaneFlightTest, BelowTheStallSpeedTheNosePitchesAndRolls) {
  // The same attitude and angle of attack, once slow and once fast; the
  // pilotless controls roll both alike.
  const auto spin = [&](float forwardShare) {
    AirplaneAuto& plane = MakePlane();
    PlaceAt(plane, 300.0f);
    plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
    const float L = plane.Type().landingSpeed;
    const Vector3 speed = Vector3(0.0f, -0.5f, 1.0f) * (forwardShare * L);
    plane.PlaneState().SetSpeed(speed);
    plane.PlaneState().SetModelSpeed(speed);
    plane.Simulate(1.0f / 15.0f, 0);
    return plane.AngularVelocity();
  };
  const Vector3 slow = spin(0.4f);
  const Vector3 fast = spin(0.9f);
  EXPECT_GT(slow.x, 0.0f);
  EXPECT_GT(slow.x, fast.x);
}

TEST_F(AirplaneFlightTest, WithTheEngineOffTheRpmFallsAndOnTheGroundTheBrakeHolds) {
  AirplaneAuto& plane = MakePlane();
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.engineOff = true;
  plane.thrustWanted = 1.0f;
  Run(plane, 1.0f, 0.05f);
  EXPECT_NEAR(plane.PlaneState().rpm, 0.9f, 1e-4f);
  EXPECT_EQ(plane.thrustWanted, 0.0f);
  plane.pilotBrake = 0.0f;
  plane.SetLandContact(true);
  plane.Simulate(0.05f, 0);
  EXPECT_EQ(plane.pilotBrake, 1.0f);
}

TEST_F(AirplaneFlightTest, ADeadWreckingAirplaneOnLandStaysAWreckForGood) {
  AirplaneAuto& plane = MakePlane("WreckPlane");
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.SetDamage(1.0f, true);
  // Dead in the air it is no wreck yet.
  plane.Simulate(0.05f, 0);
  EXPECT_FALSE(plane.destroyedLatched);
  plane.SetLandContact(true);
  plane.thrust = 0.5f;
  plane.Simulate(0.05f, 0);
  EXPECT_TRUE(plane.destroyedLatched);
  EXPECT_TRUE(plane.engineOff);
  EXPECT_EQ(plane.pilotBrake, 1.0f);
  EXPECT_NEAR(plane.thrust, 0.4f, 1e-5f);
  plane.SetLandContact(false);
  plane.Simulate(0.05f, 0);
  EXPECT_TRUE(plane.destroyedLatched);
  EXPECT_NEAR(plane.thrust, 0.3f, 1e-5f);
}

TEST_F(AirplaneFlightTest, AStepWhoseSumsAreNoNumberLeavesTheAirplaneAsItWasAndSaysSoOnce) {
  AirplaneAuto& plane = MakePlane();
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  plane.Simulate(1.0f / 15.0f, 0);
  plane.elevatorTrim = std::nanf("");
  const Vector3 position = plane.PlaneState().Position();
  const Vector3 speed = plane.PlaneState().Speed();
  plane.Simulate(1.0f / 15.0f, 0);
  plane.Simulate(1.0f / 15.0f, 0);
  EXPECT_EQ(plane.PlaneState().Position(), position);
  EXPECT_EQ(plane.PlaneState().Speed(), speed);
  EXPECT_TRUE(plane.PlaneState().Transform().IsFinite());
  EXPECT_EQ(LoggedCount("forces are no number"), 1);
}

}  // namespace
