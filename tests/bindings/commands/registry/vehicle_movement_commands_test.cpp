// Scripts on how entities move: whether damage lets them, the speed forced
// on the unit driving, the aircraft orders (no aircraft yet: nothing
// changes), the sides of airports outside the list, and the variable name.

#include "bindings/commands/handlers/vehicle_movement_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "entities/person.h"
#include "bindings/commands/handlers/aircraft_orders.h"
#include "tests/bindings/commands/registry/armed_unit_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "unitai/ai_agent.h"
#include "unitai/unit_crew_brains.h"

namespace vorn::test {
namespace vehicle_movement_commands_test {
namespace {

using armed_unit_fixture::Interpreter;

// Records what scripts order aircraft.
class RecordedOrders final : public ScriptAircraftOrders {
 public:
  // Installing hands back the previous receiver, which the destructor puts in place again. The
  // recorder therefore hears orders only while it is in scope, and nested recorders must end in
  // reverse order, as locals do.
  RecordedOrders() : previous_(InstallScriptAircraftOrders(this)) {}
  ~RecordedOrders() override { InstallScriptAircraftOrders(previous_); }
  // std::to_string writes a float with six decimals, so a height of 120 is logged as "height
  // 120.000000;". The entity is not logged: the string shows which orders came and in what
  // sequence, not who got them.
  void SetFlyingHeight(EntityAI&, float height) override { orders += "height " + std::to_string(height) + ";"; }
  void LandAt(EntityAI&, int32_t airport) override { orders += "land " + std::to_string(airport) + ";"; }
  void AssignToAirport(EntityAI&, int32_t airport) override { orders += "assign " + std::to_string(airport) + ";"; }
  // True for whatever entity is asked, so that it differs from the false a script gets while no
  // recorder is installed.
  bool IsAutoHoverOn(const EntityAI&) const override { return true; }
  std::string orders;

 private:
  ScriptAircraftOrders* previous_;
};

class VehicleMovementCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  // The brain factory is swapped in the initializer list, before the body makes the person,
  // because the forced speed test needs a person with a unit.
  VehicleMovementCommandsTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    person_ = new Person(nullptr, unitType_.Get(), CreationRecord{});
    Set("walker", person_.Get());
    // Infinity goes in as a variable so that scripts can write it as a plain name, inf.
    Interpreter::State().VarSet("inf", GameValue(std::numeric_limits<float>::infinity()), false, false,
                                &DefaultNamespace());
  }
  // Emptying the variables comes first, so that no script name still refers to the person when its
  // Ref is dropped. The factory goes back last, once the person is released.
  ~VehicleMovementCommandsTest() override {
    for (const char* name : {"walker", "inf"}) {
      Interpreter::State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    }
    person_ = nullptr;
    InstallPersonBrainFactory(previousFactory_);
  }
  struct Case {
    const char* script;
    std::string answer;
  };
  // Cases run in the order given on one fixture, so a later case may build on what an earlier one
  // set. The script text is printed with a failure to tell which case it was.
  static void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  }

  PersonBrainFactory previousFactory_;
  Ref<Person> person_;
};

TEST_F(VehicleMovementCommandsTest, DamageDecidesWhetherAnEntityCanMove) {
  Expect({
      {"canMove unit", "true"},
      {"canMove objNull", "false"},
  });
  // The flag is set on the entity itself, so the answer has to come from its present state and not
  // from the first reading.
  unit_->SetDestroyedFlag(true);
  EXPECT_EQ(Text("canMove unit"), "false");
}

TEST_F(VehicleMovementCommandsTest, TheForcedSpeedIsTheDrivingUnitsAndNonFiniteOnesChangeNothing) {
  AIBrain* const unit = UnitOfPerson(*person_);
  ASSERT_NE(unit, nullptr);
  // A negative speed stands for no forced speed, so this check also shows that the 4.5 below comes
  // from the script.
  EXPECT_LT(unit->GetForcedSpeed(), 0.0f) << "none until a script forces one";
  Text("walker forceSpeed 4.5");
  EXPECT_FLOAT_EQ(unit->GetForcedSpeed(), 4.5f);
  // Three orders that must leave the walker's 4.5 alone: an infinite speed, a speed for an entity
  // that is not the walker, and one for a null object.
  Text("walker forceSpeed inf; unit forceSpeed 3; objNull forceSpeed 2");
  EXPECT_FLOAT_EQ(unit->GetForcedSpeed(), 4.5f);
}

TEST_F(VehicleMovementCommandsTest, AircraftOrdersGoToTheAircraftWithRoundedAirports) {
  // These run before a recorder exists: the hover question answers false and the height order ends
  // without an error.
  Expect({
      {"isAutoHoverOn unit", "false"},
      {"unit flyInHeight 50", "<null>"},
  });
  RecordedOrders orders;
  // Six orders leave three entries. 1.6 becomes airport 2, which cutting off the decimals would
  // not give, and 2.4 becomes 2 as well; the infinite height, the infinite airport and the null
  // object leave no entry.
  Text("unit flyInHeight 120; unit flyInHeight inf; unit landAt 1.6; unit assignToAirport 2.4;"
       " unit landAt inf; objNull landAt 1");
  EXPECT_EQ(orders.orders, "height 120.000000;land 2;assign 2;");
  Expect({
      {"isAutoHoverOn unit", "true"},
      {"isAutoHoverOn objNull", "false"},
  });
}

TEST_F(VehicleMovementCommandsTest, AirportsOutsideTheListAreOfNoSide) {
  // Even index 0 is outside the list here. The third case sets a side and reads it back in one
  // script, which shows that the setter neither adds an airport nor raises an error.
  Expect({
      {"airportSide 0", "UNKNOWN"},
      {"airportSide -1", "UNKNOWN"},
      {"0 setAirportSide west; airportSide 0", "UNKNOWN"},
  });
}

TEST_F(VehicleMovementCommandsTest, AVariableNameFollowsTheNameRules) {
  RecordingFrameFunctions report;
  // The order matters: the first case sets truck_1, and the next two show that a leading digit or
  // a space leaves that name standing. An empty name is accepted and clears it.
  Expect({
      {"unit setVehicleVarName \"truck_1\"; vehicleVarName unit", "\"truck_1\""},
      {"unit setVehicleVarName \"1truck\"; vehicleVarName unit", "\"truck_1\""},
      {"unit setVehicleVarName \"a b\"; vehicleVarName unit", "\"truck_1\""},
      {"unit setVehicleVarName \"\"; vehicleVarName unit", "\"\""},
      {"objNull setVehicleVarName \"x\"; vehicleVarName objNull", "\"\""},
  });
  // Two messages for five cases, which matches the two refused names; clearing the name and naming
  // a null object add none.
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 2u);
}

}  // namespace
}  // namespace vehicle_movement_commands_test
}  // namespace vorn::test
