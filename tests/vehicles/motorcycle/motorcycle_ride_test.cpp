// The two-wheeler's ride: the fixed sub-steps of a frame (and their cap),
// the rider's input (throttle, the lean limit, the pilot brake), the
// throttle's clamp when rolling backwards, fuel (none for a bicycle), a
// broken wheel, the balance of a ridden bike and the fall of a riderless
// one.

#include "vehicles/motorcycle/motorcycle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/input_actions.h"
#include "objects/object_world.h"
#include "tests/vehicles/motorcycle/motorcycle_fixtures.h"

namespace {

using motorcycle_test::MotorcycleTest;

TEST(MotorcycleSubSteps, AFrameIsSteppedInFixedLengthsThenItsRemainder) {
  struct Case {
    float frame;
    int32_t importance;
    bool atRest;
    int32_t leastCount;
    int32_t mostCount;
  };
  const Case cases[] = {
      // At rest: the whole frame at once.
      {0.05f, 1, true, 1, 1},
      // Importance 1: 1/30 s, then about 0.0167 s.
      {0.05f, 1, false, 2, 2},
      // Importance 0: 0.0125 s each; the single-precision remainder after
      // four may still be strictly greater than none and take a fifth.
      {0.05f, 0, false, 4, 5},
      {0.0125f, 0, false, 1, 1},
      {0.02f, 0, false, 2, 2},
  };
  for (const Case& c : cases) {
    const AutoArray<float> steps = Motorcycle::SubSteps(c.frame, c.importance, c.atRest);
    EXPECT_GE(steps.Size(), c.leastCount) << c.frame << " " << c.importance;
    EXPECT_LE(steps.Size(), c.mostCount) << c.frame << " " << c.importance;
    if (steps.Size() == 0) continue;
    const float step = c.atRest ? c.frame : (c.importance > 0 ? Motorcycle::kImportantStep : Motorcycle::kStep);
    float sum = 0.0f;
    for (int32_t i = 0; i < steps.Size(); ++i) {
      sum += steps[i];
      if (i + 1 < steps.Size()) {
        EXPECT_FLOAT_EQ(steps[i], step);
      }
    }
    EXPECT_NEAR(sum, c.frame, 1e-6f);
    EXPECT_GE(steps[steps.Size() - 1], 0.0f);
    EXPECT_LE(steps[steps.Size() - 1], step);
  }
  EXPECT_NEAR(Motorcycle::SubSteps(0.05f, 1, false)[1], 0.05f - 1.0f / 30.0f, 1e-6f);
  // A frame that would take thousands stops at the cap.
  EXPECT_EQ(Motorcycle::SubSteps(100.0f, 0, false).Size(), Motorcycle::kMostSubSteps);
}

TEST_F(MotorcycleTest, AFrameBeyondTheStepCapIsReported) {
  Motorcycle& bike = MakeBike();
  bike.WakeUp();
  bike.Simulate(0.5f, 0);
  EXPECT_FALSE(Reported("sub-steps"));
  bike.WakeUp();
  bike.Simulate(5.0f, 0);
  EXPECT_TRUE(Reported("more than 64 sub-steps"));
}

TEST_F(MotorcycleTest, TheRidersInputSetsTheWishesTheLeanLimitAndTheBrake) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  ground_test::DriverInput input;
  struct Case {
    float forward;
    float turn;
    float speed;
    float thrustWanted;
    bool brake;
  };
  const Case cases[] = {
      // Full throttle at full lock leaves 0.3.
      {1.0f, 1.0f, 10.0f, 0.3f, false},
      {1.0f, 0.0f, 10.0f, 0.75f, false},
      // Standing with no throttle brakes; 0.2 lets go.
      {0.0f, 0.0f, 0.0f, 0.0f, true},
      {0.2f / 0.75f, 0.0f, 0.0f, 0.2f, false},
      {0.1f, 0.0f, 0.0f, 0.075f, true},
  };
  for (const Case& c : cases) {
    bike.BikeState().turn = c.turn;
    bike.BikeState().SetModelSpeed(Vector3(0.0f, 0.0f, c.speed));
    input.analog[input_action::kCarForward] = c.forward;
    bike.ApplyDriverControls(input, 0.1f);
    EXPECT_NEAR(bike.thrustWanted, c.thrustWanted, 1e-5f) << c.forward << " " << c.turn << " " << c.speed;
    EXPECT_EQ(bike.pilotBrake, c.brake) << c.forward << " " << c.turn << " " << c.speed;
  }
  // Pushing forward while rolling back brakes and is cut above 1 m/s.
  bike.BikeState().turn = 0.0f;
  bike.BikeState().SetModelSpeed(Vector3(0.0f, 0.0f, -3.0f));
  input.analog[input_action::kCarForward] = 1.0f;
  bike.ApplyDriverControls(input, 0.1f);
  EXPECT_TRUE(bike.pilotBrake);
  EXPECT_FLOAT_EQ(bike.thrustWanted, 0.0f);
  // Input that is no number is none.
  input.analog[input_action::kCarForward] = std::nanf("");
  bike.BikeState().SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
  bike.ApplyDriverControls(input, 0.1f);
  EXPECT_FLOAT_EQ(bike.thrustWanted, 0.0f);
}

