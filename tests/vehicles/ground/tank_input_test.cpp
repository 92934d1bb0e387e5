// The tank's driver input: drive and brake latches, the pilot brake, the
// steering and its limits, and that only the driver's own input steers.

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/scalar.h"
#include "game/characters/input_actions.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/tank.h"

namespace {

using ground_test::DriverInput;
using ground_test::TankTest;

// Feeds hand-filled analog inputs to a seated tank and reads back the wanted thrusts, the wanted
// turn and the brake flags. Speed and spin are written straight into the tank's state, so a single
// call of ApplyDriverControls shows what it decides from them. The flags stay on the tank between
// calls, and the steps of a test therefore build on one another and cannot be reordered. The spin
// test alone also runs the simulation, taking turns with the controls.
class TankInputTest : public TankTest {
 protected:
  // StiffTank inherits everything from TestTank but turnCoef, so a difference between the two
  // comes from that coefficient.
  TankInputTest() {
    UseTanks(" class TestTank : TankBase { scope = 2; model = \"data\\tank\"; turnCoef = 1; };"
             " class StiffTank : TestTank { turnCoef = 0; };");
  }
  // The tank rolling along its forward axis at that speed.
  static void Rolling(Tank& tank, float speed) {
    // Scaling the hull's own direction keeps this forward motion whichever way the tank faces; a
    // negative speed rolls it backwards.
    tank.LandState().SetSpeed(tank.LandState().Orientation().Direction() * speed);
  }
};

TEST_F(TankInputTest, FullReverseWhileRollingBrakesAgainstTheMotionThenHoldsUntilReleased) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  DriverInput input;
  input.analog[input_action::kCarBack] = 1.0f;
  Rolling(tank, 6.0f);
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_TRUE(tank.brakingFromForward);
  // Plain driving gives 0.75 for a full input, as the end of this test shows; braking against the
  // motion takes the whole 1.
  EXPECT_FLOAT_EQ(tank.thrustLWanted, -1.0f) << "full reverse against the motion";
  EXPECT_FLOAT_EQ(tank.thrustRWanted, -1.0f);
  // Nearly stopped: the latch turns into the held brake.
  Rolling(tank, 0.3f);
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_FALSE(tank.brakingFromForward);
  EXPECT_TRUE(tank.stoppedByBrake);
  EXPECT_TRUE(tank.pilotBrake);
  // Held while the drive asked for stays within 0.25 (here 0.75 x 0.3).
  Rolling(tank, 0.0f);
  input.analog[input_action::kCarBack] = 0.3f;
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_TRUE(tank.stoppedByBrake);
  EXPECT_TRUE(tank.pilotBrake);
  // Asked for beyond 0.25 (here: forward), the brake lets go.
  input.analog[input_action::kCarBack] = 0.0f;
  input.analog[input_action::kCarForward] = 1.0f;
  // 0.75 x 1 is beyond 0.25, so one call both frees the brake and already sets the new thrust.
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_FALSE(tank.stoppedByBrake);
  EXPECT_FALSE(tank.pilotBrake);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 0.75f);
}

TEST_F(TankInputTest, NoInputEngagesTheBrakeAndForwardInputStartsTheEngine) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  DriverInput input;
  // Cleared by hand, so that finding it set below proves the call engaged it.
  tank.pilotBrake = false;
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_TRUE(tank.pilotBrake);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 0.0f);
  tank.engineOff = true;
  input.analog[input_action::kCarForward] = 1.0f;
  input.analog[input_action::kVehicleTurbo] = 1.0f;
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_FALSE(tank.engineOff);
  EXPECT_FALSE(tank.pilotBrake);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 1.0f) << "0.75 + 1 of turbo, cut to 1";
}

