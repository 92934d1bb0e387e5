// The tank's step on the test terrain: the engine's rpm and fuel, the
// track forces that drive, climb and turn it on the spot, its rest, and
// drowning in deep water; and a tank placed on the ground resting on its
// tracks.

#include "vehicles/ground/tank.h"

#include <gtest/gtest.h>

#include <cmath>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/math/scalar.h"
#include "tests/entities/entity_support.h"
#include "objects/object_link.h"
#include "objects/object_world.h"
#include "tests/vehicles/ground/tank_fixtures.h"

namespace {

using ground_test::TankTest;

// A World that applies postponed damage at once.
class AtOnceWorld final : public ObjectWorld {
 public:
  // Installs itself as the object world for its own lifetime. The destructor installs null instead
  // of bringing back whatever world stood before, so nothing after its scope may count on an
  // earlier one.
  AtOnceWorld() { InstallObjectWorld(this); }
  ~AtOnceWorld() override { InstallObjectWorld(nullptr); }
  // Processing inside the call puts the damage into the very step that postponed it. The drowning
  // test compares the damage before and after each step, so it would miss a hit applied later.
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(nullptr); }
};

class TankDriveTest : public TankTest {
 protected:
  TankDriveTest() {
    // This model has one level, of resolution 1.0, and neither a geometry nor a land contact
    // level. BareTank uses it to reach the fallback in PlaceOnSurface. FloatingTank differs from
    // TestTank in canFloat alone, so a different result in the water comes from that key.
    EnterModel("data\\bare", R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, -1, -1], "max": [1, 1, 1]}]}]})");
    UseTanks(" class TestTank : TankBase { scope = 2; model = \"data\\tank\"; };"
             " class FloatingTank : TestTank { canFloat = 1; };"
             " class BareTank : TestTank { model = \"data\\bare\"; };");
  }
};

TEST_F(TankDriveTest, AStandingTankSettlesOnItsTracksAndComesToRest) {
  Tank& tank = MakeTank("TestTank");
  // A stopped engine also sets the pilot brake and clears the wanted thrusts, as the engine test
  // below shows, so the tank has nothing to drive it while it settles.
  tank.engineOff = true;
  // Still for the rest delay of 5 s after it settled.
  Drive(tank, 8.0f);
  EXPECT_TRUE(tank.IsOnLand());
  EXPECT_FALSE(tank.IsInWater());
  // The terrain here lies at 20 m and the tracks reach 1 m below the model's origin, so the origin
  // comes to rest near 21 m.
  EXPECT_NEAR(tank.LandState().Position().y, 21.0f, 0.15f) << "the tracks carry the hull";
  EXPECT_GT(tank.LandState().Orientation().Up().y, 0.999f);
  EXPECT_LT(tank.LandState().Speed().Size(), 0.1f);
  EXPECT_FALSE(tank.IsMoving()) << "a braked tank at rest stops";
}

TEST_F(TankDriveTest, TheServerStepsAPlayersTankOnlyInHisInputStepsAndAnAIDriversInTheWorldsSteps) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  brains_.players = true;
  const float placedY = tank.LandState().Position().y;
  for (int i = 0; i < 5; ++i) tank.Simulate(Tank::kContactPeriod, 0);
  // Equality is exact on purpose: the server must skip the movement altogether, as even a tiny
  // fall would mean that it stepped the player's tank.
  EXPECT_EQ(tank.LandState().Position().y, placedY) << "a player's tank waits for his input";
  brains_.players = false;
  for (int i = 0; i < 5; ++i) tank.Simulate(Tank::kContactPeriod, 0);
  EXPECT_LT(tank.LandState().Position().y, placedY) << "an AI driver's tank falls onto its tracks";
  tank.CleanUpCrew();
}

