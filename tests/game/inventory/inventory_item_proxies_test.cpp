// What an item shows on its model's proxies: the attachment in the slot a
// proxy's type names (nothing for a projectile proxy of a plain item), and
// the placing of what it shows at the proxy under the item's transform,
// turned half round for a turned model.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_creation.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "tests/entities/type_model_fixtures.h"

namespace inventory_item_proxies_test {

// Builds a lamp holding a cell in its battery slot and checks which item each model proxy shows
// and where that item is placed. The slot name BatteryD ties the parts together: this table gives
// its number, the lamp accepts it, the cell fits it and the battery proxy's type names it. The
// fixture installs the table and enters the models before the config that refers to them; a test
// then calls Make for the two items and queries the lamp.
class BatterySlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override { return std::string(name) == "BatteryD" ? kBattery : -1; }
  static constexpr int32_t kBattery = 5;
};

// A lamp whose memory level holds a battery proxy 0.1 m above its origin
// and a projectile proxy, and a cell to put in.
constexpr const char* kLampModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.1, 0, -0.1], "max": [0.1, 0.3, 0.1]}]},
  {"resolution": "memory", "points": {"light": [0, 0.3, 0]},
   "proxies": [{"name": "parts\\battery", "id": 1, "position": [0, 0.1, 0]},
               {"name": "parts\\round", "id": 2, "position": [0, 0.2, 0]}]}]})";
constexpr const char* kCellModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.02, 0, -0.02], "max": [0.02, 0.05, 0.02]}]}]})";

// A proxy finds its type by the last part of its name in the model: parts\battery leads to
// Proxybattery. Proxyround names no slot, so there is no attachment for it to show.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class InventoryBase { scope = 0; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
  class Lamp : InventoryBase { scope = 2; model = "items\lamp"; attachments[] = {"BatteryD"}; };
  class Cell : InventoryBase { scope = 2; model = "items\cell"; inventorySlot = "BatteryD"; };
};
class CfgNonAIVehicles {
  class Proxybattery { scope = 2; simulation = "proxyinventory"; model = ""; inventorySlot = "BatteryD"; };
  class Proxyround { scope = 2; simulation = "proxyprojectile"; model = ""; };
};)";

class InventoryItemProxiesTest : public entities_test::TypeModelTest {
 protected:
  InventoryItemProxiesTest() {
    InstallInventorySlots(&slots_);
    RegisterInventoryItemTypes();
    lampModel_ = EnterModel("items\\lamp", kLampModel);
    cellModel_ = EnterModel("items\\cell", kCellModel);
    UseConfig(kConfig);
  }
  ~InventoryItemProxiesTest() override {
    // The items are released before their type class and the slot table are withdrawn. The table
    // is a member of this fixture, so the installed pointer must be cleared before the members are
    // destroyed.
    lamp_ = nullptr;
    cell_ = nullptr;
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    InstallInventorySlots(nullptr);
  }
  // Kept out of the constructor because a fatal assertion needs a function returning void. Such a
  // failure leaves only this function, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void Make() {
    BoundType("Lamp");
    BoundType("Cell");
    // The cast gives null when the type creates something other than an inventory item, which the
    // check below catches before either item is used.
    lamp_ = dynamic_cast<InventoryItem*>(NewVehicle("Lamp", "", false, &bank_));
    cell_ = dynamic_cast<InventoryItem*>(NewVehicle("Cell", "", false, &bank_));
    ASSERT_TRUE(lamp_ != nullptr && cell_ != nullptr);
    ASSERT_TRUE(lamp_->AddAttachment(*cell_, BatterySlots::kBattery));
  }

  BatterySlots slots_;
  LODShape* lampModel_ = nullptr;
  LODShape* cellModel_ = nullptr;
  Ref<InventoryItem> lamp_;
  Ref<InventoryItem> cell_;
};

TEST_F(InventoryItemProxiesTest, AProxyShowsTheAttachmentInTheSlotItsTypeNames) {
  ASSERT_NO_FATAL_FAILURE(Make());
  const int32_t memory = lampModel_->memoryLevel;
  ASSERT_GE(memory, 0);
  struct Case {
    const char* what;
    int32_t level;
    int32_t index;
    bool showsCell;
  };
  // The memory level lists the battery proxy first and the projectile proxy second, so 0 and 1 are
  // its valid indices and 2 is the first past the end. Levels or indices out of range answer null.
  const Case cases[] = {
      {"the battery proxy", memory, 0, true},
      {"a projectile proxy of a plain item", memory, 1, false},
      {"an index past the proxies", memory, 2, false},
      {"a level that does not exist", 40, 0, false},
      {"a negative level", -1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lamp_->GetProxyItem(c.level, c.index), c.showsCell ? cell_.Get() : nullptr) << c.what;
  }
  // With the proxy and its type unchanged, the null that follows can only come from the emptied
  // slot.
  ASSERT_TRUE(lamp_->RemoveAttachment(*cell_));
  EXPECT_EQ(lamp_->GetProxyItem(memory, 0), nullptr) << "an empty slot shows nothing";
}

TEST_F(InventoryItemProxiesTest, WhatAProxyShowsIsPlacedUnderTheItemsTransformTurnedForATurnedModel) {
  ASSERT_NO_FATAL_FAILURE(Make());
  Matrix4 at;
  // A turn of zero leaves the axes unrotated, so the directions checked below show the proxy's and
  // the model's turn alone.
  at.SetRotationY(0.0f);
  at.position = Vector3{10.0f, 2.0f, 5.0f};
  // The proxy lies where the model's points do, about its centre.
  const ProxyObject& proxy = *lamp_->GetEntityType()->LevelProxies().Get(lampModel_->memoryLevel, 0).definition;
  // Taken from the loaded definition and not from the 0.1 in the model text, because loading
  // shifts the points about the model's centre.
  const Vector3 expected = at.TransformPoint(proxy.transform.position);
  lamp_->UpdateProxyTransforms(at);
  Matrix4 placed = cell_->CurrentState().Transform();
  EXPECT_NEAR(placed.position.x, expected.x, 1e-5f);
  EXPECT_NEAR(placed.position.y, expected.y, 1e-5f);
  EXPECT_NEAR(placed.position.z, expected.z, 1e-5f);
  EXPECT_NEAR(placed.orientation.Direction().z, 1.0f, 1e-5f);

  // This bit marks the cell's model as turned. The flag is read at the next update, so the
  // transforms have to be updated again before the cell's state is looked at.
  cellModel_->loadFlags |= 1;
  lamp_->UpdateProxyTransforms(at);
  placed = cell_->CurrentState().Transform();
  EXPECT_NEAR(placed.position.y, expected.y, 1e-5f) << "turned in place";
  // Half a turn about the up axis reverses both the facing and the side axis, 1 becoming -1, and
  // leaves up as it was. A mirrored placing would reverse just one of them.
  EXPECT_NEAR(placed.orientation.Direction().z, -1.0f, 1e-5f);
  EXPECT_NEAR(placed.orientation.Aside().x, -1.0f, 1e-5f);
  EXPECT_NEAR(placed.orientation.Up().y, 1.0f, 1e-5f);
  cellModel_->loadFlags &= ~1;
}

}  // namespace inventory_item_proxies_test
