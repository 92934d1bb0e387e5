// The boat's drive without ground under it: the driver's input into the
// wanted thrusts, the heading change, the brake and the engine start; the
// applied thrusts following the wanted ones at one per second; a heading
// change that turns the engines apart; a sunken line rising back; the
// archive's entries and the stop state by name.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "tests/entities/entity_support.h"
#include "game/characters/input_actions.h"
#include "tests/vehicles/water/ship_fixtures.h"
#include "vehicles/crew_brains.h"

namespace {

using water_test::BoatInput;
using water_test::ShipTest;
namespace ia = input_action;

// Fixture for tests that need no sea or ground: they set a boat's public fields, call it or step
// it with Run, and read the fields back. The fixture's list holds the boats, so a plain reference
// to one stays good until the test ends.
class ShipDriveTest : public ShipTest {
 protected:
  ShipDriveTest() { UseBoats(); }
  // Steps of the boat alone for the time.
  static void Run(ShipWithAI& boat, float seconds, float step = 0.05f) {
    // The margin of 1e-4 keeps the step count exact. Twenty float additions of 0.05 can end a hair
    // below 1.0, and the loop would then take a 21st step.
    for (float t = 0.0f; t < seconds - 1e-4f; t += step) boat.Simulate(step, 0);
  }
};

TEST_F(ShipDriveTest, TheDriversInputSetsTheWantedThrustsWithinTheirRange) {
  ShipWithAI& boat = MakeBoat();
  struct Case {
    const char* what;
    std::map<int32_t, float> analog;
    float left;
    float right;
  };
  for (const Case& c : {
           // The rows fit one rule: steering adds three times its size to one engine and takes it
           // from the other, and each side is then cut to -0.5 ... 1. Full forward with full
           // right: 0.75 - 3 = -2.25 becomes -0.5 on the left, 0.75 + 3 = 3.75 becomes 1 on the
           // right.
           Case{"full forward with full right", {{ia::kCarForward, 1.0f}, {ia::kCarRight, 1.0f}}, -0.5f, 1.0f},
           Case{"full forward", {{ia::kCarForward, 1.0f}}, 0.75f, 0.75f},
           Case{"full forward with turbo", {{ia::kCarForward, 1.0f}, {ia::kVehicleTurbo, 1.0f}}, 1.0f, 1.0f},
           Case{"slow forward", {{ia::kCarSlowForward, 1.0f}}, 0.33f, 0.33f},
           Case{"back", {{ia::kCarBack, 1.0f}}, -0.5f, -0.5f},
           Case{"no number", {{ia::kCarForward, std::nanf("")}, {ia::kCarLeft, 0.1f}}, 0.3f, -0.3f},
       }) {
    boat.turnSpeedWanted = 0.0f;
    BoatInput input;
    input.analog = c.analog;
    boat.ApplyDriverControls(input, 0.05f);
    // A forward input of NaN counts as no throttle. Added in, it would make both thrusts NaN and
    // fail both comparisons; the steering of 0.1 still acts.
    EXPECT_NEAR(boat.thrustLWanted, c.left, 1e-5f) << c.what;
    EXPECT_NEAR(boat.thrustRWanted, c.right, 1e-5f) << c.what;
  }
  // The wheel keys change the heading wanted, within -1 ... 1.
  BoatInput wheel;
  wheel.analog[ia::kCarWheelRight] = 1.0f;
  boat.turnSpeedWanted = 0.0f;
  boat.ApplyDriverControls(wheel, 0.1f);
  EXPECT_NEAR(boat.turnSpeedWanted, 0.075f, 1e-6f);
  // At 0.075 a step the limit is met on the 14th step (14 * 0.075 = 1.05). The remaining steps
  // push against it, and the value must stay at exactly 1.
  for (int i = 0; i < 100; ++i) boat.ApplyDriverControls(wheel, 0.1f);
  EXPECT_EQ(boat.turnSpeedWanted, 1.0f);
}

// In these rows the engine starts just where the brake stays off. Released controls brake at 3 m/s
// but not at 4, and the least throttle that counts lies between 0.05 and 0.2 of the input.
TEST_F(ShipDriveTest, ReleasedControlsBrakeASlowBoatAndAnyInputStartsAStoppedEngine) {
  ShipWithAI& boat = MakeBoat();
  struct Case {
    const char* what;
    float forwardSpeed;
    std::map<int32_t, float> analog;
    bool brake;
    bool engineStarts;
  };
  for (const Case& c : {
           Case{"released, drifting at 3 m/s", 3.0f, {}, true, false},
           Case{"released, at 4 m/s", 4.0f, {}, false, true},
           Case{"a little throttle", 0.0f, {{ia::kCarForward, 0.2f}}, false, true},
           Case{"too little throttle", 0.0f, {{ia::kCarForward, 0.05f}}, true, false},
           Case{"turning only", 0.0f, {{ia::kCarLeft, 0.1f}}, false, true},
       }) {
    boat.engineOff = true;
    // Starts as the opposite of the expected value, so a call that leaves the brake alone fails
    // the row.
    boat.pilotBrake = !c.brake;
    boat.turnSpeedWanted = 0.0f;
    boat.ShipState().SetModelSpeed(Vector3(0.0f, 0.0f, c.forwardSpeed));
    BoatInput input;
    input.analog = c.analog;
    // Turning by 0.1 gives thrusts of 0.3 and -0.3, which add up to 0: a brake decided on their
    // sum would hold a boat that is told to turn.
    boat.ApplyDriverControls(input, 0.05f);
    EXPECT_EQ(boat.pilotBrake, c.brake) << c.what;
    EXPECT_EQ(!boat.engineOff, c.engineStarts) << c.what;
  }
}

TEST_F(ShipDriveTest, AppliedThrustsFollowTheWantedAtOnePerSecond) {
  ShipWithAI& boat = MakeBoat();
  boat.engineOff = false;
  boat.pilotBrake = false;
  // The left engine starts full astern and has 2 to cover, so at one per second it needs two
  // seconds, twice as long as the right one from rest.
  boat.ShipState().thrustL = -1.0f;
  boat.thrustLWanted = 1.0f;
  boat.thrustRWanted = 1.0f;
  Run(boat, 1.0f);
  EXPECT_NEAR(boat.ShipState().thrustL, 0.0f, 1e-4f) << "half way after a second";
  Run(boat, 1.0f);
  EXPECT_NEAR(boat.ShipState().thrustL, 1.0f, 1e-4f) << "there after two";
  // The rotor adds up thrust over time: 0.5 while the thrust climbs from 0 to 1, then 1 at full.
  // The tolerance takes in the error of 0.05 s steps.
  EXPECT_NEAR(boat.ShipState().rotorR, 1.5f, 0.1f) << "a second to reach full, a second at it";

  // A large heading change runs the engines apart and is not decayed: it
  // shrinks only as far as the hull turns.
  boat.thrustLWanted = 0.0f;
  boat.thrustRWanted = 0.0f;
  boat.turnSpeedWanted = 0.3f;
  // Three seconds leave both engines settled: the left has the longer way, from 1 to -0.3, which
  // takes 1.3 s.
  Run(boat, 3.0f);
  EXPECT_GT(boat.turnSpeedWanted, 0.29f);
  EXPECT_NEAR(boat.ShipState().thrustL, -boat.turnSpeedWanted, 2e-3f);
  EXPECT_NEAR(boat.ShipState().thrustR, boat.turnSpeedWanted, 2e-3f);
  // A small one decays at 0.05 per second.
  boat.turnSpeedWanted = 0.04f;
  Run(boat, 0.4f);
  EXPECT_NEAR(boat.turnSpeedWanted, 0.02f, 1e-4f);

  // The brake takes the wanted thrusts away; an engine that is off brakes.
  boat.engineOff = true;
  // Set to 1 first, so that the 0 after the step can only be the brake's work.
  boat.thrustLWanted = 1.0f;
  Run(boat, 0.05f);
  EXPECT_TRUE(boat.pilotBrake);
  EXPECT_EQ(boat.thrustLWanted, 0.0f);
}

TEST_F(ShipDriveTest, AFloatingBoatsSunkenLineRisesBackAtAThirdOfAMetreASecond) {
  ShipWithAI& boat = MakeBoat();
  boat.sink = 2.0f;
  Run(boat, 1.0f);
  EXPECT_NEAR(boat.sink, 2.0f - 0.33f, 1e-3f);
  // The 1.67 m left after the first second take about 5.1 s at 0.33 m/s. Six seconds overrun that,
  // and the line has to stop at exactly 0 instead of going negative.
  Run(boat, 6.0f);
  EXPECT_EQ(boat.sink, 0.0f);
}

TEST_F(ShipDriveTest, TheHeadingChangeStaysRelativeToTheHull) {
  ShipWithAI& boat = MakeBoat();
  boat.turnSpeedWanted = 0.5f;
  Matrix3 turned;
  turned.SetRotationY(-0.2f);
  // The arguments are the hull's orientation before and after. A rotation of -0.2 about y counts
  // as 0.2 turned in the sense of a positive turnSpeedWanted, so 0.5 becomes 0.3.
  boat.ReconcileTurn(kIdentityMatrix3, turned);
  EXPECT_NEAR(boat.turnSpeedWanted, 0.3f, 1e-5f) << "the hull turned 0.2 of it";
  boat.turnSpeedWanted = 0.005f;
  // A subtraction here would give 0.005 - 0.2 = -0.195 and start a turn the other way, so a value
  // this small is left untouched.
  boat.ReconcileTurn(kIdentityMatrix3, turned);
  EXPECT_EQ(boat.turnSpeedWanted, 0.005f) << "too small to follow";
}

TEST_F(ShipDriveTest, AStoppingBoatPredictsItsStopAndTheSoundsFollowTheEngines) {
  ShipWithAI& boat = MakeBoat();
  // Gives the boat a motion to predict from; in kStopMove the answer is stopPosition all the same.
  boat.ShipState().SetSpeed(Vector3(5.0f, 0.0f, 0.0f));
  boat.stopState = ShipWithAI::kStopMove;
  boat.stopPosition = Vector3(10.0f, 0.0f, 20.0f);
  EXPECT_EQ(boat.PredictPosition(), Vector3(10.0f, 0.0f, 20.0f));
  boat.stopState = ShipWithAI::kStopNone;
  EXPECT_NE(boat.PredictPosition(), Vector3(10.0f, 0.0f, 20.0f));

  float value = 0.0f;
  boat.engineOff = true;
  EXPECT_EQ(boat.GetRpmSoundValue(value), 0.0f);
  EXPECT_EQ(value, 1.0f);
  boat.engineOff = false;
  boat.engineSoundFactor = 1.0f;
  // Equal and opposite thrusts tell sizes from sums: the mean of 1 and -1 is 0, yet the sound
  // value and GetThrust both come to 1, so the engines count by size.
  boat.ShipState().thrustL = 1.0f;
  boat.ShipState().thrustR = -1.0f;
  EXPECT_FLOAT_EQ(boat.GetRpmSoundValue(value), 1.0f);
  EXPECT_FLOAT_EQ(value, 1.44f);
  EXPECT_FLOAT_EQ(boat.GetDrivingWheelInstrument(boat.ShipState()), -1.0f);
  EXPECT_FLOAT_EQ(boat.GetThrust(), 1.0f);
  EXPECT_FLOAT_EQ(boat.AIDistance(), 20.0f);
}

TEST_F(ShipDriveTest, ACargoPersonLooksAroundByTheHeadKeysWithinTheCargoView) {
  UseBoats(" class Ferry : TestBoat { transportSoldier = 1;"
           "   class ViewCargo { initAngleY = 0; minAngleY = -90; maxAngleY = 90; initAngleX = 0; minAngleX = -30;"
           "     maxAngleX = 30; initFov = 1; minFov = 1; maxFov = 1; }; };");
  ShipWithAI& ferry = MakeBoat("Ferry");
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(ferry.GetInCargo(*rider, 0, false, true));
  BoatInput input;
  input.analog[ia::kAimHeadRight] = 1.0f;
  input.analog[ia::kAimHeadUp] = 10.0f;
  // Half a second at the capped rate gives a pitch of -0.5, just inside the view's -30 degrees
  // (-0.5236). Without the cap the input of 10 would run into that edge and miss the tolerance.
  for (int i = 0; i < 10; ++i) ferry.LookAroundCargoBy(*rider, input, 0.05f);
  ASSERT_NE(ferry.LookOf(*rider), nullptr);
  EXPECT_NEAR(ferry.LookOf(*rider)->Heading(), -0.5f, 1e-5f);
  EXPECT_NEAR(ferry.LookOf(*rider)->Pitch(), -0.5f, 1e-5f) << "the rate capped at 1 per second of input";
  for (int i = 0; i < 40; ++i) ferry.LookAroundCargoBy(*rider, input, 0.05f);
  EXPECT_NEAR(ferry.LookOf(*rider)->Pitch(), -30.0f * 3.14159265f / 180.0f, 1e-5f) << "within the cargo view";
  ferry.CleanUpCrew();
}

// The units of the crew: each watches the direction given, or nothing;
// the player's unit is named.
class WatchingBrains final : public CrewBrains {
 public:
  // Installing hands back the brains in force before, and the destructor puts them back. Nested
  // instances must therefore end in the reverse order of their start, as locals do.
  WatchingBrains() : previous_(InstallCrewBrains(this)) {}
  ~WatchingBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person& person) override { return &person == player; }
  // A person missing from the map has nothing to watch, which is a different answer from a zero
  // direction.
  std::optional<Vector3> WatchDirection(const Person& person) override {
    const auto found = watched.find(&person);
    if (found == watched.end()) return std::nullopt;
    return found->second;
  }

