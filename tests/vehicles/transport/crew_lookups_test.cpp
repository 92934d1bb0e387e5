// Who drives, commands, observes and fires a vehicle, and the turret
// lookups by path.

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace {

using vehicles_test::VehicleTest;

class CrewLookupsTest : public VehicleTest {
 protected:
  CrewLookupsTest() {
    // By path, Main is {0}, its nested Commander {0, 0} and Hull {1}. Commander and Hull share the
    // highest commanding value, 3, so the order of the visit has to decide between them.
    UseVehicles(
        " class Jeep : VehicleBase { scope = 2; transportSoldier = 1; };"
        " class Tank : VehicleBase { scope = 2; class Turrets {"
        "   class Main : TurretBase { primaryGunner = 1; commanding = 1;"
        "     class Turrets { class Commander : TurretBase { primaryObserver = 1; commanding = 3; }; }; };"
        "   class Hull : TurretBase { commanding = 3; }; }; };");
  }
};

TEST_F(CrewLookupsTest, AVehicleWithoutTurretsAnswersItsDriverPosition) {
  const Ref<Transport> jeep = MakeVehicle("Jeep");
  ASSERT_TRUE(jeep);
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(jeep->GetInDriver(*driver));
  TurretContext context;
  // The lookup succeeds with a null turret when the driver's position answers for the gunner's, so
  // a true result alone does not allow using context.turret.
  ASSERT_TRUE(jeep->FindPrimaryGunnerTurret(context));
  EXPECT_EQ(context.turret, nullptr);
  EXPECT_EQ(context.gunner, driver.Get());
  EXPECT_FALSE(jeep->FindPrimaryObserverTurret(context));
  // The driver named in the context above is not handed out here.
  EXPECT_EQ(jeep->GetPrimaryGunner(), nullptr);
  EXPECT_EQ(jeep->GetObservingBrain(), driver.Get()) << "falls back to the driver";
  jeep->CleanUpCrew();
}

TEST_F(CrewLookupsTest, CommandGoesToTheFirstOfTheHighestTurretsAndManualFireToTheCommander) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const Ref<Person> gunner = MakePerson();
  const Ref<Person> commander = MakePerson();
  const Ref<Person> hull = MakePerson();
  tank->GetTurret(0).SetGunner(gunner.Get());
  tank->GetTurret(0).Nested(0).SetGunner(commander.Get());
  tank->GetTurret(1).SetGunner(hull.Get());
  // Main is visited first but commands only 1. Its nested turret comes before Hull, so the
  // commander wins the tie at 3.
  EXPECT_EQ(tank->GetCommanderBrain(), commander.Get()) << "of two turrets commanding 3 the first visited";
  EXPECT_EQ(tank->GetPrimaryObserver(), commander.Get());
  EXPECT_EQ(tank->GetPrimaryGunner(), gunner.Get());
  TurretContext primary;
  tank->FindPrimaryGunnerTurret(primary);
  EXPECT_EQ(tank->GetTurretBrain(primary), gunner.Get());
  // The context found earlier is used again: who fires is worked out at each GetTurretBrain call,
  // so the switch to manual fire takes effect without a new lookup.
  tank->manualFire = true;
  EXPECT_EQ(tank->GetTurretBrain(primary), commander.Get());
  TurretContext found;
  ASSERT_TRUE(tank->FindTurret(*hull, found));
  EXPECT_EQ(found.turret, &tank->GetTurret(1));
  EXPECT_EQ(tank->GetTurretBrain(found), hull.Get()) << "manual fire takes only the primary gunner's turret";
  tank->CleanUpCrew();
}

TEST_F(CrewLookupsTest, APathFindsTheTurretOrNothing) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  const TransportType& type = tank->Type();
  struct Case {
    // Both entries are always filled, but only the first count of them are used: {0, 0} with 1 is
    // Main and with 2 its nested turret.
    int32_t path[2];
    int32_t count;
    const Turret* turret;
  };
  // Each level is checked against its own number of turrets: 2 is past the two outer ones, and {0,
  // 1} is past the single one nested in Main. A negative index at either level and an empty path
  // find nothing.
  const Case cases[] = {
      {{0, 0}, 1, &tank->GetTurret(0)}, {{0, 0}, 2, &tank->GetTurret(0).Nested(0)}, {{1, 0}, 1, &tank->GetTurret(1)},
      {{-1, 0}, 1, nullptr},            {{2, 0}, 1, nullptr},                         {{0, 1}, 2, nullptr},
      {{0, -1}, 2, nullptr},            {{0, 0}, 0, nullptr},
  };
  // The turrets, their types and their visual states are searched separately by the same path, so
  // the three must agree on which paths exist. For the state only found or not found is compared.
  for (const Case& c : cases) {
    const Turret* const turret = tank->FindTurretByPath(c.path, c.count);
    EXPECT_EQ(turret, c.turret) << c.path[0] << "," << c.path[1] << " of " << c.count;
    const TurretType* const turretType = type.FindTurretTypeByPath(c.path, c.count);
    EXPECT_EQ(turretType, c.turret != nullptr ? &c.turret->Type() : nullptr);
    const TurretVisualState* const state = FindTurretStateByPath(tank->TransportState(), c.path, c.count);
    EXPECT_EQ(state == nullptr, c.turret == nullptr);
  }
}

}  // namespace
