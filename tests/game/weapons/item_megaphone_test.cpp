/*
 * Reads megaphone settings from a small configuration and switches a megaphone on and off through
 * actions. The fixture registers the item's types before the configuration is used, and both tests
 * take their types from it by class name. One test reads range and gain from the type, the other
 * builds an item on such a type and sends it transmitter actions.
 */
#include "game/weapons/item_megaphone.h"

#include <gtest/gtest.h>

#include "entities/entity_user_actions.h"
#include "entities/entity_creation.h"
#include "game/inventory/item_transmitter.h"
#include "tests/entities/type_model_fixtures.h"

namespace item_megaphone_test {

// MutedMegaphone sets a range of 0 over the inherited 500 and leaves gain alone, so an explicit
// zero must be told apart from a missing entry.
constexpr const char* kMegaphoneConfig = R"(
class CfgVehicles {
  class MegaphoneBase { scope = 0; simulation = "itemmegaphone"; model = ""; autoQuickbar = 0; turnOffInCargo = 1; };
  class PlainMegaphone : MegaphoneBase { scope = 2; };
  class LoudMegaphone : MegaphoneBase { scope = 2; range = 500; gain = 2; };
  class MutedMegaphone : LoudMegaphone { range = 0; };
};)";

class ItemMegaphoneTest : public entities_test::TypeModelTest {
 protected:
  ItemMegaphoneTest() {
    RegisterItemMegaphoneTypes();
    UseConfig(kMegaphoneConfig);
  }
  // The registration is not tied to the fixture's lifetime, so the simulation name is set back to
  // null here.
  ~ItemMegaphoneTest() override { VehicleTypeClasses().Register("itemmegaphone", nullptr); }
};

TEST_F(ItemMegaphoneTest, RangeAndGainAreReadThroughBaseClassesWithTheirDefaultsWhenAbsent) {
  struct Case {
    const char* className;
    float range;
    float gain;
  };
  for (const Case& c : {Case{"PlainMegaphone", 1000.0f, 1.0f}, Case{"LoudMegaphone", 500.0f, 2.0f},
                        Case{"MutedMegaphone", 0.0f, 2.0f}}) {
    const auto* const type = dynamic_cast<const ItemMegaphoneType*>(BoundType(c.className));
    ASSERT_NE(type, nullptr) << c.className;
    EXPECT_EQ(type->Range(), c.range) << c.className;
    EXPECT_EQ(type->Gain(), c.gain) << c.className;
  }
}

TEST_F(ItemMegaphoneTest, AMegaphoneStaysOnInACargoWhateverItsTypeSaysAndSwitchesByTheTransmitterActions) {
  const Ref<ItemMegaphone> megaphone(new ItemMegaphone(dynamic_cast<ItemMegaphoneType*>(BoundType("LoudMegaphone"))));
  // The type inherits turnOffInCargo = 1 from MegaphoneBase, yet the item answers false.
  EXPECT_FALSE(megaphone->IsTurnOffInCargo());
  EXPECT_TRUE(megaphone->IsKindOf(NetworkObjectKind::ItemMegaphone));
  EXPECT_TRUE(megaphone->IsKindOf(NetworkObjectKind::InventoryItem));
  megaphone->PerformAction(ActionBasic(action_type::kTransmitterOn, megaphone.Get()), nullptr);
  EXPECT_TRUE(megaphone->IsOn());
  megaphone->PerformAction(ActionBasic(action_type::kTransmitterOn, megaphone.Get()), nullptr);
  EXPECT_TRUE(megaphone->IsOn()) << "on again changes nothing";
  megaphone->PerformAction(ActionBasic(action_type::kTransmitterOff, megaphone.Get()), nullptr);
  EXPECT_FALSE(megaphone->IsOn());
}

}  // namespace item_megaphone_test
