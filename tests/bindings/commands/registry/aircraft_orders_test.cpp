// Scripts order an airplane flown by an AI unit to a height, to land at an
// airport (only in flight, never a player's) and to its home airport.

#include "bindings/commands/handlers/aircraft_orders.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/vehicles/aircraft/airplane_fixtures.h"

namespace vorn::test {
namespace aircraft_orders_test {
namespace {

// Each test seats a pilot in an airplane, binds the airplane to the script variable "plane", runs
// the orders as script text and then reads the airplane's own fields. The airplanes come from the
// vehicle fixture, so the script state is borrowed from the command fixture through this struct.
// That state is shared by the tests, which is why the fixture empties it again when it goes.
struct Interpreter : GameCommandsTest {
  using GameCommandsTest::State;
};

class AircraftOrdersTest : public aircraft_test::AirplaneTest {
 protected:
  AircraftOrdersTest() { UsePlanes(); }
  ~AircraftOrdersTest() override {
    Interpreter::State().SetError(EvalOK, SourceDocPos());
    Interpreter::State().VarSet("plane", GameValue(), false, false, &DefaultNamespace());
  }
  static std::string Text(const std::string& text) {
    GameState& state = Interpreter::State();
    state.SetError(EvalOK);
    const GameValue result = state.EvaluateMultiple(text.c_str(), nullptr, &DefaultNamespace(), "test", "test.sqf");
    // A failed script comes back as "error" and its code, so a comparison with the expected text
    // also shows which error occurred.
    if (state.GetLastErrorCode() != EvalOK) return "error " + std::to_string(state.GetLastErrorCode());
    return result.GetText().CStr();
  }
  AirplaneAuto& FlyingPlane() {
    AirplaneAuto& plane = MakePlane();
    SeatPilot(plane);
    PlaceAt(plane, 200.0f);
    plane.StartFlying();
    // Binding again replaces the airplane that "plane" named before; the second test relies on
    // this to move from the parked one to the flying one.
    Interpreter::State().VarSet("plane", GameValueFromWorldObject(&plane), false, false, &DefaultNamespace());
    return plane;
  }

  WorldScriptObjects objects_;
  aircraft_test::TestBrains brains_;
};

TEST_F(AircraftOrdersTest, AnAIFlownAirplaneTakesItsHeightLandingAndHomeAirport) {
  AirplaneAuto& plane = FlyingPlane();
  ASSERT_EQ(plane.planeState, AirplaneAuto::kFlying);
  // Airport numbers go to the nearest whole one: 0.4 gives 0 and 1.6 gives 2, where cutting off
  // would give 1. The closing query supplies the "false" that is compared.
  EXPECT_EQ(Text("plane flyInHeight 320; plane assignToAirport 0.4; plane landAt 1.6; isAutoHoverOn plane"), "false");
  EXPECT_FLOAT_EQ(plane.defPilotHeight, 320.0f);
  EXPECT_EQ(plane.homeAirport, 0);
  EXPECT_EQ(plane.landAtAirport, 2);
  EXPECT_EQ(plane.planeState, AirplaneAuto::kApproach);
}

TEST_F(AircraftOrdersTest, APlayersAirplaneAndOneOnTheGroundIgnoreTheLandingOrder) {
  AirplaneAuto& parked = MakePlane();
  SeatPilot(parked);
  Interpreter::State().VarSet("plane", GameValueFromWorldObject(&parked), false, false, &DefaultNamespace());
  Text("plane landAt 1");
  EXPECT_EQ(parked.landAtAirport, -1) << "still taxiing";
  AirplaneAuto& flown = FlyingPlane();
  // Only the pilot's kind changes here; the same airplane under AI would take the order, as the
  // first test shows.
  brains_.players = true;
  Text("plane landAt 1");
  EXPECT_EQ(flown.landAtAirport, -1) << "a player lands where he likes";
  EXPECT_EQ(flown.planeState, AirplaneAuto::kFlying);
}

}  // namespace
}  // namespace aircraft_orders_test
}  // namespace vorn::test
