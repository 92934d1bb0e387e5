// The inventory natives over the entities' own cargo grids and records.

#include "bindings/scripting/entity_ai_inventory_operations.h"

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/entity_inventory_natives.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/inventory_fixture.h"

namespace entity_ai_inventory_operations_test {

using game::test::NativeResult;
using game::test::TrackedArgument;

// Runs the cargo natives against a real entity's grid instead of a fake one. The fixture parses
// two small classes, a pack with a cargo grid and a can without one, and installs the operations
// object that is under test. The tests place a can in the pack, then compare what the natives and
// the operations report about its position, size and free cells. Rows and columns change order
// between calls, which is what many of the checks pin down.
class EntityAIInventoryOperationsTest : public testing::Test {
 protected:
  EntityAIInventoryOperationsTest() {
    entities_test::ParseConfig(config_, R"(class CfgVehicles {
      class Pack { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 3}; };
      class Can { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
    };)");
    game::InstallInventoryOperations(&operations_);
    pack_ = Make("Pack");
  }
  // The operations object is a member, so it is uninstalled before it dies. The pack goes before
  // the types it was made from, and the types before the bank's cache; config_ outlives them all.
  ~EntityAIInventoryOperationsTest() override {
    game::InstallInventoryOperations(nullptr);
    pack_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
  }
  // The entity is given a plain pointer to its type, so types_ keeps a reference for the length of
  // the test. Each call makes a new type, even for a class already used.
  Ref<EntityAI> Make(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return Ref<EntityAI>(new EntityAI(nullptr, types_.back().Get(), CreationRecord{}));
  }
  // Prepares the result as an int before the call and reads it back as one; yes-or-no natives are
  // read the same way, as 1 or 0.
  static int32_t Ask(void (*native)(zrn::Instance*, void**, zrn::Variable*), zrn::Instance* self,
                     void** arguments = nullptr) {
    zrn::Variable result = NativeResult(zrn::kKindInt);
    native(self, arguments, &result);
    return result.value.i;
  }

  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  game::EntityAIInventoryOperations operations_;
  Ref<EntityAI> pack_;
};

TEST_F(EntityAIInventoryOperationsTest, TheCargoNativesReadTheEntitysGrid) {
  const Ref<EntityAI> can = Make("Can");
  // The can is 1 wide and 2 high, so placed at row 1, column 2 it covers (1, 2) and (2, 2) of a
  // grid 4 wide and 3 high.
  ASSERT_TRUE(pack_->GetCargo()->AddEntityAt(pack_.Get(), *can, 1, 2));
  zrn::Variable cargo = NativeResult(zrn::kKindClass);
  game::EntityGetCargo(pack_.Get(), nullptr, &cargo);
  ASSERT_EQ(cargo.value.p, pack_->GetCargo());
  auto* const grid = static_cast<zrn::Instance*>(pack_->GetCargo());
  EXPECT_EQ(Ask(&game::CargoGetWidth, grid), 4);
  EXPECT_EQ(Ask(&game::CargoGetHeight, grid), 3);
  EXPECT_EQ(Ask(&game::CargoGetItemCount, grid), 1);
  // The item put at row 1, column 2: its position gives the column first.
  int32_t index = 0;
  int32_t first = -7;
  int32_t second = -7;
  void* position[] = {&index, &first, &second};
  game::CargoGetItemPos(grid, position, nullptr);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  game::CargoGetItemSize(grid, position, nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  int32_t cell[] = {2, 2};
  void* on[] = {&cell[0], &cell[1]};
  zrn::Variable found = NativeResult(zrn::kKindClass);
  game::CargoFindEntityInCargoOn(grid, on, &found);
  EXPECT_EQ(found.value.p, can.Get()) << "the lower cell of the two it covers";
  // Row 2 times width 4 plus column 2.
  EXPECT_EQ(Ask(&game::CargoGrid2Index, grid, on), 10);
  TrackedArgument item(can.Get());
  int32_t row = 1;
  int32_t column = 3;
  void* move[] = {item.Cell(), &row, &column};
  EXPECT_EQ(Ask(&game::CargoCanMoveEntityInCargoEx, grid, move), 1);
  // Two cells high from row 2 would need row 3, but the last row is 2. From row 1 the can just
  // fitted.
  row = 2;
  EXPECT_EQ(Ask(&game::CargoCanMoveEntityInCargoEx, grid, move), 0) << "past the bottom";
  EXPECT_TRUE(operations_.HasEntityInCargo(*pack_, can.Get()));
  EXPECT_TRUE(operations_.HasEntityInCargoEx(*pack_, can.Get(), 1, 2));
  // The can does cover (2, 2), but only the cell it was placed at counts here.
  EXPECT_FALSE(operations_.HasEntityInCargoEx(*pack_, can.Get(), 2, 2));
  EXPECT_EQ(operations_.CurrentLocation(*can).type, InventoryPlace::kCargo);
}

TEST_F(EntityAIInventoryOperationsTest, AnEntityWithoutCargoAnswersNone) {
  const Ref<EntityAI> can = Make("Can");
  EXPECT_EQ(operations_.GetCargo(*can), nullptr);
  EXPECT_EQ(operations_.GetProxyCargoCount(*can), 0);
  EXPECT_EQ(operations_.GetProxyCargo(*can, 0), nullptr);
  EXPECT_FALSE(operations_.HasEntityInCargo(*can, pack_.Get()));
  EXPECT_TRUE(operations_.CargoItems(*can).empty()) << "not a cargo";
}

}  // namespace entity_ai_inventory_operations_test