TEST_F(TankDriveTest, TheEngineWantsRpmByItsThrustsAtRestAndFollowsAtLimitedRates) {
  Tank& tank = MakeTank("TestTank");
  tank.thrustL = 1.0f;
  tank.thrustR = 1.0f;
  tank.SimulateEngine(0.05f);
  EXPECT_FLOAT_EQ(tank.rpmWanted, 1.0f) << "0.3 + 0.7 x the mean thrust";
  // The rpm rises by at most 0.3 a second and falls by at most 0.5.
  tank.LandState().rpm = 0.5f;
  // From 0.5 the rpm may gain 0.3 x 0.1 = 0.03 in this step, which gives 0.53 although 1.0 is
  // wanted. With the engine off the next step takes away 0.5 x 0.1 = 0.05, which leaves 0.48.
  tank.SimulateEngine(0.1f);
  EXPECT_NEAR(tank.LandState().rpm, 0.53f, 1e-5f);
  tank.engineOff = true;
  tank.SimulateEngine(0.1f);
  EXPECT_FLOAT_EQ(tank.rpmWanted, 0.0f);
  EXPECT_NEAR(tank.LandState().rpm, 0.48f, 1e-5f);
  EXPECT_TRUE(tank.pilotBrake);
  EXPECT_FLOAT_EQ(tank.thrustLWanted, 0.0f);
  // From 0.48 at 0.05 a step the rpm needs about ten steps to reach zero. The remaining thirty
  // show that it stays there and does not go negative.
  for (int i = 0; i < 40; ++i) {
    const float before = tank.LandState().rpm;
    tank.SimulateEngine(0.1f);
    EXPECT_GE(tank.LandState().rpm, before - 0.05f - 1e-6f);
  }
  EXPECT_FLOAT_EQ(tank.LandState().rpm, 0.0f);
}

TEST_F(TankDriveTest, RunningDryStopsTheEngineInThatStepWithExactlyNoFuel) {
  Tank& tank = MakeTank("TestTank");
  tank.LandState().rpm = 1.0f;
  // The step uses (0.01 + 0.02 x rpm) x dt = 0.03 x 0.1.
  tank.LandState().fuel = 0.002f;
  tank.SimulateEngine(0.1f);
  EXPECT_TRUE(tank.engineOff);
  // The step wants 0.003 and only 0.002 is left, so a plain subtraction would give -0.001. The
  // exact comparison holds the fuel to a clamp at zero.
  EXPECT_EQ(tank.LandState().fuel, 0.0f);
  EXPECT_FLOAT_EQ(tank.rpmWanted, 0.0f);
  tank.LandState().fuel = 1.0f;
  tank.LandState().rpm = 1.0f;
  // Running dry left the engine switched off, so it is switched on again by hand. With the rpm
  // back at 1 the step uses the same 0.003, this time out of a full unit of fuel.
  tank.engineOff = false;
  tank.SimulateEngine(0.1f);
  EXPECT_FALSE(tank.engineOff);
  EXPECT_NEAR(tank.LandState().fuel, 1.0f - 0.003f, 1e-4f);
}

TEST_F(TankDriveTest, ReversingATrackTakesAtLeastASecondAndBothKeepTheirProportion) {
  Tank& tank = MakeTank("TestTank");
  tank.thrustL = 1.0f;
  tank.thrustR = 1.0f;
  tank.thrustLWanted = -1.0f;
  tank.thrustRWanted = 1.0f;
  float seconds = 0.0f;
  // The limit of 5 s ends the loop if the thrust never reaches -1, so that a stuck track fails the
  // bounds below instead of hanging the test.
  while (tank.thrustL > -1.0f && seconds < 5.0f) {
    tank.StepThrusts(0.05f);
    seconds += 0.05f;
    // The right track is already at its target and must stay there while the left one is still
    // changing.
    EXPECT_FLOAT_EQ(tank.thrustR, 1.0f);
  }
  // The small slack absorbs the rounding of the summed 0.05 steps. The upper bound is the 1.5 s of
  // stopping and reversing plus one step, as the loop can only notice the end on a step.
  EXPECT_GE(seconds, 1.0f - 1e-3f);
  EXPECT_LE(seconds, 1.55f) << "half a second to stop the track, one to reverse it";
  // Two tracks changing by different amounts reach their targets together.
  tank.thrustL = 0.0f;
  tank.thrustR = 0.0f;
  tank.thrustLWanted = 0.5f;
  tank.thrustRWanted = 1.0f;
  tank.StepThrusts(0.1f);
  // Moving both tracks at one common rate would give a ratio of 1 here. The smaller change has to
  // be slowed to half the larger one, so a tank keeps its curve while its thrusts build up.
  EXPECT_NEAR(tank.thrustR / tank.thrustL, 2.0f, 1e-4f);
}

