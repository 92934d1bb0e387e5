// A vehicle's missile proxies over its real magazines: the primary
// gunner's magazines of a guided missile fill the proxies in turn and a
// fired round leaves its proxy empty, a magazine of anything else fills
// none, and without a gunner's magazines the vehicle's own answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entities/type_creation.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "models/lod_shape.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"

namespace vehicle_missile_proxies_test {

constexpr const char* kMagazines = R"(
  class RackMag : DefaultMagazine { scope = 2; count = 4; ammo = "Round"; inventorySlot = "Magazine"; };
  class BeltMag : DefaultMagazine { scope = 2; count = 4; ammo = "Other"; inventorySlot = "Magazine"; };
)";

class VehicleMissileProxiesTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  VehicleMissileProxiesTest() {
    vorn::test::RegisterVehicleSimulation<TransportType>("testtransport");
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + kMagazines + "};\nclass CfgWeapons {" +
                muzzle_fixture::MuzzleBaseClass() + "};\n",
            vorn::test::VehicleBaseClass("testtransport") + vorn::test::kCrewClasses +
                " class Launcher : VehicleBase { scope = 2; class Turrets { class Main : TurretBase {"
                "   primaryGunner = 1; }; }; };");
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
    // "Round" is the guided missile, shown by its own model.
    AmmoType* const missile = Ammo("Round");
    EXPECT_NE(missile, nullptr);
    if (missile != nullptr) {
      missile->simulationKind = AmmoSimulation::kMissile;
      missile->maxControlRange = 100.0f;
      missile->maverickweaponIndexOffset = 0;
      missile->proxyShape = Ref<LODShape>(new LODShape());
      shown_ = missile->proxyShape.Get();
    }
  }
  ~VehicleMissileProxiesTest() override {
    if (vehicle_) vehicle_->CleanUpCrew();
    vehicle_ = nullptr;
    rig_.reset();
    vorn::test::UnregisterVehicleSimulation("testtransport");
  }

  Transport& Launcher() {
    vehicle_ = Ref<Transport>(static_cast<Transport*>(NewVehicle("Launcher", "", false, &bank_)));
    EXPECT_TRUE(vehicle_);
    return *vehicle_;
  }
  // A magazine of the class holding the rounds, not yet anywhere.
  ::Magazine& Loose(const char* name, int32_t rounds) {
    ::Magazine& magazine = rig_->Mag(name, rounds);
    rig_->shooter->Holder().RemoveItem(magazine);
    return magazine;
  }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
  Ref<Transport> vehicle_;
  const LODShape* shown_ = nullptr;
};

TEST_F(VehicleMissileProxiesTest, TheGunnersRacksFillTheProxiesInTurnAndAFiredMissileLeavesOneEmpty) {
  Transport& launcher = Launcher();
  Turret& turret = launcher.GetTurret(0);
  // A belt of bullets first: it fills no proxy.
  ASSERT_TRUE(turret.AddMagazine(Loose("BeltMag", 4)));
  ASSERT_TRUE(turret.AddMagazine(Loose("RackMag", 3)));
  ASSERT_TRUE(turret.AddMagazine(Loose("RackMag", 4)));
  struct ProxyCase {
    int32_t index;
    bool shown;
  };
  for (const ProxyCase& c : {ProxyCase{0, true}, ProxyCase{3, true}, ProxyCase{4, false}, ProxyCase{5, true},
                             ProxyCase{8, true}, ProxyCase{9, false}}) {
    EXPECT_EQ(launcher.GetMagazineProxyShape(c.index), c.shown ? shown_ : nullptr) << c.index;
  }
}

TEST_F(VehicleMissileProxiesTest, WithoutTheGunnersRacksTheVehiclesOwnAnswer) {
  Transport& launcher = Launcher();
  EXPECT_EQ(launcher.GetMagazineProxyShape(0), nullptr) << "no magazine at all";
  ASSERT_TRUE(launcher.AddMagazine(Loose("RackMag", 2)));
  // Two of four fired leave the run's last two proxies empty.
  EXPECT_EQ(launcher.GetMagazineProxyShape(2), shown_);
  EXPECT_EQ(launcher.GetMagazineProxyShape(3), nullptr);
  EXPECT_EQ(launcher.GetMagazineProxyShape(4), nullptr);
  // The gunner's full rack answers first.
  ASSERT_TRUE(launcher.GetTurret(0).AddMagazine(Loose("RackMag", 4)));
  EXPECT_EQ(launcher.GetMagazineProxyShape(3), shown_);
}

}  // namespace vehicle_missile_proxies_test
