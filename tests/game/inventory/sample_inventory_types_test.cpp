// The inventory of the sample configuration: its slot table, the
// backpack's cargo and the survivor's attachment slots.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_ai_type.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/proxy_types.h"
#include "game/inventory/clothing.h"
#include "game/inventory/equipment_item_types.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_slots.h"
#include "models/shape_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/source_tree.h"

namespace {

class SampleInventoryTest : public entities_test::BankTest {
 protected:
  SampleInventoryTest() {
    RegisterInventoryItemTypes();
    RegisterEquipmentItemTypes();
    std::string text = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    EXPECT_FALSE(text.empty());
    // The player characters live above the inventory: here the survivor's
    // inventory is read as a plain entity's.
    const std::string player = "simulation = \"vornplayer\";";
    if (const size_t at = text.find(player); at != std::string::npos) text.replace(at, player.size(), "simulation = \"scripted\";");
    UseConfig(vorn::test::WithoutLineComments(text));
    slots_.Load(config_);
    InstallInventorySlots(&slots_);
  }
  ~SampleInventoryTest() override {
    InstallInventorySlots(nullptr);
    bank_.ReleaseCache();
    bank_.Clear();
    // The models the made entities asked for (none of the sample's is
    // built here) stay cached until the bank lets them go.
    GShapeBank().ClearCaches();
    for (const char* word : {"inventoryitem", "clothing", "itemoptics", "itemsuppressor", "itemmap", "itemwatch"}) {
      VehicleTypeClasses().Register(word, nullptr);
    }
  }

  InventorySlots slots_;
};

TEST_F(SampleInventoryTest, SlotsBackpackAndSurvivor) {
  for (const char* name : {"Headgear", "Body", "Back", "Hips", "Hands", "Feet", "Magazine"}) {
    EXPECT_GE(slots_.SlotId(name), 0) << name;
  }
  EXPECT_EQ(slots_.StandardPriority(StandardSlot::Back), 30);

  const Ref<EntityType> backpack(bank_.New("Backpack_Sample"));
  auto* const item = dynamic_cast<InventoryItemType*>(backpack.Get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Cargo().width, 4);
  EXPECT_EQ(item->Cargo().height, 3);
  EXPECT_TRUE(item->HasCargoSpace());
  EXPECT_EQ(item->GetInventorySlot(0), slots_.SlotId("Back"));

  const Ref<EntityType> survivor(bank_.New("SurvivorM_Sample"));
  auto* const person = dynamic_cast<EntityAIType*>(survivor.Get());
  ASSERT_NE(person, nullptr);
  const std::vector<AttachmentSlotInfo>& attachments = person->Inventory().attachments;
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0].slotId, slots_.SlotId("Back"));
  EXPECT_EQ(attachments[0].priority, 30);
  EXPECT_EQ(attachments[1].slotId, slots_.SlotId("Feet"));
  EXPECT_EQ(attachments[1].priority, 60);
  EXPECT_STREQ(attachments[1].displayName.CStr(), "Feet");
  EXPECT_FALSE(Logged("CfgInventorySlots")) << "every slot the survivor names is described";
}

// Packed as the sample mission packs it: the tree of the backpack lists
// the backpack and its three items in every order.
TEST_F(SampleInventoryTest, ThePackedBackpacksTreeListsFourEntities) {
  const Ref<Object> backpack(NewVehicle("Backpack_Sample", "", false, &bank_));
  ASSERT_TRUE(backpack && backpack->IsKindOf(NetworkObjectKind::EntityAI));
  auto& bag = static_cast<EntityAI&>(*backpack);
  std::vector<Ref<Object>> items;
  for (const char* name : {"Hammer", "CannedBeans", "CannedBeans"}) {
    items.emplace_back(NewVehicle(name, "", false, &bank_));
    ASSERT_TRUE(items.back() && items.back()->IsKindOf(NetworkObjectKind::EntityAI)) << name;
    ASSERT_TRUE(bag.AddEntityInCargo(static_cast<EntityAI&>(*items.back()))) << name;
  }
  for (const EntityAI::Enumeration mode : {EntityAI::Enumeration::kPreOrder, EntityAI::Enumeration::kPostOrder,
                                           EntityAI::Enumeration::kBottomUp, EntityAI::Enumeration::kBreadthFirst}) {
    EXPECT_EQ(bag.ListInventory(mode).size(), 4u) << static_cast<int>(mode);
  }
  bag.GetCargo()->Clear();
}

// The sample's garments: a jacket with a cargo that makes its wearer 1.5
// times as visible, and boots that halve the footstep noise.
TEST_F(SampleInventoryTest, TheJacketAndTheBootsAreGarments) {
  const Ref<EntityType> jacketType(bank_.New("Jacket_Sample"));
  const auto* const jacket = dynamic_cast<ClothingType*>(jacketType.Get());
  ASSERT_NE(jacket, nullptr);
  EXPECT_EQ(jacket->GetInventorySlot(0), slots_.SlotId("Body"));
  EXPECT_EQ(jacket->Cargo().width, 3);
  EXPECT_EQ(jacket->Cargo().height, 2);
  EXPECT_FLOAT_EQ(jacket->VisionMultiplier() * jacket->VisionSizeMultiplier(), 1.5f);
  const Ref<EntityType> bootsType(bank_.New("Boots_Sample"));
  const auto* const boots = dynamic_cast<ClothingType*>(bootsType.Get());
  ASSERT_NE(boots, nullptr);
  EXPECT_EQ(boots->GetInventorySlot(0), slots_.SlotId("Feet"));
  EXPECT_FLOAT_EQ(boots->NoiseMultiplier(), 0.5f);

  // Worn by the survivor, which has a slot for the boots but none for the
  // jacket.
  const Ref<EntityType> survivorType(bank_.New("SurvivorM_Sample"));
  auto* const personType = dynamic_cast<EntityAIType*>(survivorType.Get());
  ASSERT_NE(personType, nullptr);
  const Ref<EntityAI> survivor(new EntityAI(nullptr, personType, CreationRecord{}));
  const Ref<Object> shoes(NewVehicle("Boots_Sample", "", false, &bank_));
  ASSERT_TRUE(shoes && CastToClothing(shoes.Get()) != nullptr);
  EntityAI& wearer = *survivor;
  ASSERT_TRUE(wearer.AddAttachment(static_cast<EntityAI&>(*shoes)));
  EXPECT_FLOAT_EQ(WearerStepNoiseFactor(wearer), 0.5f);
  EXPECT_FLOAT_EQ(WearerVisibilityFactor(wearer), 1.0f);
  ASSERT_TRUE(wearer.RemoveAttachment(static_cast<EntityAI&>(*shoes)));
}

}  // namespace
