// What a vehicle's missile proxies read of a magazine: a guided missile is
// one of simulation 2 with a control range of at least 10; the first
// proxy, the type's count and the rounds held come with it, and an item
// that is no magazine has no answer.

#include <gtest/gtest.h>

#include <optional>

#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace missile_magazine_facts_test {
namespace {

constexpr const char* kMagazines = R"(
  class RackMag : DefaultMagazine { scope = 2; count = 4; ammo = "Round"; inventorySlot = "Magazine"; };
)";
constexpr const char* kWeapons = R"(
  class RackGun : MuzzleBase { magazines[] = {"RackMag"}; };
)";

class MissileMagazineFactsTest : public muzzle_fixture::MuzzleBankTest {
 public:
  MissileMagazineFactsTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kWeapons + "};\n");
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
  }
  ~MissileMagazineFactsTest() override { rig_.reset(); }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

TEST_F(MissileMagazineFactsTest, AGuidedMissileNeedsItsKindAndAControlRangeOfTen) {
  ::Magazine& rack = rig_->Mag("RackMag", 3);
  AmmoType* const missile = Ammo("Round");
  ASSERT_NE(missile, nullptr);
  ASSERT_EQ(rack.Type()->Ammo(), missile) << "the magazine's ammunition is the bank's";
  missile->maverickweaponIndexOffset = 2;
  struct GuidedCase {
    const char* what;
    AmmoSimulation kind;
    float controlRange;
    bool guided;
  };
  const GuidedCase cases[] = {
      {"a missile controlled to 10 m", AmmoSimulation::kMissile, 10.0f, true},
      {"a missile controlled to 9 m", AmmoSimulation::kMissile, 9.0f, false},
      {"a bullet", AmmoSimulation::kBullet, 100.0f, false},
  };
  for (const GuidedCase& c : cases) {
    SCOPED_TRACE(c.what);
    missile->simulationKind = c.kind;
    missile->maxControlRange = c.controlRange;
    const std::optional<MissileMagazineFacts> facts = CurrentWeaponItems().MissileMagazineOf(rack);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->guidedMissile, c.guided);
    EXPECT_EQ(facts->firstProxy, 2);
    EXPECT_EQ(facts->typeCount, 4);
    EXPECT_EQ(facts->loaded, 3);
  }
  EXPECT_FALSE(CurrentWeaponItems().MissileMagazineOf(rig_->Gun("RackGun"))) << "no magazine";
}

}  // namespace
}  // namespace missile_magazine_facts_test
