// Scripts make items inside an entity's inventory: "createInInventory"
// finds the first place of the tree that takes the item (a slot of the
// entity, else a container it holds), "createInCargo" only the entity's own
// cargo; an item that finds no place is dropped and the answer is null.

#include "bindings/commands/handlers/inventory_creation_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "tests/entities/entity_support.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/registry/inventory_command_fakes.h"
#include "world/world_network.h"

namespace vorn::test {
namespace inventory_creation_commands_test {
namespace {

constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; model = ""; attachments[] = {"Back"}; };
  class Backpack { scope = 2; model = ""; inventorySlot = "Back"; itemSize[] = {2, 2}; itemsCargoSize[] = {2, 2}; };
  class Hammer { scope = 2; model = ""; itemSize[] = {1, 2}; };
  class Crate { scope = 2; model = ""; };
};)";

class InventoryCreationCommandsTest : public GameCommandsTest {
 protected:
  InventoryCreationCommandsTest() {
    InstallEntityWorld(&world_);
    InstallInventorySlots(&slots_);
    const std::string text = kConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    world_.makeVehicle = [this](const char* className) -> Object* {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      if (!entry) return nullptr;
      Ref<EntityAIType>& type = types_[className];
      if (!type) {
        type = Ref<EntityAIType>(new EntityAIType(entry));
        type->Load(entry, nullptr);
      }
      auto* const made = new EntityAI(nullptr, type.Get(), CreationRecord{});
      made->SetKind(ObjectKind::Vehicle);
      made_.emplace_back(made);
      return made;
    };
  }
  ~InventoryCreationCommandsTest() override {
    for (const char* name : {"survivor", "bag", "crate", "made"}) {
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    }
    made_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

  EntityAI* Make(const char* className, const char* variable) {
    auto* const made = static_cast<EntityAI*>(world_.NewVehicle(className));
    State().VarSet(variable, GameValueFromWorldObject(made), false, false, &DefaultNamespace());
    return made;
  }
  // Runs the creation into "made"; the entity it answered.
  EntityAI* Made(const std::string& script) {
    Run(("made = " + script).c_str());
    EXPECT_EQ(Error(), EvalOK) << script << ": " << ErrorText();
    return GameValueToWorldEntityAI(State().VarGet("made", false, &DefaultNamespace()));
  }
  // Entities made so far that something still holds besides this test.
  size_t Held() const {
    size_t held = 0;
    for (const Ref<EntityAI>& entity : made_) held += entity->RefCounter() > 1 ? 1 : 0;
    return held;
  }

  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  NamedInventorySlots slots_{"Back"};
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> made_;
};

TEST_F(InventoryCreationCommandsTest, CreateInInventoryTakesTheEntitysSlotFirstThenAContainerItHolds) {
  EntityAI* const survivor = Make("Survivor", "survivor");
  EntityAI* const bag = Made("survivor createInInventory \"Backpack\"");
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(survivor->FindAttachment(0), bag);
  EXPECT_EQ(bag->InventoryParent(), survivor);
  // The survivor has no cargo and its slot is taken: the hammer goes into
  // the backpack it wears.
  EntityAI* const hammer = Made("survivor createInInventory \"Hammer\"");
  ASSERT_NE(hammer, nullptr);
  EXPECT_TRUE(bag->HasEntityInCargo(hammer));
  EXPECT_EQ(hammer->InventoryParent(), bag);
}

TEST_F(InventoryCreationCommandsTest, CreateInCargoFillsOnlyTheEntitysOwnCargo) {
  EntityAI* const bag = Make("Backpack", "bag");
  // Two cells high each: two hammers fill the two-by-two cargo.
  EntityAI* const first = Made("bag createInCargo \"Hammer\"");
  EntityAI* const second = Made("bag createInCargo \"Hammer\"");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(bag->HasEntityInCargo(first));
  EXPECT_TRUE(bag->HasEntityInCargo(second));
  EXPECT_EQ(bag->GetCargo()->Count(), 2);
}

TEST_F(InventoryCreationCommandsTest, AnItemWithNoPlaceIsDroppedAndTheAnswerIsTheNullObject) {
  Make("Crate", "crate");
  Make("Backpack", "bag");
  Make("Survivor", "survivor");
  Run("bag createInCargo \"Hammer\"; bag createInCargo \"Hammer\"");
  ASSERT_EQ(Error(), EvalOK) << ErrorText();
  const size_t heldBefore = Held();
  for (const char* script : {
           "isNull (crate createInCargo \"Hammer\")",      // no cargo
           "isNull (crate createInInventory \"Hammer\")",  // no slot, no cargo
           "isNull (bag createInCargo \"Hammer\")",        // full
           "isNull (bag createInCargo \"Nothing\")",       // no such class
           "isNull (survivor createInInventory \"\")",
           "isNull (survivor createInCargo \"Hammer\")",
           "isNull (objNull createInInventory \"Hammer\")",
       }) {
    EXPECT_EQ(Text(script), "true") << script;
  }
  // What was made for nothing is gone again.
  EXPECT_EQ(Held(), heldBefore);
}

TEST_F(InventoryCreationCommandsTest, OnlyTheServerCreates) {
  Make("Backpack", "bag");
  NotTheServerNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  for (const std::string command : {"createInInventory", "createInCargo"}) {
    EXPECT_EQ(Text(("bag " + command + " \"Hammer\"").c_str()), "error " + std::to_string(EvalAccess));
    EXPECT_NE(ErrorText().find(command), std::string::npos) << ErrorText();
  }
  InstallWorldNetwork(previous);
  EXPECT_EQ(made_.size(), 1u);
}

}  // namespace
}  // namespace inventory_creation_commands_test
}  // namespace vorn::test