  const Person* player = nullptr;
  // Keyed by address without ownership, so a person has to outlive its entry.
  std::map<const Person*, Vector3> watched;

 private:
  CrewBrains* previous_;
};

// The four people cover four outcomes: a direction beyond the view is cut to its edge, one within
// it is taken as it is, the player is passed over, and a person without a direction keeps the old
// heading.
TEST_F(ShipDriveTest, TheAICrewsHeadsTurnInTheServersStepToWhereTheirUnitsWatchWithinTheirViews) {
  UseBoats(" class Ferry : TestBoat { transportSoldier = 3;"
           "   class ViewPilot { initAngleY = 0; minAngleY = -45; maxAngleY = 45; initAngleX = 0; minAngleX = -30;"
           "     maxAngleX = 30; initFov = 1; minFov = 1; maxFov = 1; };"
           "   class ViewCargo { initAngleY = 0; minAngleY = -90; maxAngleY = 90; initAngleX = 0; minAngleX = -30;"
           "     maxAngleX = 30; initFov = 1; minFov = 1; maxFov = 1; }; };");
  ShipWithAI& ferry = MakeBoat("Ferry");
  // The hull heads along world +x: a world direction is turned into the
  // hull's frame before it gives a heading.
  Matrix4 placed;
  placed.orientation.SetRotationY(0.5f * 3.14159265f);
  placed.position = Vector3(100.0f, 0.0f, 100.0f);
  ferry.SetTransform(placed);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> lookout = MakePerson();
  const Ref<Person> player = MakePerson();
  const Ref<Person> idle = MakePerson();
  ASSERT_TRUE(ferry.GetInDriver(*driver, false, true));
  ASSERT_TRUE(ferry.GetInCargo(*lookout, 0, false, true));
  ASSERT_TRUE(ferry.GetInCargo(*player, 1, false, true));
  ASSERT_TRUE(ferry.GetInCargo(*idle, 2, false, true));
  WatchingBrains brains;
  brains.player = player.Get();
  // A server steps a boat of an AI driver in its world step.
  const water_test::ServerNetwork server;
  // Built from the hull's orientation, `right` is 90 degrees in the hull's frame and `ahead +
  // right` is 45, whatever the boat's placement. A heading taken from the world vector itself
  // would be off by the hull's own rotation.
  const Vector3 ahead = placed.orientation * Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 right = placed.orientation * Vector3(1.0f, 0.0f, 0.0f);
  const Vector3 behindRight = placed.orientation * Vector3(1.0f, 0.5f, -1.0f);
  brains.watched[driver.Get()] = right;
  brains.watched[lookout.Get()] = ahead + right;
  brains.watched[player.Get()] = right;
  ferry.LookOf(*player)->Face(-0.25f, ferry.Type().viewCargo);
  ferry.LookOf(*idle)->Face(0.3f, ferry.Type().viewCargo);
  // One step of 0.05 s is enough: these heads take their new heading at once, with no turning
  // rate. The driver's 90 degrees end at 45, the edge of ViewPilot.
  ferry.Simulate(0.05f, 0);
  EXPECT_NEAR(ferry.LookOf(*driver)->Heading(), 45.0f * 3.14159265f / 180.0f, 1e-5f) << "within the pilot's view";
  EXPECT_NEAR(ferry.LookOf(*lookout)->Heading(), 0.25f * 3.14159265f, 1e-5f);
  EXPECT_EQ(ferry.LookOf(*lookout)->Pitch(), 0.0f);
  EXPECT_NEAR(ferry.LookOf(*player)->Heading(), -0.25f, 1e-6f) << "a player looks by his own input";
  EXPECT_NEAR(ferry.LookOf(*idle)->Heading(), 0.3f, 1e-6f) << "a unit that watches nothing keeps its head";
  // Behind the seat: the cargo view's edge, not the far side.
  brains.watched[lookout.Get()] = behindRight;
  // Turns the heads without stepping the boat. `behindRight` lies at 135 degrees to the hull, so
  // the lookout ends at 90, the nearer edge.
  ferry.ResetCrewViews();
  EXPECT_NEAR(ferry.LookOf(*lookout)->Heading(), 0.5f * 3.14159265f, 1e-5f);
  // A direction that is straight up or no number gives no heading.
  brains.watched[lookout.Get()] = Vector3(0.0f, 1.0f, 0.0f);
  brains.watched[driver.Get()] = Vector3(std::nanf(""), 0.0f, 1.0f);
  // Both heads must keep the headings they had. A vertical vector has no horizontal part to take
  // an angle from, and a NaN let through would spoil the heading.
  ferry.ResetCrewViews();
  EXPECT_NEAR(ferry.LookOf(*lookout)->Heading(), 0.5f * 3.14159265f, 1e-5f);
  EXPECT_NEAR(ferry.LookOf(*driver)->Heading(), 45.0f * 3.14159265f / 180.0f, 1e-5f);
  ferry.CleanUpCrew();
}