TEST_F(MotorcycleTest, ThrottleFollowsItsWishAndNeverReversesBeyondFiveMetresASecondBackwards) {
  Motorcycle& bike = MakeBike();
  MotorcycleVisualState& state = bike.BikeState();
  struct Case {
    float thrust;
    float wanted;
    float speed;
    float after;
  };
  const Case cases[] = {
      // The same sign moves 0.5 a second, a reversal 2.
      {0.2f, 1.0f, 0.0f, 0.25f},
      {0.2f, -1.0f, 0.0f, 0.0f},
      // Rolling back at 6 m/s: no reverse thrust at all.
      {-0.5f, -1.0f, -6.0f, 0.0f},
      // At 2.5 m/s backwards half of it.
      {-0.8f, -1.0f, -2.5f, -0.5f},
  };
  for (const Case& c : cases) {
    state.thrust = c.thrust;
    bike.thrustWanted = c.wanted;
    state.SetModelSpeed(Vector3(0.0f, 0.0f, c.speed));
    bike.StepControls(0.1f);
    EXPECT_NEAR(state.thrust, c.after, 1e-5f) << c.thrust << " " << c.wanted << " " << c.speed;
  }
}

TEST_F(MotorcycleTest, ABicycleNeverUsesFuelAndAMotorbikeDoes) {
  Motorcycle& bike = MakeBike("TestBike");
  Motorcycle& bicycle = MakeBike("TestBicycle");
  for (Motorcycle* each : {&bike, &bicycle}) {
    each->engineOff = false;
    each->SimulateEngine(1.0f);
  }
  EXPECT_LT(bike.LandState().fuel, 10.0f);
  EXPECT_FALSE(bike.engineOff);
  EXPECT_FLOAT_EQ(bicycle.LandState().fuel, 0.0f);
  EXPECT_FALSE(bicycle.engineOff) << "no fuel never stops the pedals";
  // A motorbike run dry stops its engine.
  bike.LandState().fuel = 0.0f;
  bike.SimulateEngine(0.1f);
  EXPECT_TRUE(bike.engineOff);
}

TEST_F(MotorcycleTest, WithoutContactInTheLastStepFullThrottleDrivesNothing) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  // Five metres up: the last step found no ground.
  Matrix4 high = bike.LandState().Transform();
  high.position.y += 5.0f;
  bike.SetTransform(high);
  bike.SetLandContact(false);
  bike.SetObjectContact(false);
  bike.BikeState().thrust = 1.0f;
  bike.thrustWanted = 1.0f;
  bike.pilotBrake = false;
  bike.WakeUp();
  bike.SimulateStep(Motorcycle::kImportantStep, 1);
  const Vector3 along = bike.LandState().Orientation().Transform(bike.LandState().Speed());
  EXPECT_NEAR(along.z, 0.0f, 1e-3f) << "no drive in the air";
  EXPECT_LT(along.y, 0.0f) << "it falls";
}

// A World that applies postponed damage at once.
class AtOnceWorld final : public ObjectWorld {
 public:
  AtOnceWorld() : previous_(&CurrentObjectWorld()) { InstallObjectWorld(this); }
  ~AtOnceWorld() override { InstallObjectWorld(previous_); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(nullptr); }

 private:
  ObjectWorld* previous_;
};

