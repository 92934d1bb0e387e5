/*
 * Checks how the Melee class inside an item's config becomes a set of close range parameters.
 * ReadCloseRangePars takes the class entry and the type bank, through which the named ammunition
 * is found, and answers null when there is no Melee class. Bad ammunition is logged and left null
 * while the rest is still returned. The last test takes the other way in, through an item type
 * made by the bank, which keeps the same parameters.
 */
#include "game/inventory/close_range_pars.h"

#include <gtest/gtest.h>

#include <string>

#include "entities/type_creation.h"
#include "game/inventory/inventory_item_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "tests/entities/entity_fixtures.h"

namespace close_range_pars_test {

// "Blade" is ammunition (its other keys are not needed here); "Crate" is
// an entity class that is not.
constexpr const char* kMeleeConfig = R"(
class CfgAmmo { class Blade { hit = 10; }; };
class CfgVehicles {
  class Crate { scope = 2; model = ""; };
  class Item { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
  class Knife : Item { class Melee { range = 1.5; swingTime = 0.4; useCursor = 1; action = "Stab"; ammo = "Blade";
    actionSounds = "KnifeSwing"; soundIdle = ""; soundUse = "KnifeUse"; }; };
  class NoAmmo : Item { class Melee { ammo = ""; }; };
  class NotAmmo : Item { class Melee { ammo = "Crate"; }; };
  class Unknown : Item { class Melee { ammo = "Nowhere"; }; };
  class Bare : Item { class Melee {}; };
};)";

class CloseRangeParsTest : public entities_test::BankTest {
 protected:
  // The maker in place is fetched in the initialiser, before the body installs ammunition, so the
  // destructor can put the right one back.
  CloseRangeParsTest() : previousMaker_(InstallAmmoTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterInventoryItemTypes();
    UseConfig(kMeleeConfig);
  }
  // The bank lets go of its types while their registrations still stand; only then are
  // "inventoryitem" and the ammunition maker undone.
  ~CloseRangeParsTest() override {
    bank_.ReleaseCache();
    bank_.Clear();
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    InstallAmmoTypeMaker(previousMaker_);
  }
  // Reads straight from the config entry, so no item type has to be made first.
  Ref<CloseRangePars> Read(const char* className) {
    return ReadCloseRangePars(config_.FindEntry("CfgVehicles")->FindEntry(className), &bank_);
  }

  AmmoTypeMaker previousMaker_;
};

TEST_F(CloseRangeParsTest, TheMeleeClassGivesReachSwingActionAmmunitionAndSounds) {
  const Ref<CloseRangePars> knife = Read("Knife");
  ASSERT_NE(knife, nullptr);
  EXPECT_FLOAT_EQ(knife->range, 1.5f);
  EXPECT_FLOAT_EQ(knife->swingTime, 0.4f);
  EXPECT_TRUE(knife->useCursor);
  EXPECT_STREQ(knife->action.CStr(), "Stab");
  ASSERT_NE(knife->ammo, nullptr);
  EXPECT_STREQ(knife->ammo->GetClassName().CStr(), "Blade");
  ASSERT_NE(knife->actionSounds, nullptr);
  EXPECT_STREQ(knife->actionSounds->Name().CStr(), "KnifeSwing");
  ASSERT_NE(knife->soundUse, nullptr);
  // An empty name plays nothing, an absent key leaves the sound unset.
  EXPECT_EQ(knife->soundIdle, nullptr);
  EXPECT_EQ(knife->soundSwitchOn, nullptr);
  EXPECT_FALSE(Logged("ammo class"));
}

TEST_F(CloseRangeParsTest, AmmunitionThatIsNotThereOrNotAmmunitionIsReportedAndLeftNull) {
  struct Case {
    const char* className;
    std::string report;
  };
  // An empty ammo name is reported, with two spaces where the name would stand, but an absent key
  // is not: "Bare" has an empty Melee class and logs nothing. "Crate" is found as a class and so
  // gets the other message.
  const Case cases[] = {
      {"NoAmmo", "No ammo class  for "},
      {"Unknown", "No ammo class Nowhere for "},
      {"NotAmmo", "Class Crate is not ammo for "},
      {"Bare", ""},
  };
  for (const Case& c : cases) {
    const Ref<CloseRangePars> pars = Read(c.className);
    // Failed ammunition does not cost the item its parameters, so users of the result have to
    // check ammo for null separately.
    ASSERT_NE(pars, nullptr) << c.className;
    EXPECT_EQ(pars->ammo, nullptr) << c.className;
    if (!c.report.empty()) {
      EXPECT_TRUE(Logged(c.report)) << c.className;
    }
  }
  // One fault gives one report: an empty name must not also be called a class that is not ammo.
  EXPECT_FALSE(Logged("is not ammo for CfgVehicles/NoAmmo"));
}

TEST_F(CloseRangeParsTest, OnlyATypeWithAMeleeClassHasParameters) {
  EXPECT_EQ(Read("Item"), nullptr);
  EXPECT_EQ(Read("Crate"), nullptr);
  // The item type keeps what its class gives.
  const Ref<EntityType> knife(bank_.New("Knife"));
  const auto* const item = dynamic_cast<const InventoryItemType*>(knife.Get());
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->CloseRange(), nullptr);
  EXPECT_FLOAT_EQ(item->CloseRange()->range, 1.5f);
  const Ref<EntityType> plain(bank_.New("Item"));
  // Without a Melee class the item type itself is still made, and CloseRange() answers null.
  EXPECT_EQ(dynamic_cast<const InventoryItemType*>(plain.Get())->CloseRange(), nullptr);
}

}  // namespace close_range_pars_test