TEST_F(ShipDriveTest, TheDriversSteeringIndicatorFadesAfterTheWheelAndTheEngineShowsItsDamage) {
  ShipWithAI& boat = MakeBoat();
  // Heading along world +x.
  Matrix4 placed;
  placed.orientation.SetRotationY(0.5f * 3.14159265f);
  boat.SetTransform(placed);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(boat.GetInDriver(*driver, false, true));
  const Vector3 ahead = placed.orientation * Vector3(0.0f, 0.0f, 1.0f);
  struct Case {
    const char* what;
    float turnSpeedWanted;
    float secondsSinceWheel;
    float length;
  };
  // The straight rows lie on a line falling 0.05 per second: 1 at once, 1 - 8 * 0.05 = 0.6, and 0
  // at 20 s. With a heading change of 0.3 still wanted, the length at 20 s is 0.5.
  for (const Case& c : {Case{"just steered straight", 0.0f, 0.0f, 1.0f}, Case{"half faded", 0.0f, 8.0f, 0.6f},
                        Case{"long after, straight", 0.0f, 20.0f, 0.0f},
                        Case{"long after, still turning", 0.3f, 20.0f, 0.5f}}) {
    boat.turnSpeedWanted = c.turnSpeedWanted;
    // The wheel's time is moved into the past instead of the clock forward, so nothing else about
    // the boat changes.
    boat.lastWheelInputTime = GlobalGameTime.AddSeconds(-c.secondsSinceWheel);
    const Vector3 indicator = boat.SteeringIndicator(*driver);
    EXPECT_NEAR(indicator.Size(), c.length, 1e-4f) << c.what;
    if (c.turnSpeedWanted == 0.0f && c.length > 0.0f) {
      EXPECT_NEAR(indicator.Dot(ahead), c.length, 1e-4f) << c.what << ": in the world, along the hull";
    }
  }
  EXPECT_EQ(boat.SteeringIndicator(*rider).Size(), 0.0f) << "only the driver steers";
  const int32_t engine = boat.Type().hitEngine;
  // The index is used to set a hit value next, so a type without an engine hit point ends the test
  // here.
  ASSERT_GE(engine, 0);
  boat.SetHitValueRaw(engine, 0.4f);
  EXPECT_FLOAT_EQ(boat.DamageForDisplay(1), 0.4f);
  EXPECT_EQ(boat.DamageForDisplay(2), 0.0f);
  boat.CleanUpCrew();
}