TEST_F(MotorcycleTest, CrashDamageIsScaledByTheArmourAndAppliedOnlyByTheOwner) {
  const AtOnceWorld world;
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  bike.ApplyCrashDamage(0.2f, Vector3(0.0f, 0.0f, 0.0f), 0.0f);
  const float damaged = bike.GetDamage();
  EXPECT_GT(damaged, 0.0f);
  // Nothing that is no number, and nothing from a copy of another machine's.
  bike.ApplyCrashDamage(std::nanf(""), Vector3(0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(bike.GetDamage(), damaged);
  bike.SetLocal(false);
  bike.ApplyCrashDamage(0.2f, Vector3(0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(bike.GetDamage(), damaged);
  bike.SetLocal(true);
}

TEST_F(MotorcycleTest, TheEngineValueIsThePedallingOfABicycleAndHalfToFullOfAMotorbike) {
  Motorcycle& bike = MakeBike("TestBike");
  Motorcycle& bicycle = MakeBike("TestBicycle");
  struct Case {
    float thrust;
    float bike;
    float bicycle;
  };
  for (const Case& c : {Case{0.0f, 0.5f, 0.0f}, Case{1.0f, 1.0f, 1.0f}, Case{-0.6f, 0.8f, 0.0f}, Case{0.4f, 0.7f, 0.4f}}) {
    bike.BikeState().thrust = c.thrust;
    bicycle.BikeState().thrust = c.thrust;
    EXPECT_FLOAT_EQ(bike.EngineValue(), c.bike) << c.thrust;
    EXPECT_FLOAT_EQ(bicycle.EngineValue(), c.bicycle) << c.thrust;
  }
  bike.BikeState().rpm = 1.0f;
  float pitch = 0.0f;
  EXPECT_FLOAT_EQ(bike.GetRpmSoundValue(pitch), bike.EngineValue());
  EXPECT_GE(pitch, 0.95f * 1.2f - 1e-5f);
  EXPECT_LE(pitch, 1.2f + 1e-5f);
}

TEST_F(MotorcycleTest, ABrokenFrontWheelKeepsTheRiderOffAndTheBikeStill) {
  Motorcycle& bike = MakeBike();
  EXPECT_TRUE(bike.CanMove());
  bike.SetHitValueRaw(bike.Type().hitFWheel, 0.9f);
  EXPECT_FALSE(bike.CanMove());
  EXPECT_FALSE(bike.CanBeEntered());
}

TEST_F(MotorcycleTest, ARiddenBikeStaysUprightAcceleratingAndTurning) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  ground_test::DriverInput input;
  input.analog[input_action::kCarForward] = 1.0f;
  Ride(bike, 4.0f, &input);
  const Vector3 start(200.0f, 0.0f, 200.0f);
  const Vector3 at = bike.LandState().Position();
  EXPECT_GT(at.z - start.z, 5.0f) << "forward";
  EXPECT_GT(bike.LandState().Orientation().Up().y, 0.9f) << "upright while accelerating";
  input.analog[input_action::kCarRight] = 1.0f;
  Ride(bike, 3.0f, &input);
  EXPECT_GT(bike.LandState().Orientation().Up().y, 0.8f) << "upright while turning";
  const Vector3 forward = bike.LandState().Orientation().Direction();
  EXPECT_GT(std::fabs(std::atan2(forward.x, forward.z)), 0.2f) << "it turned";
}

TEST_F(MotorcycleTest, ARiderlessBikeFallsToItsSideAndSlidesToRest) {
  Motorcycle& bike = MakeBike();
  // Its rider left it rolling with the stand up, leaning past the point
  // where its body would hold it.
  bike.BikeState().support = 1.0f;
  Matrix4 leaning = bike.LandState().Transform();
  leaning.orientation.SetRotationZ(0.7f);
  leaning.position.y += 0.2f;
  bike.SetTransform(leaning);
  bike.BikeState().SetSpeed(Vector3(0.0f, 0.0f, 3.0f));
  bike.WakeUp();
  Ride(bike, 6.0f);
  EXPECT_LT(bike.LandState().Orientation().Up().y, 0.6f) << "on its side";
  Ride(bike, 6.0f);
  EXPECT_LT(bike.LandState().Speed().Size(), 0.5f) << "at rest";
}

// A player's bike waits for his input steps; an AI rider's goes in the
// world's steps, or it would stand where it was put for ever.
TEST_F(MotorcycleTest, TheServerStepsAPlayersBikeOnlyInHisInputStepsAndAnAIRidersInTheWorldsSteps) {
  Motorcycle& bike = MakeBike();
  SeatRider(bike);
  bike.thrustWanted = 1.0f;
  const Vector3 placed = bike.LandState().Position();
  brains_.players = true;
  for (int i = 0; i < 10; ++i) bike.Simulate(0.1f, 0);
  EXPECT_EQ(bike.LandState().Position().z, placed.z) << "a player's bike waits for his input";
  brains_.players = false;
  for (int i = 0; i < 10; ++i) bike.Simulate(0.1f, 0);
  EXPECT_GT(bike.LandState().Position().z - placed.z, 0.5f) << "an AI rider's bike is not left standing";
}

}  // namespace
