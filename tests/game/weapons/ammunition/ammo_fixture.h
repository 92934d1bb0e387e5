#pragma once
// A type bank whose "CfgAmmo" has a few plain rounds, for the code that
// holds cartridges of them.

#include <algorithm>
#include <string>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "tests/entities/entity_fixtures.h"

namespace ammo_fixture {

// Every key an ammunition type reads.
inline constexpr const char* kAmmoDefault = R"(
  class Default { model = ""; simulation = ""; cost = 0; hit = 0; indirectHit = 0; indirectHitRange = 0;
    maxControlRange = 0; maneuvrability = 0; trackOversteer = 1; trackLead = 1; thrust = 0; thrustTime = 0;
    initTime = 0; explosionTime = 0; fuseDistance = 0; maxSpeed = 0; sideAirFriction = 1; simulationStep = 0.05;
    initSpeed = 0; maxLeadSpeed = 0; blindingHitRange = 0; typicalSpeed = 0; visibleFire = 0; audibleFire = 0;
    visibleFireTime = 0; irLock = 0; laserLock = 0; nvLock = 0; airLock = 0; manualControl = 0; explosive = 0;
    caliber = 0; deflecting = 0; explosionEffects = ""; craterEffects = ""; class HitEffects {};
    effectsMissile = ""; effectsSmoke = ""; decalClass = ""; timeToLive = 10; soundFly[] = {"", 1, 1};
    soundEngine[] = {"", 1, 1}; supersonicCrackNear[] = {"", 1, 1}; supersonicCrackFar[] = {"", 1, 1};
    whistleDist = 0; whistleOnFire = 0; damageBarrel = 0; damageBarrelDestroyed = 0; jamChance = 0;
    jamChanceDestroyed = 0; cartridge = ""; proxyShape = ""; decalModel = ""; };
  class Round : Default { simulation = "shotBullet"; initSpeed = 900; };
  class Other : Default { simulation = "shotBullet"; initSpeed = 400; };
  class Third : Default { simulation = "shotBullet"; initSpeed = 300; };
  class Grenade : Default { simulation = "shotShell"; initSpeed = 20; };
  class Shell : Default { simulation = "shotShell"; initSpeed = 80; };
  class Charge : Default { simulation = "shotPipeBomb"; };
)";

// The bank makes ammunition types while the fixture lives.
class AmmoBankTest : public entities_test::BankTest {
 protected:
  AmmoBankTest() : previousMaker_(InstallAmmoTypeMaker(nullptr)) { InstallAmmunition(); }
  ~AmmoBankTest() override {
    bank_.Clear();
    InstallAmmoTypeMaker(previousMaker_);
  }
  // The configuration: the ammunition, then what the test adds; the
  // vehicle classes go beside the crate.
  void UseAmmo(const std::string& more = "", const std::string& vehicles = "") {
    UseConfig("class CfgVehicles { class Crate { scope = 2; model = \"\"; };" + vehicles + "};\nclass CfgAmmo {" +
              std::string(kAmmoDefault) + "};\n" + more);
  }
  AmmoType* Ammo(const char* name) { return dynamic_cast<AmmoType*>(bank_.New(name)); }
  Cartridge Round(const char* name, float damage) { return Cartridge{damage, Ref<ObjectType>(Ammo(name))}; }

  AmmoTypeMaker previousMaker_;
};

}  // namespace ammo_fixture
