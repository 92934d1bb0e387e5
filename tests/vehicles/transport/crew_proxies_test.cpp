// The proxies a vehicle's model level draws: its own, then the crew on the
// seats it places, each where its seat lies; an empty seat, a driver turned
// in and a gunner turned in whose turret does not show him outside draw
// nothing.

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_visual_state.h"

namespace crew_proxies_test {

// A lamp that is no crew seat, the driver on the right, the gunner on the
// left, two cargo seats behind; the memory level places nobody.
constexpr const char* kCrewedModel = R"({
  "levels": [
    {"resolution": 1.0, "boxes": [{"min": [-2, -1, -3], "max": [2, 1, 3]}], "proxies": [
      {"name": "misc\\lamp", "id": 1, "position": [0, 2, 2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\driverseat", "id": 1, "position": [1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\gunnerseat", "id": 1, "position": [-1, 1, 1], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 1, "position": [1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]},
      {"name": "crew\\cargoseat", "id": 2, "position": [-1, 1, -2], "direction": [0, 0, 1], "up": [0, 1, 0]}]},
    {"resolution": "memory", "points": {"bound": [0, 0, 0]}}
  ]
})";

class CrewProxiesTest : public vehicles_test::VehicleTest {
 protected:
  CrewProxiesTest() {
    EnterModel("data\\crewed", kCrewedModel);
    UseConfig(std::string("class CfgVehicles {") + vehicles_test::VehicleBaseClasses() +
              " class Crewed : VehicleBase { scope = 2; model = \"data\\crewed\"; hideProxyInCombat = 1;"
              "   transportSoldier = 2; class Turrets { class Main : TurretBase { canHideGunner = 1; }; }; };"
              " class Lookout : Crewed {"
              "   class Turrets { class Main : TurretBase { canHideGunner = 1; viewGunnerInExternal = 1; }; }; }; };"
              " class CfgNonAIVehicles {"
              "  class Proxydriverseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 0; };"
              "  class Proxygunnerseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 1; };"
              "  class Proxycargoseat { scope = 2; simulation = \"proxycrew\"; model = \"\"; crewPosition = 3; }; };");
  }
};

TEST_F(CrewProxiesTest, TheLevelDrawsItsOwnProxiesThenTheSeatedCrewWhereTheirSeatsLie) {
  const Ref<Transport> vehicle = MakeVehicle("Crewed");
  ASSERT_TRUE(vehicle);
  const Ref<Person> driver = MakePerson();
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> rider = MakePerson();
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  ASSERT_TRUE(vehicle->GetInCargo(*rider, 1, false, true));
  TransportVisualState& state = vehicle->TransportState();

  EXPECT_EQ(vehicle->CountProxies(0), 5) << "the lamp, two cargo seats, the driver's and the gunner's";
  EXPECT_EQ(vehicle->CountProxies(1), 0) << "the memory level places nobody";
  EXPECT_EQ(vehicle->CountProxies(7), 0) << "no such level";

  struct Case {
    const char* what;
    float driverHidden;
    float gunnerHidden;
    int32_t index;
    const Object* drawn;
    Vector3 at;
  };
  const Case cases[] = {
      {"the lamp, which holds no object", 0.0f, 0.0f, 0, nullptr, {0, 2, 2}},
      {"the empty first cargo seat", 0.0f, 0.0f, 1, nullptr, {1, 1, -2}},
      {"the rider on the second", 0.0f, 0.0f, 2, rider.Get(), {-1, 1, -2}},
      {"the driver turned out", 0.1f, 0.0f, 3, driver.Get(), {1, 1, 1}},
      {"the driver turned in", 0.5f, 0.0f, 3, nullptr, {1, 1, 1}},
      {"the gunner turned out", 0.0f, 0.0f, 4, gunner.Get(), {-1, 1, 1}},
      {"the gunner turned in", 0.0f, 1.0f, 4, nullptr, {-1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.driverHidden = c.driverHidden;
    state.Turret(0).crewHidden = c.gunnerHidden;
    const Transport::DrawnProxy drawn = vehicle->GetDrawnProxy(0, c.index);
    EXPECT_EQ(drawn.object, c.drawn);
    // The model is centred on its bounds.
    const Vector3 at = c.at - vehicle->GetShape()->boundingCenter;
    EXPECT_NEAR(drawn.transform.position.x, at.x, 1e-4f);
    EXPECT_NEAR(drawn.transform.position.y, at.y, 1e-4f);
    EXPECT_NEAR(drawn.transform.position.z, at.z, 1e-4f);
  }
  EXPECT_EQ(vehicle->GetDrawnProxy(0, 5).object, nullptr) << "past the enumeration";
  EXPECT_EQ(vehicle->GetDrawnProxy(0, -1).object, nullptr);
  vehicle->CleanUpCrew();
}

TEST_F(CrewProxiesTest, AGunnerTurnedInIsDrawnWhereHisTurretShowsHimOutside) {
  const Ref<Transport> vehicle = MakeVehicle("Lookout");
  ASSERT_TRUE(vehicle);
  const Ref<Person> gunner = MakePerson();
  ASSERT_TRUE(vehicle->GetInTurret(vehicle->GetTurret(0), *gunner, false, true));
  vehicle->TransportState().Turret(0).crewHidden = 1.0f;
  EXPECT_EQ(vehicle->GetDrawnProxy(0, 4).object, gunner.Get());
  vehicle->CleanUpCrew();
}

}  // namespace crew_proxies_test
