// The helicopter's pilot layer without a body: what the rotor's wishes
// become without anybody aboard, in a spin and under a bank override, the
// landing of a live pilot whose rotor is to stop, a player's input applied
// once per input frame, where it moves to, the debug text and the
// archive's autopilot entries.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/param_archive.h"
#include "tests/entities/entity_support.h"
#include "game/characters/input_actions.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_autopilot_test {
namespace {

using aircraft_test::HelicopterTest;
using aircraft_test::PlaneInput;
using aircraft_test::TestBrains;

constexpr float kStep = 0.05f;

// The plain TestHeli is enough here, as these tests read the pilot's wishes and not the drawn
// model. Most of them run a single step of Simulate and look at the wanted values it leaves
// behind.
class HelicopterAutopilotTest : public HelicopterTest {
 protected:
  HelicopterAutopilotTest() { UseHelis(); }

  // The default pilot height is set to the height the helicopter is placed at, so there is no
  // climb or descent to make at the start. The archive test relies on this too when it expects 80
  // back. The helicopter has no pilot until a test seats one.
  HelicopterAuto& Hovering(float height) {
    HelicopterAuto& helicopter = MakeHeli();
    PlaceAt(helicopter, height);
    helicopter.SetDefPilotHeight(height);
    helicopter.StartInFlight();
    return helicopter;
  }

