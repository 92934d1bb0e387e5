// The airplane's state: what a new one holds, StartFlying, the archive's
// entries with their defaults and versions, the two updates' errors, a
// player's manual control (run from his input, not the pilotless
// controls), the light switch offered to a player's pilot.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/strings/enum_name_table.h"
#include "entities/entity_user_actions.h"
#include "game/characters/input_actions.h"
#include "tests/entities/entity_support.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "vehicles/aircraft/airplane_messages.h"

namespace {

using aircraft_test::AirplaneTest;
using aircraft_test::PlaneInput;
using aircraft_test::TestBrains;
namespace ia = input_action;

// Both extra types inherit what they don't set from TestPlane. The brains' players switch makes
// the seated pilot a player's or an AI's, and a test may turn it over half way to compare the two
// on one airplane.
class AirplaneStateTest : public AirplaneTest {
 protected:
  AirplaneStateTest() {
    UsePlanes(" class FastLanding : TestPlane { landingSpeed = 180; };"
              " class Vtol3 : TestPlane { vtol = 3; };");
  }
  TestBrains brains_;
};

TEST_F(AirplaneStateTest, ANewAirplaneRestsWithItsStopModeNoneAndGearDown) {
  AirplaneAuto& plane = MakePlane();
  EXPECT_EQ(plane.stopMode, PlaneOrHeli::kStopNone);
  EXPECT_EQ(plane.stopPosition, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(plane.pilotGear);
  EXPECT_EQ(plane.pilotBrake, 1.0f);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kTaxiIn);
  EXPECT_FALSE(plane.IsMoving());
  EXPECT_STREQ(plane.GetCategoryName(), "Aircraft");
  // Each call makes another airplane. The wanted and the current thrust vector are checked apart,
  // since a type of this level starts with both at 0.8 and so with no difference to close.
  EXPECT_EQ(MakePlane("Vtol3").thrustVectorWanted, 0.8f);
  EXPECT_EQ(MakePlane("Vtol3").PlaneState().thrustVector, 0.8f);
  const EnumName* const names = GetStopModeNames();
  // Both rows are read by their index, so a stop mode put in before them changes what these two
  // lines see.
  EXPECT_STREQ(names[3].name.CStr(), "GetOut");
  EXPECT_EQ(names[4].value, -1);
}

TEST_F(AirplaneStateTest, StartFlyingCruisesAtTheLargerOfTheLandingAndTwoThirdsOfTheTopSpeed) {
  struct Case {
    const char* type;
    float speed;
  };
  // 180 km/h = 50 m/s lands slower than 300 x 0.2777778 x 0.66 = 55 m/s.
  for (const Case c : {Case{"FastLanding", 55.000004f}, Case{"TestPlane", 55.000004f}}) {
    AirplaneAuto& plane = MakePlane(c.type);
    plane.StartFlying(Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(plane.pilotSpeed, c.speed, 1e-4f) << c.type;
    EXPECT_EQ(plane.PlaneState().gearsUp, 1.0f);
    EXPECT_EQ(plane.planeState, AirplaneAuto::kFlying);
    EXPECT_FALSE(plane.pilotGear);
    EXPECT_FALSE(plane.engineOff);
    EXPECT_TRUE(plane.IsMoving());
    // The direction given is +x, so the whole cruise speed shows in that one component.
    EXPECT_NEAR(plane.PlaneState().Speed().x, c.speed, 1e-4f);
    EXPECT_EQ(plane.pilotHeight, 100.0f);
  }
}

TEST_F(AirplaneStateTest, TheArchiveSkipsDefaultsReadsMissingEntriesAsThemAndHoldsOnlyTheVehicleInOldVersions) {
  AirplaneAuto& plane = MakePlane();
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  // An entry equal to its default is not written, so the values set here differ from the defaults;
  // a field left alone, as the thrust vector is, leaves no entry.
  plane.pilotFlaps = 2;
  plane.vtolMode = false;
  plane.stopMode = PlaneOrHeli::kStopGetOut;
  plane.stopPosition = Vector3(1.0f, 2.0f, 3.0f);
  plane.PlaneState().rpm = 0.5f;
  {
    ParamArchiveSave archive(0x20000);
    ASSERT_EQ(plane.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    EXPECT_TRUE(root.FindEntry("vtolMode"));
    EXPECT_TRUE(root.FindEntry("pilotFlaps"));
    EXPECT_FALSE(root.FindEntry("thrustVector"));
    const ParamEntryPtr mode = root.FindEntry("stopMode");
    ASSERT_TRUE(mode);
    // The mode is stored by its name and not its number, so renaming a stop mode changes what a
    // saved game holds.
    EXPECT_STREQ(mode->GetValueString().CStr(), "GetOut");
    // Loading goes into a new airplane, so a match below can only come from the archive.
    AirplaneAuto& loaded = MakePlane();
    ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
    EXPECT_EQ(loaded.pilotFlaps, 2);
    EXPECT_FALSE(loaded.vtolMode);
    EXPECT_EQ(loaded.stopMode, PlaneOrHeli::kStopGetOut);
    EXPECT_EQ(loaded.stopPosition, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(loaded.PlaneState().rpm, 0.5f);
    EXPECT_EQ(loaded.planeState, AirplaneAuto::kFlying);
  }
  // Without the entries: rpm 1, gear down wanted, VTOL mode on, state 1.
  {
    ParamArchiveSave archive(0x20000);
    AirplaneAuto& bare = MakePlane();
    // The qualified call passes by the airplane's own override and writes the vehicle's part
    // alone, which gives a current version archive without one airplane entry.
    ASSERT_EQ(bare.Transport::Serialize(archive), LSOK);
    AirplaneAuto& defaults = MakePlane();
    // These two are moved off the expected values first; otherwise a load that left missing
    // entries untouched would pass as well.
    defaults.pilotGear = false;
    defaults.PlaneState().rpm = 0.0f;
    ASSERT_EQ(entities_test::LoadBack(entities_test::SavedRoot(archive), defaults), LSOK);
    EXPECT_EQ(defaults.PlaneState().rpm, 1.0f);
    EXPECT_TRUE(defaults.pilotGear);
    EXPECT_TRUE(defaults.vtolMode);
    // The default on loading is not what a new airplane holds: a new one is in kTaxiIn, while a
    // missing entry reads as kTakeOff.
    EXPECT_EQ(defaults.planeState, AirplaneAuto::kTakeOff);
    EXPECT_EQ(defaults.stopMode, PlaneOrHeli::kStopNone);
    EXPECT_EQ(defaults.defPilotHeight, 50.0f);
    EXPECT_EQ(defaults.pilotHeight, 2.5f);
  }
  // 0x1FFFF is the last version before 0x20000, where the airplane's entries begin. The airplane
  // still has flaps 2 and flies, so an entry absent here is left out for the version and not for
  // being a default.
  for (const int32_t version : {0x10000, 0x1FFFF}) {
    ParamArchiveSave archive(version);
    ASSERT_EQ(plane.Serialize(archive), LSOK);
    ParamClass& root = entities_test::SavedRoot(archive);
    EXPECT_FALSE(root.FindEntry("pilotFlaps")) << version;
    EXPECT_FALSE(root.FindEntry("planeState")) << version;
  }
}

TEST_F(AirplaneStateTest, ASavedValueOutOfItsRangeIsCutToIt) {
  ParamArchiveSave archive(0x20000);
  AirplaneAuto& bare = MakePlane();
  ASSERT_EQ(bare.Transport::Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // The archive holds only the vehicle's part, so these entries are the only ones of their names.
  // A number beyond its range goes to the nearer end: 7 becomes 1, -3 becomes -1 and flaps of 9
  // become 2.
  root.AddFloat("thrustWanted", 7.0f);
  root.AddFloat("elevator", -3.0f);
  root.AddInt("pilotFlaps", 9);
  root.AddInt("planeState", 40);
  root.AddFloat("rpm", std::nanf(""));
  AirplaneAuto& plane = MakePlane();
  ASSERT_EQ(entities_test::LoadBack(root, plane), LSOK);
  EXPECT_EQ(plane.thrustWanted, 1.0f);
  EXPECT_EQ(plane.PlaneState().elevator, -1.0f);
  EXPECT_EQ(plane.pilotFlaps, 2);
  // State 40 and the rpm that is no number have no sensible nearest value, so they read like
  // missing entries: kTakeOff and 1.
  EXPECT_EQ(plane.planeState, AirplaneAuto::kTakeOff);
  EXPECT_EQ(plane.PlaneState().rpm, 1.0f);
}

TEST_F(AirplaneStateTest, TheUpdatesErrorsWeighTheirItems) {
  AirplaneAuto& plane = MakePlane();
  NetworkMessageUpdateAirplane sent;
  // Gear and VTOL mode are copied into the message so that they agree and add nothing to the
  // differences measured below.
  sent.pilotGear = plane.pilotGear;
  sent.vtolMode = plane.vtolMode;
  // The vehicle's own error is taken off each result, which leaves what the airplane's items add.
  const float base = plane.Transport::CalculateKindError(sent, NMCUpdateGeneric);
  EXPECT_NEAR(plane.CalculateKindError(sent, NMCUpdateGeneric), base, 1e-3f);
  plane.stopPosition = Vector3(10.0f, 0.0f, 0.0f);
  // A stop position 10 m off weighs 1. Flaps and state then add 300 together, which makes the 301
  // below.
  EXPECT_NEAR(plane.CalculateKindError(sent, NMCUpdateGeneric) - base, 1.0f, 1e-3f);
  plane.pilotFlaps = 2;
  plane.planeState = AirplaneAuto::kFlying;
  EXPECT_NEAR(plane.CalculateKindError(sent, NMCUpdateGeneric) - base, 301.0f, 1e-3f);

  NetworkMessageUpdatePositionAirplane position;
  const float positionBase = plane.Transport::CalculateKindError(position, NMCUpdatePosition);
  plane.thrustWanted = 0.5f;
  plane.elevatorWanted = -0.25f;
  position.pilotBrake = plane.pilotBrake;
  // 7.5 is what a weight of 10 gives on 0.5 of thrust and 0.25 of elevator, so the negative
  // elevator counts by its size and does not take away from the thrust.
  EXPECT_NEAR(plane.CalculateKindError(position, NMCUpdatePosition) - positionBase, 7.5f, 1e-3f);

  NetworkMessageUpdatePositionAirplane later;
  later.pilotBrake = position.pilotBrake;
  // The two messages hold the same values here, which makes this error the base from which the 20
  // for a speed of 2 is measured.
  EXPECT_EQ(later.CalculateError(position), position.CalculateError(position));
  later.pilotSpeed = 2.0f;
  EXPECT_NEAR(later.CalculateError(position) - position.CalculateError(position), 20.0f, 1e-3f);
}

TEST_F(AirplaneStateTest, APlayersInputFliesHisAirplaneWithinTheManualLimits) {
  AirplaneAuto& plane = MakePlane();
  SeatPilot(plane);
  brains_.players = true;
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  PlaneInput input;
  input.analog[ia::kHeliRudderRight] = 0.4f;
  input.analog[ia::kHeliRight] = 1.0f;
  input.analog[ia::kHeliBack] = 0.5f;
  input.analog[ia::kHeliUp] = 1.0f;
  // The height starts above the manual limit, so one step of input has to bring it down to
  // kMaxManualHeight.
  plane.pilotHeight = 900.0f;
  plane.ManualControl(input, 0.05f);
  EXPECT_FLOAT_EQ(plane.rudderWanted, 0.4f);
  EXPECT_FLOAT_EQ(plane.aileronWanted, 1.0f);
  // Half a pull back gives -2.25, so the elevator's wish may pass -1, unlike the saved elevator
  // that is cut to it.
  EXPECT_FLOAT_EQ(plane.elevatorWanted, -2.25f);
  EXPECT_FALSE(plane.autoSteer);
  // The player steers himself, but the thrust still follows the wanted speed, which his up and
  // down inputs move.
  EXPECT_TRUE(plane.autoThrust);
  EXPECT_EQ(plane.pilotHeight, AirplaneAuto::kMaxManualHeight);
  // 400 steps of 0.05 s are 20 s, enough to reach the cap: 300 km/h is 83.3 m/s, and 1.5 times
  // that is 125 m/s.
  for (int i = 0; i < 400; ++i) plane.ManualControl(input, 0.05f);
  EXPECT_NEAR(plane.pilotSpeed, plane.Type().MaxSpeedMs() * 1.5f, 1e-3f);
  input.analog[ia::kHeliUp] = 0.0f;
  input.analog[ia::kHeliDown] = 1.0f;
  // Ten seconds of full down input bring the wanted speed from 125 past zero to its floor of -10,
  // where it stays.
  for (int i = 0; i < 10; ++i) plane.ManualControl(input, 1.0f);
  EXPECT_EQ(plane.pilotSpeed, -10.0f);
  // Values that are no number count as none.
  PlaneInput broken;
  broken.analog[ia::kHeliRight] = std::nanf("");
  plane.ManualControl(broken, 0.05f);
  // The aileron was at 1 from the steps before, so 0 shows that the bad value was replaced and the
  // old wish not merely kept.
  EXPECT_EQ(plane.aileronWanted, 0.0f);
}

TEST_F(AirplaneStateTest, OnTheServerAPlayersAirplaneIsFlownByHisInputStepsNotByThePilotlessControls) {
  aircraft_test::ServerNetwork server;
  AirplaneAuto& plane = MakePlane();
  SeatPilot(plane);
  brains_.players = true;
  PlaceAt(plane, 300.0f);
  plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
  const Vector3 before = plane.PlaneState().Position();
  // A frame's step leaves a player's airplane to his input steps.
  plane.Simulate(1.0f / 15.0f, 0);
  EXPECT_EQ(plane.PlaneState().Position(), before);
  PlaneInput input;
  input.analog[ia::kHeliLeft] = 1.0f;
  plane.ManualControl(input, 1.0f / 15.0f);
  // The frame's step above passed 0 and left the airplane where it was; this one passes 5, follows
  // the player's input and moves it.
  plane.Simulate(1.0f / 15.0f, 5);
  EXPECT_NE(plane.PlaneState().Position(), before);
  EXPECT_FLOAT_EQ(plane.aileronWanted, -1.0f);
  EXPECT_NE(plane.thrustWanted, 0.3f);
  // An AI pilot's airplane flies every frame.
  brains_.players = false;
  // The position is read again because the input step has already moved the airplane; compared
  // with the first one, the check below would pass without any flight.
  const Vector3 flown = plane.PlaneState().Position();
  plane.Simulate(1.0f / 15.0f, 0);
  EXPECT_NE(plane.PlaneState().Position(), flown);
}

TEST_F(AirplaneStateTest, ThePropellersWashBlowsBehindItWithinFortyMetres) {
  AirplaneAuto& plane = MakePlane();
  PlaceAt(plane, 300.0f);
  plane.PlaneState().rpm = 1.0f;
  plane.thrust = 0.5f;
  const Vector3 at(0.0f, 300.0f, 0.0f);
  struct Case {
    const char* where;
    Vector3 offset;
    Vector3 wind;
  };
  for (const Case& c : {Case{"10 m behind", Vector3(0.0f, 0.0f, -10.0f), Vector3(0.0f, 0.0f, -15.0f)},
                        Case{"10 m ahead", Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f)},
                        Case{"50 m behind", Vector3(0.0f, 0.0f, -50.0f), Vector3(0.0f, 0.0f, 0.0f)}}) {
    // The flow is added to the wind passed in, so each case starts from still air.
    Vector3 wind(0.0f, 0.0f, 0.0f);
    plane.AddAirFlow(at + c.offset, wind);
    // The size of the vector difference is compared, so a wash of the right strength in a wrong
    // direction fails too. The airplane faces +z, and the wash behind it blows towards -z.
    EXPECT_NEAR((wind - c.wind).Size(), 0.0f, 1e-3f) << c.where;
  }
  EXPECT_TRUE(plane.AffectsWindAt(at + Vector3(0.0f, 0.0f, -30.0f), 1.0f));
  // The same point 30 m behind is asked again, so only the stopped propeller can change the
  // answer.
  plane.PlaneState().rpm = 0.0f;
  EXPECT_FALSE(plane.AffectsWindAt(at + Vector3(0.0f, 0.0f, -30.0f), 1.0f));
}

TEST_F(AirplaneStateTest, APlayersPilotIsOfferedTheLightSwitchWhenTheAirplaneHasLights) {
  AirplaneAuto& plane = MakePlane();
  Person& pilot = SeatPilot(plane);
  const auto offers = [&]() {
    std::vector<int32_t> offered;
    plane.GetActions(
        [&](const UIAction& entry) {
          const int32_t type = entry.action->Type();
          // Only the two light actions are kept, so other offers to the pilot cannot upset the
          // comparisons. Comparing whole lists also shows that on and off are not offered
          // together.
          if (type == action_type::kLightOn || type == action_type::kLightOff) offered.push_back(type);
        },
        &pilot);
    return offered;
  };
  brains_.players = true;
  EXPECT_TRUE(offers().empty()) << "no lights";
  EntityLightConfig lights;
  lights.pointLights.emplace_back();
  plane.LightGroups().Create(plane, lights);
  EXPECT_EQ(offers(), std::vector<int32_t>{action_type::kLightOn});
  plane.SetPilotLight(true);
  EXPECT_EQ(offers(), std::vector<int32_t>{action_type::kLightOff});
  brains_.players = false;
  EXPECT_TRUE(offers().empty()) << "an AI pilot";
}

TEST_F(AirplaneStateTest, TheDebugTextNamesTheWantedHeightAndDive) {
  AirplaneAuto& plane = MakePlane();
  plane.pilotHeight = 120.25f;
  plane.pilotDive = 0.5f;
  // 120.25 is exact in binary and lies half way between two tenths; the expected 120.2 is the
  // rounding to the even digit.
  EXPECT_EQ(plane.GetDebugText(), std::string(plane.DebugName().CStr()) + " h=120.2, d=0.50");
}

}  // namespace