TEST_F(TankInputTest, SteeringLeansTheThrustsAndTheWantedTurnStaysWithinAQuarterTurn) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  DriverInput input;
  input.analog[input_action::kCarForward] = 0.5f;
  input.analog[input_action::kCarRight] = 1.0f;
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_GT(tank.thrustRWanted, tank.thrustLWanted) << "steering shifts thrust between the tracks";
  EXPECT_GE(tank.thrustLWanted, 0.0f) << "driving forward neither track reverses";
  // The wheel is a separate input from the left and right keys; the key is released so that the
  // wheel's effect is seen alone.
  input.analog[input_action::kCarRight] = 0.0f;
  input.analog[input_action::kCarWheelRight] = 1.0f;
  // 200 calls of 0.1 s give the wanted turn 20 s to build up, enough to rest on its limit of half
  // pi.
  for (int i = 0; i < 200; ++i) tank.ApplyDriverControls(input, 0.1f);
  EXPECT_FLOAT_EQ(tank.turnSpeedWanted, 1.5707964f);
  input.analog[input_action::kCarWheelRight] = 0.0f;
  input.analog[input_action::kCarWheelLeft] = 20.0f;
  for (int i = 0; i < 200; ++i) tank.ApplyDriverControls(input, 0.1f);
  EXPECT_FLOAT_EQ(tank.turnSpeedWanted, -1.5707964f) << "input beyond 1 is cut to it";
  // A steering coefficient of 0 steers not at all.
  Tank& stiff = MakeTank("StiffTank");
  SeatDriver(stiff);
  // The input still holds forward 0.5 and the wheel's 20 to the left, so both ways of steering are
  // in use and the zero coefficient has to silence both.
  input.analog[input_action::kCarRight] = 1.0f;
  stiff.ApplyDriverControls(input, 0.1f);
  EXPECT_FLOAT_EQ(stiff.turnSpeedWanted, 0.0f);
  EXPECT_FLOAT_EQ(stiff.thrustLWanted, stiff.thrustRWanted);
}

TEST_F(TankInputTest, WithoutSteeringTheThrustsWorkAgainstTheHullsSpin) {
  struct Case {
    float spin;
  };
  // Both directions of spin are tried, since a correction with the wrong sign would speed the spin
  // up; a new tank for each keeps the runs apart.
  for (const Case& c : {Case{0.5f}, Case{-0.5f}}) {
    Tank& tank = MakeTank("TestTank");
    SeatDriver(tank);
    tank.SetAngularVelocity(Vector3(0.0f, c.spin, 0.0f), tank.LandState().Orientation());
    DriverInput input;
    input.analog[input_action::kCarForward] = 0.5f;
    tank.ApplyDriverControls(input, 0.05f);
    // Run for a second with those thrusts: the spin must shrink.
    const float before = tank.AngularVelocity().y;
    // The controls follow each step because the thrusts have to be worked out again from the spin
    // that the step left.
    for (int i = 0; i < 15; ++i) {
      Step(tank);
      tank.ApplyDriverControls(input, Tank::kContactPeriod);
    }
    EXPECT_LT(std::fabs(tank.AngularVelocity().y), std::fabs(before) * 0.5f) << c.spin;
    // A spin of 0.5 left alone for a second would turn the hull by about 0.5, beyond this bound.
    EXPECT_LT(std::fabs(AngleDifference(Heading(tank), 0.0f)), 0.4f) << c.spin;
  }
}

TEST_F(TankInputTest, InputThatIsNoNumberMovesNothingAndNobodyButTheDriverSteers) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  DriverInput input;
  input.analog[input_action::kCarForward] = std::nanf("");
  input.analog[input_action::kCarWheelRight] = std::nanf("");
  tank.ApplyDriverControls(input, 0.05f);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 0.0f);
  EXPECT_FLOAT_EQ(tank.turnSpeedWanted, 0.0f);
  EXPECT_TRUE(std::isfinite(tank.thrustRWanted));
  Ref<Person> stranger = MakePerson();
  // A mark to be kept: had the stranger's empty input been applied, the thrust would have fallen
  // to 0.
  tank.thrustLWanted = 0.3f;
  tank.ApplyDriverInput(*stranger, 0.05f);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 0.3f);
}

}  // namespace