  TestBrains brains_;
};

// A single step without a pilot already gives the small offsets. The second step, with land
// contact, must replace all of them with exact zeros and not add to them.
TEST_F(HelicopterAutopilotTest, WithNobodyAboardTheControlsDriftOffCentreAndRestOnTheGround) {
  HelicopterAuto& helicopter = Hovering(100.0f);
  helicopter.Simulate(kStep, 0);
  EXPECT_FLOAT_EQ(helicopter.cyclicAsideWanted, -0.1f);
  EXPECT_FLOAT_EQ(helicopter.cyclicForwardWanted, 0.1f);
  EXPECT_FLOAT_EQ(helicopter.backRotorWanted, -0.1f);
  EXPECT_FLOAT_EQ(helicopter.mainRotorWanted, 0.1f);
  // The contact is set by hand while the helicopter is still high up, so it is the flag and not
  // the height that brings the controls to rest.
  helicopter.SetLandContact(true);
  helicopter.Simulate(kStep, 0);
  EXPECT_EQ(helicopter.cyclicAsideWanted, 0.0f);
  EXPECT_EQ(helicopter.cyclicForwardWanted, 0.0f);
  EXPECT_EQ(helicopter.backRotorWanted, 0.0f);
  EXPECT_EQ(helicopter.mainRotorWanted, 0.0f);
  EXPECT_EQ(helicopter.rotorDiveWanted, 0.0f);
}

// The limit is inclusive: at 9.9 the pilot still flies, at 10 the guard takes over.
TEST_F(HelicopterAutopilotTest, ASpinOfTenRadiansASecondCentresTheControls) {
  for (const auto& [spin, guarded] : {std::pair{9.9f, false}, std::pair{10.0f, true}}) {
    HelicopterAuto& helicopter = Hovering(100.0f);
    SeatPilot(helicopter);
    // A heading to turn to gives the pilot a reason to use the back rotor. Without it a zero there
    // would not tell the guard from a pilot with nothing to do.
    helicopter.pilotHeading = 1.0f;
    helicopter.SetAngularVelocity(Vector3(spin, 0.0f, 0.0f), helicopter.HeliState().Orientation());
    helicopter.Simulate(kStep, 0);
    if (guarded) {
      EXPECT_EQ(helicopter.cyclicForwardWanted, 0.0f);
      EXPECT_EQ(helicopter.cyclicAsideWanted, 0.0f);
      EXPECT_EQ(helicopter.backRotorWanted, 0.0f);
      EXPECT_EQ(helicopter.rotorDiveWanted, 0.0f);
      // The main rotor is held at 0.3 instead of going to zero with the other controls.
      EXPECT_EQ(helicopter.mainRotorWanted, 0.3f);
    } else {
      EXPECT_NE(helicopter.backRotorWanted, 0.0f) << "turning to the heading";
      EXPECT_NE(helicopter.cyclicForwardWanted, 0.0f) << "against the pitch";
    }
  }
}

TEST_F(HelicopterAutopilotTest, ABankOverrideBelowOneIsFlownAndOneIsIgnored) {
  // An override of 1 means that there is none, so the wanted bank is 0 and not 1. A negative value
  // is below one as well and passes through with its sign.
  for (const auto& [override, expected] : {std::pair{0.5f, 0.5f}, std::pair{1.0f, 0.0f}, std::pair{-0.3f, -0.3f}}) {
    HelicopterAuto& helicopter = Hovering(100.0f);
    SeatPilot(helicopter);
    helicopter.bankOverride = override;
    helicopter.Simulate(kStep, 0);
    EXPECT_NEAR(helicopter.bankWanted, expected, 1e-5f) << override;
  }
}

TEST_F(HelicopterAutopilotTest, TheDebugTextNamesTheStateUnlessNearAndThePilotValues) {
  HelicopterAuto& helicopter = Hovering(100.0f);
  helicopter.pilotSpeed = Vector3(0.0f, 0.0f, 10.0f);
  helicopter.mainRotorWanted = 0.5f;
  const std::string name = helicopter.DebugName().CStr();
  struct Case {
    int32_t state;
    const char* text;
  };
  // The speed of 10 m/s is printed in km/h, 10 x 3.6 = 36.0. In the near state the word is left
  // out altogether and the text goes on straight after the name.
  for (const Case& c : {Case{HelicopterAuto::kFar, " FAR pSpd=36.0, MRW=0.50, "},
                        Case{HelicopterAuto::kReached, " REACHED pSpd=36.0, MRW=0.50, "},
                        Case{HelicopterAuto::kNear, " pSpd=36.0, MRW=0.50, "}}) {
    helicopter.state = c.state;
    EXPECT_EQ(helicopter.GetDebugText(), name + c.text);
  }
}

TEST_F(HelicopterAutopilotTest, ItMovesToItsStopPositionOrWhereItWillBeInTwoSeconds) {
  HelicopterAuto& helicopter = Hovering(100.0f);
  helicopter.HeliState().SetSpeed(Vector3(5.0f, 0.0f, 10.0f));
  helicopter.HeliState().SetAcceleration(Vector3(0.0f, 1.0f, 0.0f));
  // Two seconds ahead is speed x 2 plus half the acceleration x 4: 5 x 2 = 10 aside, 1 x 4 / 2 = 2
  // up and 10 x 2 = 20 forward.
  const Vector3 ahead = helicopter.HeliState().Position() + Vector3(10.0f, 2.0f, 20.0f);
  EXPECT_LT((helicopter.GetMoveTarget() - ahead).Size(), 1e-4f);
  // With a stop mode set, the stop position is returned exactly as it stands, and the speed and
  // acceleration given above no longer matter.
  helicopter.stopPosition = Vector3(300.0f, 0.0f, 40.0f);
  helicopter.stopMode = HelicopterAuto::kStopLand;
  EXPECT_EQ(helicopter.GetMoveTarget(), helicopter.stopPosition);
}

// The same small wish for rotor speed, 0.05, is given on either side of the ten metres. At 60 m
// the helicopter comes down with the rotor still wanted; at 6 m the wish drops to exactly zero and
// the gear is asked for.
TEST_F(HelicopterAutopilotTest, ALivePilotWhoseRotorIsToStopLandsAndShutsItDownBelowTenMetres) {
  HelicopterAuto& high = Hovering(60.0f);
  SeatPilot(high);
  high.rotorSpeedWanted = 0.05f;
  high.Simulate(kStep, 0);
  EXPECT_LE(high.mainRotorWanted, 0.0f) << "coming down";
  EXPECT_GT(high.rotorSpeedWanted, 0.0f);
  HelicopterAuto& low = Hovering(6.0f);
  SeatPilot(low);
  low.rotorSpeedWanted = 0.05f;
  low.Simulate(kStep, 0);
  EXPECT_EQ(low.rotorSpeedWanted, 0.0f);
  EXPECT_TRUE(low.pilotGear);
}

TEST_F(HelicopterAutopilotTest, APlayersInputIsAppliedOncePerInputFrame) {
  HelicopterAuto& helicopter = Hovering(100.0f);
  SeatPilot(helicopter);
  PlaneInput input;
  input.analog[input_action::kHeliRudderLeft] = 1.0f;
  input.analog[input_action::kHeliCyclicForward] = 0.2f;
  helicopter.ManualPilot(input, kStep);
  EXPECT_FLOAT_EQ(helicopter.backRotorWanted, 1.0f);
  // The cyclic input is tripled, 0.2 to 0.6, while full rudder gives exactly 1. Steering by hand
  // also leaves the height and speed helpers off.
  EXPECT_FLOAT_EQ(helicopter.cyclicForwardWanted, 0.6f);
  EXPECT_FALSE(helicopter.pilotHeightHelper);
  EXPECT_FALSE(helicopter.pilotSpeedHelper);
  input.analog[input_action::kHeliRudderLeft] = 0.0f;
  input.analog[input_action::kHeliRudderRight] = 1.0f;
  // The rudder is now fully the other way, but no Simulate has run since the last call, so this
  // input is dropped.
  helicopter.ManualPilot(input, kStep);
  EXPECT_FLOAT_EQ(helicopter.backRotorWanted, 1.0f) << "the same input frame";
  // The step of simulation opens the next input frame, and the same input is then taken.
  helicopter.Simulate(kStep, 0);
  helicopter.ManualPilot(input, kStep);
  EXPECT_FLOAT_EQ(helicopter.backRotorWanted, -1.0f);
}

TEST_F(HelicopterAutopilotTest, TheStepOfCollectiveThatMovedLastRulesAndRaisingItStartsTheEngine) {
  HelicopterAuto& helicopter = MakeHeli();
  PlaceAt(helicopter, 0.0f);
  SeatPilot(helicopter);
  ASSERT_TRUE(helicopter.engineOff);
  PlaneInput input;
  // A first pass with all inputs at zero gives the collective a resting value, so that the next
  // one counts as a movement.
  helicopter.ManualPilot(input, kStep);
  helicopter.Simulate(kStep, 0);
  input.analog[input_action::kHeliCollectiveRaise] = 0.5f;
  helicopter.ManualPilot(input, kStep);
  EXPECT_TRUE(helicopter.pilotClimbHelper);
  // This input asks for a climb speed and not a rotor setting: 0.5 gives 5 m/s through the climb
  // helper.
  EXPECT_FLOAT_EQ(helicopter.pilotSpeed.y, 5.0f);
  EXPECT_FALSE(helicopter.engineOff);
  EXPECT_TRUE(helicopter.IsEngineOn());
  // The clock moves on so that the second input is plainly the later one to move, and the step
  // after it opens a new input frame.
  GlobalGameTime = GlobalGameTime.AddSeconds(1.0f);
  helicopter.Simulate(kStep, 0);
  // The first input still stands at 0.5, yet the one that has just moved wins. It switches the
  // climb helper off and sets the main rotor directly, 0.7 for 0.7.
  input.analog[input_action::kHeliCollectiveRaiseCont] = 0.7f;
  helicopter.ManualPilot(input, kStep);
  EXPECT_FALSE(helicopter.pilotClimbHelper);
  EXPECT_FLOAT_EQ(helicopter.mainRotorWanted, 0.7f);
}

TEST_F(HelicopterAutopilotTest, TheArchiveKeepsThePilotValuesSkipsDefaultsAndReadsAMissingStateAsNear) {
  HelicopterAuto& saved = Hovering(80.0f);
  saved.pilotSpeed = Vector3(1.0f, 2.0f, 30.0f);
  saved.state = HelicopterAuto::kReached;
  saved.stopMode = PlaneOrHeli::kStopLand;
  saved.hoveringAutopilot = true;
  saved.HeliState().rotorPosition = 3.0f;
  {
    // The root belongs to the archive, so the archive has to live until the loading is done.
    ParamArchiveSave archive(0x20000);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    const ParamEntryPtr state = root.FindEntry("state");
    ASSERT_TRUE(state);
    EXPECT_STREQ(state->GetValueString().CStr(), "REACHED");
    // A value at its default leaves no entry, and loading must then supply the same default, which
    // the last check of this block confirms.
    EXPECT_FALSE(root.FindEntry("rotorSpeed")) << "at its default of 1";
    HelicopterAuto& loaded = MakeHeli();
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
    EXPECT_EQ(loaded.pilotSpeed, saved.pilotSpeed);
    EXPECT_EQ(loaded.pilotHeight, 80.0f);
    EXPECT_EQ(loaded.defPilotHeight, 80.0f);
    EXPECT_EQ(loaded.state, HelicopterAuto::kReached);
    EXPECT_EQ(loaded.stopMode, PlaneOrHeli::kStopLand);
    EXPECT_TRUE(loaded.hoveringAutopilot);
    EXPECT_FALSE(loaded.pilotGear);
    EXPECT_FLOAT_EQ(loaded.HeliState().rotorPosition, 3.0f);
    EXPECT_EQ(loaded.HeliState().rotorSpeed, 1.0f);
  }
  // NEAR is not written; a new helicopter starts in FAR, a loaded one
  // without the entry in NEAR.
  HelicopterAuto& fresh = MakeHeli();
  // Starting in FAR is what gives the next load its meaning: ending in NEAR shows that a missing
  // entry overwrites the state and does not leave it alone.
  EXPECT_EQ(fresh.state, HelicopterAuto::kFar);
  {
    ParamArchiveSave archive(0x20000);
    saved.state = HelicopterAuto::kNear;
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    EXPECT_FALSE(root.FindEntry("state"));
    ASSERT_EQ(entities_test::LoadBack(root, fresh), LSOK);
    EXPECT_EQ(fresh.state, HelicopterAuto::kNear);
  }
  // The autopilot entries begin with version 0x20000, and 0x1FFFF is the last one before it. The
  // saved pilot speed is still (1, 2, 30), so it is the version and not a default value that keeps
  // it out.
  for (const int32_t version : {0x10000, 0x1FFFF}) {
    ParamArchiveSave archive(version);
    ASSERT_EQ(saved.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    EXPECT_FALSE(root.FindEntry("_pilotSpeed")) << version;
    EXPECT_FALSE(root.FindEntry("cyclicAside")) << version;
    EXPECT_FALSE(root.FindEntry("pilotGear")) << version;
  }
}

}  // namespace
}  // namespace helicopter_autopilot_test