TEST_F(TankDriveTest, BothTracksForwardDriveItAndUpAGentleRamp) {
  Tank& tank = MakeTank("TestTank", 100.0f, 280.0f);
  Person& driver = SeatDriver(tank);
  static_cast<void>(driver);
  Drive(tank, 1.0f);
  tank.thrustLWanted = 1.0f;
  tank.thrustRWanted = 1.0f;
  tank.pilotBrake = false;
  const Vector3 start = tank.LandState().Position();
  // The wanted thrusts and the brake are set anew before each step, so whatever a step does to
  // them cannot carry over into the next.
  for (int i = 0; i < 12 * 15; ++i) {
    tank.thrustLWanted = 1.0f;
    tank.thrustRWanted = 1.0f;
    tank.pilotBrake = false;
    Step(tank);
  }
  const Vector3 end = tank.LandState().Position();
  EXPECT_GT(end.z - start.z, 40.0f) << "it drove forward";
  EXPECT_LT(std::fabs(end.x - start.x), 5.0f) << "and straight";
  EXPECT_GT(end.y, start.y + 2.0f) << "up the ramp";
  EXPECT_TRUE(tank.IsOnLand());
  // The ramp rises a tenth per metre, so a hull lying flat on it has an up component of 1 /
  // sqrt(1.01), about 0.995. The bound of 0.98 leaves room for some pitching but not for a tank
  // tipping over.
  EXPECT_GT(tank.LandState().Orientation().Up().y, 0.98f);
  EXPECT_LT(tank.LandState().fuel, 100.0f);
}

TEST_F(TankDriveTest, OppositeThrustsTurnItOnTheSpot) {
  Tank& tank = MakeTank("TestTank");
  SeatDriver(tank);
  Drive(tank, 1.0f);
  const Vector3 start = tank.LandState().Position();
  const float heading = Heading(tank);
  for (int i = 0; i < 4 * 15; ++i) {
    tank.thrustLWanted = 1.0f;
    tank.thrustRWanted = -1.0f;
    tank.pilotBrake = false;
    Step(tank);
  }
  const float turned = std::fabs(AngleDifference(Heading(tank), heading));
  EXPECT_GT(turned, 0.5f) << "the hull turned";
  // Only x and z count towards the distance, so settling on the tracks is not taken for driving
  // away.
  const Vector3 moved = tank.LandState().Position() - start;
  EXPECT_LT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 2.0f) << "on the spot";
  // The other way round turns the other way.
  const float back = Heading(tank);
  for (int i = 0; i < 2 * 15; ++i) {
    tank.thrustLWanted = -1.0f;
    tank.thrustRWanted = 1.0f;
    tank.pilotBrake = false;
    Step(tank);
  }
  // The first factor is the change in the second turn and the second that in the first, both taken
  // as later minus earlier heading. Opposite turns give a negative product, such as 0.8 and -0.4
  // giving -0.32, whichever way counts as positive.
  EXPECT_LT(AngleDifference(Heading(tank), back) * AngleDifference(back, heading), 0.0f);
}

TEST_F(TankDriveTest, ATankThatCannotFloatDrownsInDeepWaterEveryStepAndAFloatingOneDoesNot) {
  struct Case {
    const char* name;
    bool drowns;
  };
  const AtOnceWorld world;
  for (const Case& c : {Case{"TestTank", true}, Case{"FloatingTank", false}}) {
    Tank& tank = MakeTank(c.name, 560.0f, 100.0f);
    // Set down with its tracks 3 m under the sea.
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(560.0f, -2.0f, 100.0f);
    tank.SetTransform(placed);
    float damage = tank.GetDamage();
    int damagedSteps = 0;
    for (int i = 0; i < 10; ++i) {
      Step(tank);
      // Each step is compared with the one before it, not with the start, so a single early hit
      // cannot count ten times.
      damagedSteps += tank.GetDamage() > damage ? 1 : 0;
      damage = tank.GetDamage();
    }
    EXPECT_TRUE(tank.IsInWater()) << c.name;
    EXPECT_EQ(damagedSteps == 10, c.drowns) << c.name << " " << damagedSteps;
    // Not reaching ten would also be true of a tank damaged in nine steps, so the floating one is
    // held to zero separately.
    if (!c.drowns) {
      EXPECT_EQ(damagedSteps, 0) << c.name;
    }
  }
}