TEST_F(ShipDriveTest, TheArchiveKeepsTheDriveAndTheStopStateByNameAndAReducedOneNeither) {
  ShipWithAI& saved = MakeBoat();
  saved.pilotBrake = true;
  saved.ShipState().thrustL = -0.25f;
  saved.thrustRWanted = 0.5f;
  saved.sink = 2.0f;
  saved.turnSpeedWanted = 0.125f;
  saved.stopPosition = Vector3(1.0f, 2.0f, 3.0f);
  saved.stopState = ShipWithAI::kStopFindPath;
  {
    ParamArchiveSave archive(10);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    const ParamEntryPtr state = root.FindEntry("stopState");
    ASSERT_TRUE(state);
    // The state is stored as text and not as its number, so this text is part of the archive's
    // form.
    EXPECT_STREQ(state->GetValueString().CStr(), "FIND PATH");
    // A second boat, so that nothing set on `saved` can pass for a loaded value.
    ShipWithAI& loaded = MakeBoat();
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
    EXPECT_TRUE(loaded.pilotBrake);
    EXPECT_EQ(loaded.ShipState().thrustL, -0.25f);
    EXPECT_EQ(loaded.thrustRWanted, 0.5f);
    EXPECT_EQ(loaded.sink, 2.0f);
    EXPECT_EQ(loaded.turnSpeedWanted, 0.125f);
    EXPECT_EQ(loaded.stopPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded.stopState, ShipWithAI::kStopFindPath);
  }
  // NONE is not written.
  saved.stopState = ShipWithAI::kStopNone;
  {
    ParamArchiveSave archive(10);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    EXPECT_FALSE(entities_test::SavedRoot(archive).FindEntry("stopState"));
  }
  // A reduced archive holds none of the boat's entries.
  {
    ParamArchiveSave archive(0x10000);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    // These entries hold values that the full archive above wrote. The stop state is NONE by now,
    // so its absence would say nothing about a reduced archive.
    for (const char* absent : {"pilotBrake", "thrustL", "thrustRWanted", "sink", "turnSpeedWanted", "stopPosition"}) {
      EXPECT_FALSE(root.FindEntry(absent)) << absent;
    }
  }
}

}  // namespace
