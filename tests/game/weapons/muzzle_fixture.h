#pragma once
// A type bank with the magazines of the magazine fixture and a small
// "CfgWeapons" whose muzzle base gives every key a muzzle and its modes
// read, so that a test's class states only what it is about.

#include <string>

#include "config/param_entry.h"
#include "game/inventory/magazine_type.h"
#include "entities/type_creation.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_type.h"
#include "tests/game/inventory/magazine_fixture.h"

namespace muzzle_fixture {

// The item keys of the sample's magazine base (one a line there), for the
// weapon classes; the keys the muzzle base gives are left out.
inline std::string WeaponItemKeys() {
  const std::string base = magazine_fixture::SampleMagazineBase();
  const size_t open = base.find('{');
  const size_t close = base.rfind('}');
  if (open == std::string::npos || close == std::string::npos || close <= open) return "";
  const std::string body = base.substr(open + 1, close - open - 1);
  static constexpr const char* kOwnKeys[] = {"scope",       "simulation", "type",       "picture",
                                             "displayName", "weight",     "value",      "reloadAction",
                                             "useAction",   "useActionTitle", "magazines"};
  std::string kept;
  size_t at = 0;
  while (at < body.size()) {
    size_t end = body.find('\n', at);
    if (end == std::string::npos) end = body.size();
    const std::string line = body.substr(at, end - at);
    const size_t first = line.find_first_not_of(" \t");
    bool own = false;
    for (const char* key : kOwnKeys) {
      const std::string name(key);
      if (first != std::string::npos && line.compare(first, name.size(), name) == 0 &&
          (line.size() == first + name.size() || line[first + name.size()] == ' ' ||
           line[first + name.size()] == '=' || line[first + name.size()] == '[')) {
        own = true;
      }
    }
    if (!own) kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

// The weapon keys sit beside the muzzle keys, so that a class is a weapon
// and its own muzzle at once.
inline std::string MuzzleBaseClass() {
  return R"(
  class MuzzleBase {
    )" + WeaponItemKeys() + R"(
    simulation = "Weapon"; scope = 2; type = 1; picture = "";
    fireLightDuration = 0.05; fireLightIntensity = 0.2; weight = 3500; muzzles[] = {"this"};
    chamberSize = 1; magazineSwitchTime = 1; chamberTime = 1; cartridgeCreateTime[] = {0.2, 0.6};
    displayName = "Base"; magazineReloadTime = 2; drySound[] = {"dry", 1, 1, 10}; soundContinuous = 0;
    reloadSound[] = {"", 1, 1}; reloadMagazineSound[] = {"", 1, 1}; prepSoundDry[] = {}; prepSoundLoaded[] = {};
    soundBullet[] = {}; reloadAction = "ReloadRifle"; shotAction = "Bolt"; reloadSkips[] = {0.5};
    ejectType = 1; aiDispersionCoefX = 1; aiDispersionCoefY = 1; recoilHammeredCoef = 1; drumReloadStart = 0;
    drumReloadEnd = 1; canLock = 0; ballisticsComputer = 0; enableAttack = 1; optics = 1; primary = 10;
    showSwitchAction = 0; canChamberByDestroyed = 0; showEmpty = 1; autoReload = 0; backgroundReload = 0;
    autoAimEnabled = 0; showAimCursorInternal = 1; irDistance = 0; fireSpreadAngle = 0;
    opticsZoomMin = 0.3; opticsZoomMax = 0.6; opticsZoomInit = 0.5; distanceZoomMin = 100; distanceZoomMax = 100;
    opticsDisablePeripherialVision = 0; opticsFlare = 0; opticsID = 1; opticsPPEffects[] = {};
    forceOptics = 0; useAsBinocular = 0; magazines[] = {"Mag30"}; camberableFrom[] = {"Pile"};
    modes[] = {"this"}; barrelArmor = 4; jamChance = 0; jamChanceDestroyed = 0;
    multiplier = 1; burst = 1; soundBegin[] = {"begin1", 1}; begin1[] = {"shot", 1, 1, 900};
    reloadTime = 0.1; dispersion = 0.001; recoil = "RifleRecoil"; recoilProne = ""; autoFire = 0;
    aiRateOfFire = 1; aiRateOfFireDistance = 100; soundBurst = 0; useAction = 0; useActionTitle = "";
    showToPlayer = 1; minRange = 0; minRangeProbab = 0.1; midRange = 100; midRangeProbab = 0.5;
    maxRange = 300; maxRangeProbab = 0.1; artilleryDispersion = 0; artilleryCharge = 0;
  };
)";
}

class MuzzleBankTest : public ammo_fixture::AmmoBankTest {
 protected:
  MuzzleBankTest()
      : previousMagazineMaker_(InstallMagazineTypeMaker(nullptr)), previousWeaponMaker_(InstallWeaponTypeMaker(nullptr)) {
    RegisterMagazineTypes();
    RegisterWeaponTypes();
  }
  ~MuzzleBankTest() override {
    held_.clear();
    bank_.Clear();
    InstallMagazineTypeMaker(previousMagazineMaker_);
    InstallWeaponTypeMaker(previousWeaponMaker_);
  }
  // The weapons' classes, over the muzzle base; call once, before Load.
  void UseWeapons(const std::string& weapons) {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            "};\nclass CfgWeapons {" + MuzzleBaseClass() + weapons + "};\n");
  }
  // The muzzle type read from the weapon class (or its muzzle subclass).
  MuzzleType& Load(const char* weapon, const char* muzzle = nullptr) {
    ParamEntryPtr cls = config_.FindEntry("CfgWeapons")->FindEntry(weapon);
    if (muzzle != nullptr) cls = cls->FindEntry(muzzle);
    held_.emplace_back(new MuzzleType());
    held_.back()->Load(cls, bank_, RString(weapon));
    return *held_.back();
  }
  MagazineType* Magazine(const char* name) { return dynamic_cast<MagazineType*>(bank_.New(name)); }

  WeaponType* Weapon(const char* name) { return dynamic_cast<WeaponType*>(bank_.New(name)); }

  AmmoTypeMaker previousMagazineMaker_;
  AmmoTypeMaker previousWeaponMaker_;
  std::vector<Ref<MuzzleType>> held_;
};

}  // namespace muzzle_fixture
