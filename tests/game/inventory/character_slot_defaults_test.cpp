#include "game/inventory/character_slot_defaults.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <string>
#include <vector>

#include "entities/entity_ai_type.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_slots.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// Every well-known slot declared, two of the body slots with a priority of
// their own; "Hands" spelt as the table should hand it back.
constexpr const char* kSlots =
    "class CfgSlots {"
    " class Slot_Shoulder { name = \"Shoulder\"; priority = 3; };"
    " class Slot_Melee { name = \"Melee\"; }; class Slot_Bow { name = \"Bow\"; };"
    " class Slot_Headgear { name = \"Headgear\"; }; class Slot_Mask { name = \"Mask\"; };"
    " class Slot_Eyewear { name = \"Eyewear\"; }; class Slot_Hands { name = \"Hands\"; };"
    " class Slot_Gloves { name = \"Gloves\"; }; class Slot_Armband { name = \"Armband\"; };"
    " class Slot_Vest { name = \"Vest\"; }; class Slot_Body { name = \"Body\"; priority = 9; };"
    " class Slot_Back { name = \"Back\"; }; class Slot_Hips { name = \"Hips\"; };"
    " class Slot_Legs { name = \"Legs\"; }; class Slot_Feet { name = \"Feet\"; };"
    " class Slot_Magazine { name = \"Magazine\"; }; class Slot_Magazine2 { name = \"Magazine2\"; };"
    " class Slot_Magazine3 { name = \"Magazine3\"; }; };";

// "Carrier" inherits one key of "CarrierBase"; "Marker" makes a type that
// is no inventory entity type.
constexpr const char* kVehicles =
    "class CfgVehicles {"
    " class Item { scope = 2; simulation = \"inventoryitem\"; model = \"\"; };"
    " class HeadgearEmpty : Item {}; class FeetEmpty : Item {}; class HandsEmpty : Item {};"
    " class Marker { scope = 2; simulation = \"camera\"; model = \"\"; };"
    " class CarrierBase : Item { emptyFeet = \"FeetEmpty\"; };"
    " class Carrier : CarrierBase { emptyheadgear = \"HeadgearEmpty\"; emptyHands = \"HandsEmpty\";"
    "   emptyGloves = \"\"; emptyBody = \"Marker\"; };"
    " class Dressed : Item { attachments[] = {\"Body\", \"Feet\"}; }; };";

// Each test binds its types from the two config strings joined into one, so that slots_ and the
// vehicle classes come from the same source.
class CharacterSlotDefaultsTest : public entities_test::TypeModelTest {
 protected:
  CharacterSlotDefaultsTest() {
    RegisterInventoryItemTypes();
    UseConfig(std::string(kSlots) + kVehicles);
    slots_.Load(config_);
  }
  // The registration of "inventoryitem" outlives the fixture, so it is taken back here to keep it
  // from reaching later tests.
  ~CharacterSlotDefaultsTest() override { VehicleTypeClasses().Register("inventoryitem", nullptr); }

  EntityAIType& Type(const char* name) {
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(name));
    EXPECT_NE(type, nullptr) << name;
    return *type;
  }
  int32_t Id(const char* name) const { return slots_.SlotId(name); }

  InventorySlots slots_;
};

TEST_F(CharacterSlotDefaultsTest, DeclaredAttachmentsAreKept) {
  EntityAIType& dressed = Type("Dressed");
  // "Dressed" declares Body and Feet, so the list is not empty and none of the default slots may
  // be added or put in their place.
  SetDefaultAttachmentSlots(dressed, slots_);
  const std::vector<AttachmentSlotInfo>& attachments = dressed.Inventory().attachments;
  ASSERT_EQ(attachments.size(), 2U);
  EXPECT_STREQ(attachments[0].displayName.CStr(), "Body");
  EXPECT_STREQ(attachments[1].displayName.CStr(), "Feet");
}

