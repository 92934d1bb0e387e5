// Where a get-in is offered from: the side of the entry point a position
// stands on, and the placements of the get-ins the rule answers.

#include "input/actions/perform/action_placement.h"

#include <gtest/gtest.h>

#include <optional>

#include "entities/action_classes.h"
#include "entities/person.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"

namespace action_placement_test {
namespace {

// The side is the sign of the distance along the direction to the point 0.2 out. From x = 0.3 that
// is 0.2 - 0.3 = -0.1, so not behind; from x = 0.2 it is 0, which still counts as behind. Height
// does not matter, being at right angles to the direction.
TEST(ActionPlacement, AnEntryIsOpenFromWhereThePointAFifthOfItsDirectionOutLiesAhead) {
  struct Case {
    const char* what;
    Vector3 from;
    bool behind;
  };
  // The entry at the origin, its direction east.
  const Case cases[] = {
      {"west of it", {-1.0f, 0.0f, 3.0f}, true},
      {"on the point 0.2 m out, higher up", {0.2f, 5.0f, 0.0f}, true},
      {"past that point", {0.3f, 0.0f, 0.0f}, false},
      {"far east", {4.0f, 0.0f, -2.0f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsBehindEntryPoint(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f), c.from),
              c.behind)
        << c.what;
  }
}

class ActionPlacementRuleTest : public vehicles_test::VehicleTest {
 protected:
  // A single cargo seat makes index 1 the first seat the car lacks.
  ActionPlacementRuleTest() {
    UseVehicles(
        " class Car : VehicleBase { scope = 2; transportSoldier = 1; cargoCompartments[] = {1}; "
        "};");
  }
};

TEST_F(ActionPlacementRuleTest,
       OnlyTheGetInsOfAVehicleHaveAPlacementAndASeatItLacksIsOfferedFromNowhere) {
  const Ref<Transport> car = MakeVehicle("Car");
  const Ref<Person> person = MakePerson();
  ASSERT_TRUE(car && person);
  const Matrix4 frame = kIdentityMatrix4;
  using namespace vehicle_action;
  // An empty result means that the rule has no say, which differs from the 0 further down.
  EXPECT_EQ(ActionPlacementRule(ActionBasic(kEngineOn, car.Get()), *person, frame), std::nullopt);
  EXPECT_EQ(ActionPlacementRule(ActionBasic(kGetInDriver, person.Get()), *person, frame),
            std::nullopt)
      << "a target that is no vehicle";
  // A missing cargo seat gives 0, while the turret action without a path below still gives 1, so
  // the two kinds of missing place are not treated alike.
  EXPECT_EQ(ActionPlacementRule(ActionIndex(kGetInCargo, car.Get(), 1), *person, frame), 0);
  EXPECT_EQ(ActionPlacementRule(ActionTurret(kGetInTurret, car.Get()), *person, frame), 1)
      << "no turret the vehicle gives";
}

}  // namespace
}  // namespace action_placement_test
