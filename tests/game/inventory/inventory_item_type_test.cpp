#include "game/inventory/inventory_item_type.h"

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_item.h"
#include "tests/entities/type_model_fixtures.h"

namespace {

// A can with a memory level holding only the first of the two box points,
// and a tin with both pairs.
constexpr const char* kCanModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"boundingbox_min": [-0.5, 0, -0.5]}}]})";
constexpr const char* kTinModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"boundingbox_min": [0.2, 0.4, -0.2], "boundingbox_max": [-0.2, 0, 0.2],
                                       "boundingbox_min2": [0, 0, 0], "boundingbox_max2": [0.1, 0.1, 0.1]}}]})";

const char* const kConfig =
    "class CfgVehicles {"
    " class InventoryBase { scope = 0; simulation = \"inventoryitem\"; model = \"\"; autoQuickbar = 0; };"
    " class Can : InventoryBase { scope = 2; model = \"items\\can\"; };"
    " class Tin : InventoryBase { scope = 2; model = \"items\\tin\"; turnOffInCargo = 0; oldpower = 0;"
    "   stackedMax = 5; physLayer = \"item_small\"; autoQuickbar = 1; carveNavmesh = 1; class Melee {};"
    "   energyResources[] = {{\"power\", 0.05}, {\"bad\"}, {1, 2}};"
    "   dexterityCondition = \"true\"; dexterityModifier = 0.3; };"
    " class Loose : InventoryBase { scope = 2; model = \"\"; dispersionCondition = \"true\"; };"
    " class NoQuickbar { scope = 2; simulation = \"inventoryitem\"; model = \"\"; }; };";

class InventoryItemTypeTest : public entities_test::TypeModelTest {
 protected:
  InventoryItemTypeTest() {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
  }
  ~InventoryItemTypeTest() override { VehicleTypeClasses().Register("inventoryitem", nullptr); }

  const InventoryItemType* Type(const char* name) {
    EntityType* const type = BoundType(name);
    return dynamic_cast<const InventoryItemType*>(type);
  }
};

TEST_F(InventoryItemTypeTest, AbsentKeysKeepTheirDefaultsAndGivenOnesAreRead) {
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  EXPECT_TRUE(can->TurnOffInCargo());
  EXPECT_TRUE(can->OldPower());
  EXPECT_FALSE(can->HasMelee());
  EXPECT_EQ(can->StackedMax(), 0);
  EXPECT_TRUE(can->EnergyResources().empty());

  const InventoryItemType* const tin = Type("Tin");
  ASSERT_NE(tin, nullptr);
  EXPECT_FALSE(tin->TurnOffInCargo());
  EXPECT_FALSE(tin->OldPower());
  EXPECT_TRUE(tin->HasMelee());
  EXPECT_TRUE(tin->AutoQuickbar());
  EXPECT_TRUE(tin->CarveNavmesh());
  EXPECT_EQ(tin->StackedMax(), 5);
  EXPECT_EQ(tin->PhysLayer(), "item_small");
  EXPECT_EQ(tin->DexterityCondition(), "true");
  EXPECT_FLOAT_EQ(tin->DexterityModifier(), 0.3f);
  // Only the pair of a text and a number is a resource.
  ASSERT_EQ(tin->EnergyResources().size(), 1u);
  EXPECT_EQ(tin->EnergyResources()[0].name, "power");
  EXPECT_FLOAT_EQ(tin->EnergyResources()[0].rate, 0.05f);
}

TEST_F(InventoryItemTypeTest, RequiredEntriesAreReportedWhenMissing) {
  // A condition without its modifier, and a class without "autoQuickbar".
  // The bank keeps links only: a made type is held, or it is never freed.
  EXPECT_TRUE(Ref<EntityType>(bank_.New("Loose")));
  EXPECT_TRUE(Reported("dispersionModifier"));
  EXPECT_TRUE(Ref<EntityType>(bank_.New("NoQuickbar")));
  EXPECT_TRUE(Reported("autoQuickbar"));
}

TEST_F(InventoryItemTypeTest, TheBoxesComeFromBothMemoryPointsOrTheModel) {
  EnterModel("items\\can", kCanModel);
  EnterModel("items\\tin", kTinModel);
  const InventoryItemType* const can = Type("Can");
  ASSERT_NE(can, nullptr);
  const LODShape* const canModel = can->GetShape();
  ASSERT_NE(canModel, nullptr);
  EXPECT_EQ(can->BoundingBox().minimum, canModel->minMax[0]);
  EXPECT_EQ(can->BoundingBox().maximum, canModel->minMax[1]);
  EXPECT_FALSE(can->HasSecondBox());

  const InventoryItemType* const tin = Type("Tin");
  ASSERT_NE(tin, nullptr);
  // The box spans the two points component by component (the first point
  // holds the larger x and y, the second the larger z).
  LODShape* const tinModel = tin->GetShape();
  ASSERT_NE(tinModel, nullptr);
  const Vector3 first = tinModel->MemoryPoint("boundingbox_min", nullptr);
  const Vector3 second = tinModel->MemoryPoint("boundingbox_max", nullptr);
  EXPECT_EQ(tin->BoundingBox().minimum, Vector3(second.x, second.y, first.z));
  EXPECT_EQ(tin->BoundingBox().maximum, Vector3(first.x, first.y, second.z));
  EXPECT_NEAR(tin->BoundingBox().maximum.y - tin->BoundingBox().minimum.y, 0.4f, 1e-5f);
  EXPECT_TRUE(tin->HasSecondBox());
  EXPECT_NEAR(tin->SecondBoundingBox().maximum.x - tin->SecondBoundingBox().minimum.x, 0.1f, 1e-5f);
}

TEST_F(InventoryItemTypeTest, ItsObjectsAreInventoryItemsOfTheType) {
  const Ref<Object> made(NewVehicle("Can", "", false, &bank_));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::InventoryItem));
  const auto* const item = dynamic_cast<const InventoryItem*>(made.Get());
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->GetEntityType()->GetClassName().CStr(), "Can");
  // Item types never need an instance kept for them.
  EXPECT_FALSE(Ref<EntityType>(bank_.New("Can"))->NeedsPermanentInstance());
}

TEST(ItemTypeCategory, NamesTheLayerMaskOfAPhysicsLayer) {
  const std::pair<const char*, uint32_t> cases[] = {{"house", 0x8},           {"door", 0x800},
                                                    {"fence", 0x20000},       {"item_small", 0x800000},
                                                    {"item_large", 0x1000000}, {"", 0x8},
                                                    {"rock", 0x8}};
  for (const auto& [text, mask] : cases) EXPECT_EQ(ItemTypeCategory(text), mask) << text;
}

}  // namespace