TEST_F(CharacterSlotDefaultsTest, WithoutAttachmentsTheFifteenBodySlotsComeInOrder) {
  EntityAIType& item = Type("Item");
  SetDefaultAttachmentSlots(item, slots_);
  const std::vector<AttachmentSlotInfo>& attachments = item.Inventory().attachments;
  // The config declares eighteen slots, but the three magazine slots are not body slots and must
  // stay out.
  ASSERT_EQ(attachments.size(), 15U);
  for (int32_t position = 0; position < 15; ++position) {
    const AttachmentSlotInfo& info = attachments[static_cast<size_t>(position)];
    EXPECT_EQ(info.slotId, Id(kStandardSlotNames[position])) << position;
    // The name as the slot table holds it, in its own letter case.
    EXPECT_STREQ(info.displayName.CStr(), slots_.SlotName(info.slotId));
    // Letter case is ignored because the spelling in kStandardSlotNames need not match that of the
    // config; the line above already demands the table's exact spelling.
    EXPECT_EQ(strcasecmp(info.displayName.CStr(), kStandardSlotNames[position]), 0);
    EXPECT_TRUE(info.iconName.IsEmpty());
  }
  // The priorities come from the slot table: Shoulder at position 0 declares 3 and Body at
  // position 10 declares 9. Hands at position 6 declares none and gets the default.
  EXPECT_EQ(attachments[0].priority, 3);
  EXPECT_EQ(attachments[10].priority, 9);
  EXPECT_EQ(attachments[6].priority, InventorySlots::kDefaultPriority);

  // A second call finds the slots filled and adds nothing.
  SetDefaultAttachmentSlots(item, slots_);
  EXPECT_EQ(item.Inventory().attachments.size(), 15U);
}

TEST_F(CharacterSlotDefaultsTest, EmptySlotTypesFollowTheBodySlotOrder) {
  EntityAIType& carrier = Type("Carrier");
  LoadEmptySlotTypes(carrier, carrier.GetConfigClass(), slots_);
  const std::vector<EmptySlotType>& empty = carrier.Inventory().emptySlotTypes;
  // Headgear (key in another letter case), Body (no inventory type), Feet
  // (from the base class); Hands is never read, Gloves is empty.
  struct Expected {
    const char* slot;
    const char* className;
  };
  // Order follows the body slots, not the config: emptyFeet is declared first, in the base class,
  // yet comes last. A class that exists but is no inventory type, as "Marker" for Body, still
  // gives an entry, with a null type, so readers of the list must allow for null.
  const Expected expected[] = {{"Headgear", "HeadgearEmpty"}, {"Body", nullptr}, {"Feet", "FeetEmpty"}};
  ASSERT_EQ(empty.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(empty[i].slotId, Id(expected[i].slot)) << expected[i].slot;
    if (expected[i].className == nullptr) {
      EXPECT_EQ(empty[i].type, nullptr) << expected[i].slot;
    } else {
      ASSERT_NE(empty[i].type, nullptr) << expected[i].slot;
      EXPECT_STREQ(empty[i].type->GetClassName().CStr(), expected[i].className);
    }
  }

  // The list grows and is not emptied first.
  LoadEmptySlotTypes(carrier, carrier.GetConfigClass(), slots_);
  // Three entries per call, so two calls leave six. A caller wanting a fresh list has to empty it
  // beforehand.
  EXPECT_EQ(carrier.Inventory().emptySlotTypes.size(), 2 * std::size(expected));
}

TEST_F(CharacterSlotDefaultsTest, UndeclaredSlotsGiveNoEntries) {
  // Never loaded, so it knows no slot name. "Carrier" has its empty-slot keys all the same, and
  // they are passed over without an entry.
  const InventorySlots undeclared;
  EntityAIType& carrier = Type("Carrier");
  LoadEmptySlotTypes(carrier, carrier.GetConfigClass(), undeclared);
  EXPECT_TRUE(carrier.Inventory().emptySlotTypes.empty());
  EntityAIType& item = Type("Item");
  SetDefaultAttachmentSlots(item, undeclared);
  EXPECT_TRUE(item.Inventory().attachments.empty());
}

}  // namespace