TEST_F(TankDriveTest, TheDriveStateIsSavedAndWhatIsOutOfRangeLoadsWithinIt) {
  Tank& saved = MakeTank("TestTank");
  saved.thrustL = 0.4f;
  saved.thrustR = -0.2f;
  saved.thrustLWanted = 0.5f;
  saved.thrustRWanted = -0.25f;
  saved.turnSpeedWanted = 0.3f;
  saved.fireDustTimeLeft = 1.5f;
  saved.invFireDustTimeTotal = 0.5f;
  ParamArchiveSave archive(10);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // Loading into a fresh tank makes sure that the values come from the archive and are not left
  // over from the saved one.
  Tank& loaded = MakeTank("TestTank");
  ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded.thrustL, 0.4f);
  EXPECT_FLOAT_EQ(loaded.thrustR, -0.2f);
  EXPECT_FLOAT_EQ(loaded.thrustLWanted, 0.5f);
  EXPECT_FLOAT_EQ(loaded.thrustRWanted, -0.25f);
  EXPECT_FLOAT_EQ(loaded.turnSpeedWanted, 0.3f);
  EXPECT_FLOAT_EQ(loaded.fireDustTimeLeft, 1.5f);
  EXPECT_FLOAT_EQ(loaded.invFireDustTimeTotal, 0.5f);
  // A save edited out of range (or to no number) loads within the ranges.
  root.AddFloat("thrustL", 7.0f);
  root.AddFloat("turnSpeedWanted", -12.0f);
  root.AddFloat("fireDustTimeLeft", std::nanf(""));
  ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
  // Numbers out of range go to the nearer bound: 7 becomes 1 and -12 becomes minus half pi. NaN
  // has no nearer bound, as it compares false with both, so it has to be caught by itself and
  // loads as 0.
  EXPECT_FLOAT_EQ(loaded.thrustL, 1.0f);
  EXPECT_FLOAT_EQ(loaded.turnSpeedWanted, -1.5707964f);
  EXPECT_FLOAT_EQ(loaded.fireDustTimeLeft, 0.0f);
}

TEST_F(TankDriveTest, APlacedTankRestsTheBottomOfItsTracksJustAboveTheGroundUnderIt) {
  struct Case {
    float x;
    float z;
    float clearance;  // 0.075 over the ground's up component
  };
  // Flat dry land, and the ramp rising a tenth along +z.
  const Case cases[] = {{100.0f, 100.0f, 0.075f}, {150.0f, 350.0f, 0.075f * std::sqrt(1.01f)}};
  Tank& tank = MakeTank("TestTank");
  const LODShape& model = *tank.GetShape();
  // The lowest point of the land contact level, straight below the centre of mass in model space.
  // This is the point whose clearance is measured.
  const Vector3 bottom(model.centerOfMass.x, model.LevelShape(model.landContactLevel)->BoxMinimum().y,
                       model.centerOfMass.z);
  for (const Case& c : cases) {
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(c.x, 80.0f, c.z);
    tank.PlaceOnSurface(placed, false);
    // PlaceOnSurface rewrites the matrix it is given. On the ramp it also tilts the hull, which
    // shifts this point sideways, so the ground is sampled under the point itself and not at the
    // case's x and z.
    const Vector3 resting = placed.TransformPoint(bottom);
    EXPECT_NEAR(resting.y - ServerLandscape()->SurfaceY(resting.x, resting.z), c.clearance, 1e-3f) << c.z;
    EXPECT_NEAR(placed.position.x, c.x, 0.2f);
  }
  // Without land contact or geometry: reported, and the origin rests.
  Tank& bare = MakeTank("BareTank");
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(100.0f, -30.0f, 100.0f);
  bare.PlaceOnSurface(placed, false);
  EXPECT_TRUE(Reported("Error: Neither Geometry nor LandContact level is present in model"));
  // The start lies 50 m below the ground, so the tank is lifted as well as lowered. The clearance
  // of 0.075 now applies to the origin: 20 + 0.075.
  EXPECT_NEAR(placed.position.y, 20.075f, 1e-3f);
}

}  // namespace
