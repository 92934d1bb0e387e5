// The pilot's actions of the airplane and the helicopter on the server:
// offered to the pilot while his own player controls the aircraft (never
// to an AI pilot), the gear by its position, flaps that stop at their
// second notch, the thrust vector's sixths in VTOL mode, and the hovering
// autopilot switched on and off.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "objects/object_damage.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"
#include "vehicles/transport/vehicle_actions.h"

namespace aircraft_actions_test {
namespace {

using aircraft_test::TestBrains;

// Gathers the type of each action the vehicle reports through its callback, in the order reported;
// an empty list means the person was offered nothing.
std::vector<int32_t> OfferedTo(EntityAI& vehicle, Person& person) {
  std::vector<int32_t> types;
  vehicle.GetActions([&types](const UIAction& entry) { types.push_back(entry.action->Type()); }, &person);
  return types;
}

bool Has(const std::vector<int32_t>& types, int32_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Hands the action straight to the vehicle without looking at what it offers, so a test can repeat
// an action beyond the point where it would still be listed.
void Perform(EntityAI& vehicle, Person& person, int32_t type) { vehicle.PerformAction(ActionBasic(type, &vehicle), &person); }

// The brains start out answering that players are in control; a test clears brains_.players to
// turn the same seated pilot into an AI one.
class AirplaneActionsTest : public aircraft_test::AirplaneTest {
 protected:
  AirplaneActionsTest() {
    UsePlanes(" class HoverPlane : TestPlane { vtol = 1; };"
              " class CabinPlane : TestPlane { cabinOpening = 1; lightOnGear = 1; };");
    brains_.players = true;
  }
  // Gives a plane in flight at a height of 200 with its land contact cleared. The contact matters
  // to the tests: with it set, raising the gear is not offered.
  AirplaneAuto& Flying(const char* name = "TestPlane") {
    AirplaneAuto& plane = MakePlane(name);
    plane.StartFlying(Vector3(0.0f, 0.0f, 1.0f));
    PlaceAt(plane, 200.0f);
    plane.SetLandContact(false);
    return plane;
  }
  TestBrains brains_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(AirplaneActionsTest, APlayersPilotIsOfferedTheGearByItsPositionAndTheFlapsAndAnAIPilotNone) {
  using namespace vehicle_action;
  AirplaneAuto& plane = Flying();
  Person& pilot = SeatPilot(plane);
  // gearsUp is a position from 0, down, to 1, up. The offer is the opposite move: at 1 the pilot
  // may lower the gear, at 0 he may raise it.
  plane.PlaneState().gearsUp = 1.0f;
  std::vector<int32_t> offered = OfferedTo(plane, pilot);
  EXPECT_TRUE(Has(offered, kLandGear)) << "the gear is up";
  EXPECT_FALSE(Has(offered, kLandGearUp));
  EXPECT_TRUE(Has(offered, kFlapsDown));
  EXPECT_FALSE(Has(offered, kFlapsUp)) << "the flaps are up";
  EXPECT_FALSE(Has(offered, kAutoHover)) << "no VTOL";
  plane.PlaneState().gearsUp = 0.0f;
  // Flaps at 1 are fully down, so only raising them is left to offer.
  plane.PlaneState().flaps = 1.0f;
  offered = OfferedTo(plane, pilot);
  EXPECT_TRUE(Has(offered, kLandGearUp));
  EXPECT_TRUE(Has(offered, kFlapsUp));
  EXPECT_FALSE(Has(offered, kFlapsDown));
  // A damaged gear is offered nothing; on the ground neither.
  plane.gearDamage = true;
  EXPECT_FALSE(Has(OfferedTo(plane, pilot), kLandGearUp));
  plane.gearDamage = false;
  plane.SetLandContact(true);
  EXPECT_FALSE(Has(OfferedTo(plane, pilot), kLandGearUp));
  plane.SetLandContact(false);
  // The flaps are still at 1, where a player was just offered to raise them, so the missing offer
  // can only come from the change of control.
  brains_.players = false;
  offered = OfferedTo(plane, pilot);
  EXPECT_FALSE(Has(offered, kFlapsUp)) << "an AI pilot flies by his autopilot";
}

TEST_F(AirplaneActionsTest, TheGearAndTheFlapsFollowTheActionsAndTheFlapsStopAtTheirSecondNotch) {
  using namespace vehicle_action;
  AirplaneAuto& plane = Flying();
  Person& pilot = SeatPilot(plane);
  // pilotGear is the wanted position, true for down. It changes with the action itself, with no
  // simulation step in between.
  Perform(plane, pilot, kLandGearUp);
  EXPECT_FALSE(plane.pilotGear);
  Perform(plane, pilot, kLandGear);
  EXPECT_TRUE(plane.pilotGear);
  plane.pilotFlaps = 0;
  // Three presses meet two notches: 0 goes to 1, 2 and stays at 2. Back up, 2 goes to 1, 0 and
  // stays at 0, so neither end is overrun.
  for (int i = 0; i < 3; ++i) Perform(plane, pilot, kFlapsDown);
  EXPECT_EQ(plane.pilotFlaps, 2);
  for (int i = 0; i < 3; ++i) Perform(plane, pilot, kFlapsUp);
  EXPECT_EQ(plane.pilotFlaps, 0);
}

TEST_F(AirplaneActionsTest, HoveringTheFlapsActionsMoveTheThrustVectorBySixths) {
  using namespace vehicle_action;
  AirplaneAuto& plane = Flying("HoverPlane");
  Person& pilot = SeatPilot(plane);
  EXPECT_TRUE(Has(OfferedTo(plane, pilot), kAutoHover));
  // Starting from 0 shows that switching the hover on already moves the wanted vector, to the
  // first sixth.
  plane.thrustVectorWanted = 0.0f;
  Perform(plane, pilot, kAutoHover);
  EXPECT_TRUE(plane.vtolMode);
  EXPECT_NEAR(plane.thrustVectorWanted, 1.0f / 6.0f, 1e-6f);
  EXPECT_TRUE(Has(OfferedTo(plane, pilot), kAutoHoverCancel));
  plane.autoThrust = false;
  // The step counts from the vector's present position, not from the wanted one. Present 0.5 is
  // 3/6, so one step down asks for 4/6, although the wanted value was still 1/6.
  plane.PlaneState().thrustVector = 0.5f;
  Perform(plane, pilot, kFlapsDown);
  EXPECT_NEAR(plane.thrustVectorWanted, 4.0f / 6.0f, 1e-6f);
  // From 6/6 a further step would ask for 7/6; the wanted vector is held at 1.
  plane.PlaneState().thrustVector = 1.0f;
  Perform(plane, pilot, kFlapsDown);
  EXPECT_EQ(plane.thrustVectorWanted, 1.0f) << "at most straight up";
  // The wanted vector is 1 from the step before, yet the result is 3/6 - 1/6 = 2/6, again reckoned
  // from the present position.
  plane.PlaneState().thrustVector = 0.5f;
  Perform(plane, pilot, kFlapsUp);
  EXPECT_NEAR(plane.thrustVectorWanted, 2.0f / 6.0f, 1e-6f);
  Perform(plane, pilot, kAutoHoverCancel);
  EXPECT_FALSE(plane.vtolMode);
}

TEST_F(AirplaneActionsTest, AClosedCabinRefusesThePilotInOrOutAndOpensTheFirstTryIsAnsweredOnceItIsOpen) {
  AirplaneAuto& plane = MakePlane("CabinPlane");
  const Ref<Person> pilot = MakePerson();
  // Half open still counts as closed. The refused attempt leaves the wish to open behind, and as
  // no simulation runs here the test moves the cabin itself.
  plane.PlaneState().cabinPos = 0.5f;
  EXPECT_FALSE(plane.GetInDriver(*pilot));
  EXPECT_TRUE(plane.cabinOpenWanted);
  EXPECT_EQ(plane.Driver(), nullptr);
  plane.PlaneState().cabinPos = 1.0f;
  EXPECT_TRUE(plane.GetInDriver(*pilot));
  EXPECT_EQ(plane.Driver(), pilot.Get());
  EXPECT_FALSE(plane.cabinOpenWanted) << "seated, the cabin may close";
  // Getting out, the closed cabin refuses him once more and opens.
  plane.PlaneState().cabinPos = 0.0f;
  EXPECT_FALSE(plane.LetsOut(*pilot));
  EXPECT_TRUE(plane.cabinOpenWanted);
  plane.PlaneState().cabinPos = 1.0f;
  EXPECT_TRUE(plane.LetsOut(*pilot));
  plane.CleanUpCrew();
  // Without an opening cabin the seat is taken at once.
  AirplaneAuto& open = MakePlane();
  open.PlaneState().cabinPos = 0.0f;
  // The temporary reference ends with this statement, so the next line relies on the seated driver
  // outliving it.
  EXPECT_TRUE(open.GetInDriver(*MakePerson()));
  EXPECT_TRUE(open.LetsOut(*open.Driver()));
}

TEST_F(AirplaneActionsTest, APilotSeatedOnTheGroundStartsFromTaxiingAndOneSeatedInFlightLeavesTheAutopilotFlying) {
  AirplaneAuto& parked = MakePlane();
  // The state starts at another value than the expected one, so kTaxiIn afterwards proves that
  // seating the pilot set it.
  parked.planeState = AirplaneAuto::kTaxiOff;
  parked.SetLandContact(true);
  ASSERT_TRUE(parked.GetInDriver(*MakePerson(), false, true));
  EXPECT_EQ(parked.planeState, AirplaneAuto::kTaxiIn);
  AirplaneAuto& flying = Flying();
  ASSERT_TRUE(flying.GetInDriver(*MakePerson(), false, true));
  EXPECT_EQ(flying.planeState, AirplaneAuto::kFlying);
}

TEST_F(AirplaneActionsTest, ARepairOrDamageBelowAQuarterMendsTheGearAndTheGearsLightIsDarkWithTheGearUp) {
  AirplaneAuto& plane = MakePlane("CabinPlane");
  plane.gearDamage = true;
  // Setting the total damage to 0.5 is above the quarter and leaves the gear broken; setting it to
  // 0 is a full repair and mends it.
  plane.SetDamage(0.5f, true);
  EXPECT_TRUE(plane.gearDamage);
  plane.SetDamage(0.0f, true);
  EXPECT_FALSE(plane.gearDamage);
  // Damage that leaves it below a quarter mends the gear as well; more
  // leaves it broken.
  DoDamageResult hit;
  // The hits add up from the 0 set above: 0.1 stays below 0.25 and mends the gear, then 0.2 more
  // makes 0.3 and leaves it broken. It is the resulting total that decides, not the size of the
  // hit.
  hit.damage = 0.1f;
  plane.gearDamage = true;
  plane.ApplyDamage(hit, nullptr, RString(), false);
  EXPECT_FALSE(plane.gearDamage);
  hit.damage = 0.2f;
  plane.gearDamage = true;
  plane.ApplyDamage(hit, nullptr, RString(), false);
  EXPECT_TRUE(plane.gearDamage);
  // CabinPlane carries its light on the gear. The switch stays on while the raised gear keeps the
  // light dark, so it shines again once the gear is down without being switched anew.
  plane.SetLightOn(true);
  plane.PlaneState().gearsUp = 1.0f;
  EXPECT_FALSE(plane.IsLightOn());
  plane.PlaneState().gearsUp = 0.0f;
  EXPECT_TRUE(plane.IsLightOn());
  // Without the light on the gear, the gear's place does not matter.
  AirplaneAuto& plain = MakePlane();
  plain.SetLightOn(true);
  plain.PlaneState().gearsUp = 1.0f;
  EXPECT_TRUE(plain.IsLightOn());
}

// Works like the airplane's fixture: the pilot counts as a player's until a test clears
// brains_.players.
class HelicopterActionsTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterActionsTest() {
    UseHelis();
    brains_.players = true;
  }
  TestBrains brains_;
  aircraft_test::ServerNetwork network_;
};

TEST_F(HelicopterActionsTest, APlayersPilotSwitchesTheHoveringAutopilotAndAnAIPilotIsNotOfferedIt) {
  using namespace vehicle_action;
  HelicopterAuto& helicopter = MakeHeli();
  PlaceAt(helicopter, 50.0f);
  Person& pilot = SeatPilot(helicopter);
  EXPECT_TRUE(Has(OfferedTo(helicopter, pilot), kAutoHover));
  Perform(helicopter, pilot, kAutoHover);
  EXPECT_TRUE(helicopter.hoveringAutopilot);
  // The two hover actions exclude each other: while the autopilot is on, only cancelling it is
  // offered.
  std::vector<int32_t> offered = OfferedTo(helicopter, pilot);
  EXPECT_TRUE(Has(offered, kAutoHoverCancel));
  EXPECT_FALSE(Has(offered, kAutoHover));
  Perform(helicopter, pilot, kAutoHoverCancel);
  EXPECT_FALSE(helicopter.hoveringAutopilot);
  brains_.players = false;
  offered = OfferedTo(helicopter, pilot);
  EXPECT_FALSE(Has(offered, kAutoHover) || Has(offered, kAutoHoverCancel));
}

}  // namespace
}  // namespace aircraft_actions_test

namespace aircraft_actions_test {
namespace {

// AvionicsHeli adds an avionics hit point to those it inherits, so that damage to the instruments
// can be set apart from damage to the hull.
class HelicopterReadOutsTest : public aircraft_test::HelicopterTest {
 protected:
  HelicopterReadOutsTest() {
    UseHelis(" class AvionicsHeli : TestHeli { class HitPoints : HitPoints {"
             "   class HitAvionics { name = \"hull\"; armor = 1; material = -1; passThrough = 0; }; }; };");
  }
};

TEST_F(HelicopterReadOutsTest, AHoledHullLeaksTheFuelAndUnderThirtySecondsOfItTheHelicopterCannotFly) {
  HelicopterAuto& helicopter = MakeHeli();
  // 100 of fuel lasting 1000 s means a use of 0.1 per second while the hull is whole.
  helicopter.HeliState().fuel = 100.0f;
  EXPECT_NEAR(helicopter.GetFlightTimeLeft(), 1000.0f, 1e-2f);
  EXPECT_TRUE(helicopter.CanFly());
  const int32_t hull = helicopter.Type().hitHull;
  // The index is negative when the type has no such hit point, so the test stops here before using
  // it.
  ASSERT_GE(hull, 0);
  helicopter.SetHitValueRaw(hull, 0.5f);
  EXPECT_NEAR(helicopter.GetFuelLeak(), 13.020834f, 1e-4f);
  // The tank is one unit short of 30 s of use and leak together: 3 + 390.625 - 1 = 392.625, which
  // at 13.1208 per second lasts about 29.9 s. With 1000 it lasts about 76 s and the helicopter
  // flies again.
  helicopter.HeliState().fuel = 0.1f * 30.0f + 13.020834f * 30.0f - 1.0f;
  EXPECT_FALSE(helicopter.CanFly()) << "under 30 s of flight left";
  helicopter.HeliState().fuel = 1000.0f;
  EXPECT_TRUE(helicopter.CanFly());
  // Upside down it flies on in the air, not on the ground.
  Matrix4 flipped = kIdentityMatrix4;
  // Half a turn about the forward axis points the helicopter's up vector at the ground. The
  // contacts are cleared after the move, so that only the attitude differs from normal flight.
  flipped.orientation.SetRotationZ(3.14159f);
  flipped.position = Vector3(0.0f, 100.0f, 0.0f);
  helicopter.Move(flipped);
  helicopter.SetLandContact(false);
  helicopter.SetObjectContact(false);
  EXPECT_TRUE(helicopter.CanFly());
  helicopter.SetLandContact(true);
  EXPECT_FALSE(helicopter.CanFly());
}

TEST_F(HelicopterReadOutsTest, TheInstrumentsReadNothingWithTheEngineOffOrWithWreckedAvionics) {
  HelicopterAuto& helicopter = MakeHeli("AvionicsHeli");
  helicopter.engineOff = true;
  EXPECT_FALSE(helicopter.GetInstrumentBits().has_value());
  helicopter.engineOff = false;
  helicopter.pilotGear = true;
  // The whole value is compared, so the gear wanted down must add the ILS bit to the on bit and no
  // other bit may be set.
  EXPECT_EQ(helicopter.GetInstrumentBits().value_or(0u), Helicopter::kInstrumentOn | Helicopter::kInstrumentIls);
  const int32_t avionics = helicopter.Type().hitAvionics;
  ASSERT_GE(avionics, 0);
  helicopter.SetHitValueRaw(avionics, 1.0f);
  EXPECT_FALSE(helicopter.GetInstrumentBits().has_value()) << "avionics damage 1 blanks every read";
}

}  // namespace
}  // namespace aircraft_actions_test
