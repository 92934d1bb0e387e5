// Each shot of a primary gunner's turret heats it by a thirtieth up to 1;
// a turret of another gunner keeps no firing value.

#include "vehicles/turret/turret_heat_firing.h"

#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace turret_heat_firing_test {
namespace {

class TurretHeatFiringTest : public vehicles_test::VehicleTest {
 protected:
  TurretHeatFiringTest() {
    UseVehicles(
        " class Tank : VehicleBase { scope = 2; class Turrets {"
        "   class Main : TurretBase { primaryGunner = 1; };"
        "   class Hull : TurretBase {}; }; };");
  }
};

TEST_F(TurretHeatFiringTest, APrimaryGunnersTurretHeatsByAThirtiethPerShotUpToOne) {
  const Ref<Transport> tank = MakeVehicle("Tank");
  ASSERT_TRUE(tank);
  Turret& main = tank->GetTurret(0);
  Turret& hull = tank->GetTurret(1);
  TurretHeatFiring firing;
  firing.AddShot(main, main.Type());
  EXPECT_FLOAT_EQ(main.heatFactor, 0.033333335f);
  for (int32_t shot = 1; shot < 40; ++shot) firing.AddShot(main, main.Type());
  EXPECT_FLOAT_EQ(main.heatFactor, 1.0f) << "clamped";
  firing.AddShot(hull, hull.Type());
  EXPECT_FLOAT_EQ(hull.heatFactor, 0.0f) << "not a primary gunner's";
}

}  // namespace
}  // namespace turret_heat_firing_test
