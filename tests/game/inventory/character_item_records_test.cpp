// Which classes a stored item record may make and how a class hash names
// its class: only inventory items of "CfgVehicles" (and not a private
// base class), and the classes of "CfgWeapons" and "CfgMagazines"; the
// character's own class or a class of another root are never made from a
// record.

#include "game/inventory/character_item_records.h"

#include <string>

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "entities/entity_creation.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/config_code_compiler.h"
#include "exprscript/game_state.h"
#include "game/inventory/inventory_item_type.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace character_item_records_test {
namespace {

constexpr const char* kConfig = R"(
class CfgVehicles {
  class InventoryBase { scope = 0; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; };
  class Tin : InventoryBase { scope = 2; };
  class Survivor { scope = 2; simulation = "scripted"; model = ""; };
};
class CfgWeapons { class Knife { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; }; };
class CfgMagazines { class Clip { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; }; };
class CfgAmmo { class Slug { scope = 2; simulation = "inventoryitem"; model = ""; autoQuickbar = 0; }; };
)";

class CharacterItemRecordsTest : public entities_test::EntityTest {
 protected:
  CharacterItemRecordsTest() : compiler_(GlobalGameState()), previous_(InstallConfigCodeCompiler(&compiler_)) {
    RegisterInventoryItemTypes();
    entities_test::ParseConfig(config_, kConfig);
    GVehicleTypeBank().SetConfig(&config_);
  }
  ~CharacterItemRecordsTest() override {
    GVehicleTypeBank().Clear();
    GVehicleTypeBank().SetConfig(nullptr);
    VehicleTypeClasses().Register("inventoryitem", nullptr);
    InstallConfigCodeCompiler(previous_);
  }

  GameStateConfigCodeCompiler compiler_;
  ConfigCodeCompiler* previous_;
  ParamFile config_;
  InventoryCharacterItemRecords records_;
};

TEST_F(CharacterItemRecordsTest, OnlyInventoryItemsOfTheItemRootsMayBeMadeFromARecord) {
  const struct {
    const char* className;
    bool storable;
  } cases[] = {{"Tin", true},        {"Knife", true}, {"Clip", true}, {"Survivor", false},
               {"InventoryBase", false}, {"Slug", false}, {"Nothing", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(records_.IsStorableItemClass(c.className), c.storable) << c.className;
}

TEST_F(CharacterItemRecordsTest, AClassHashNamesItsClassInAnyCaseAndAnUnknownOneNothing) {
  std::string name;
  ASSERT_TRUE(records_.ClassNameOfHash(StoredClassHash("KNIFE"), name));
  EXPECT_EQ(name, "Knife");
  ASSERT_TRUE(records_.ClassNameOfHash(StoredClassHash("clip"), name));
  EXPECT_EQ(name, "Clip");
  EXPECT_FALSE(records_.ClassNameOfHash(StoredClassHash("Slug"), name));
  // h = h * 37 + c over the lower-case name.
  EXPECT_EQ(StoredClassHash("ab"), 97 * 37 + 98);
}

}  // namespace
}  // namespace character_item_records_test
