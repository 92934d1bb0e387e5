// A turret's ballistics computer: the aim is lifted by the drop the
// weapons layer finds at the turret's set distance, over that distance;
// an index beyond the table takes its last distance, and a position
// without a turret, a table or a computer aims as asked.

#include <gtest/gtest.h>

#include <optional>

#include "entities/turret_context.h"
#include "entities/weapons_state.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"

namespace {

// A computer whose round falls by a thousandth of the distance squared;
// none while `fitted` is off.
class SquareDropComputer final : public WeaponItems {
 public:
  std::optional<float> BallisticsComputerDrop(const WeaponModePtr&, const Vector3& aim) const override {
    if (!fitted) return std::nullopt;
    return 0.001f * aim.SquaredSize();
  }
  bool fitted = true;
};

class BallisticsComputerTest : public vehicles_test::VehicleTest {
 protected:
  BallisticsComputerTest() {
    InstallWeaponItems(&computer_);
    UseVehicles(
        " class Spg : VehicleBase { scope = 2;"
        "   class Turrets { class Main : TurretBase { discreteDistance[] = {100, 200, 300};"
        "     discreteDistanceInitIndex = 0; }; }; };"
        " class Apc : VehicleBase { scope = 2; class Turrets { class Main : TurretBase {}; }; };");
  }
  ~BallisticsComputerTest() override { InstallWeaponItems(nullptr); }

  static TurretContextEx TurretOf(Transport& vehicle) {
    TurretContext found;
    EXPECT_TRUE(vehicle.FindTurretContext(vehicle.GetTurret(0), found));
    return TurretContextEx{found.turret, found.turretType, found.gunner, found.weapons, nullptr, Matrix3{}};
  }

  SquareDropComputer computer_;
};

TEST_F(BallisticsComputerTest, TheAimIsLiftedByTheDropAtTheTurretsSetDistanceOverThatDistance) {
  const Ref<Transport> spg = MakeVehicle("Spg");
  ASSERT_TRUE(spg);
  const TurretContextEx turret = TurretOf(*spg);
  const Vector3 ahead(0.0f, 0.0f, 1.0f);
  struct DistanceCase {
    int32_t index;
    float lift;  // the drop at the distance over the distance: d / 1000
  };
  for (const DistanceCase& c : {DistanceCase{0, 0.1f}, DistanceCase{1, 0.2f}, DistanceCase{2, 0.3f},
                                DistanceCase{7, 0.3f}, DistanceCase{-3, 0.1f}}) {
    SCOPED_TRACE(c.index);
    spg->GetTurret(0).distanceIndex = c.index;
    const Vector3 aimed = spg->CorrectAimForBallistics(turret, WeaponModePtr(), ahead);
    EXPECT_NEAR(aimed.y, c.lift, 1e-5f);
    EXPECT_FLOAT_EQ(aimed.x, 0.0f);
    EXPECT_FLOAT_EQ(aimed.z, 1.0f);
  }
}

TEST_F(BallisticsComputerTest, WithoutATurretATableOrAComputerTheAimIsUnchanged) {
  const Ref<Transport> spg = MakeVehicle("Spg");
  const Ref<Transport> apc = MakeVehicle("Apc");
  ASSERT_TRUE(spg);
  ASSERT_TRUE(apc);
  const Vector3 aim(0.6f, 0.0f, 0.8f);
  const TurretContextEx driverPosition;
  EXPECT_FLOAT_EQ(spg->CorrectAimForBallistics(driverPosition, WeaponModePtr(), aim).y, 0.0f) << "no turret";
  EXPECT_FLOAT_EQ(apc->CorrectAimForBallistics(TurretOf(*apc), WeaponModePtr(), aim).y, 0.0f) << "no table";
  computer_.fitted = false;
  EXPECT_FLOAT_EQ(spg->CorrectAimForBallistics(TurretOf(*spg), WeaponModePtr(), aim).y, 0.0f) << "no computer";
}

}  // namespace
