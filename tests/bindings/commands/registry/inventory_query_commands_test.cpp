// Scripts look into inventories, lock them, their slots and a person's
// hands, use the quick bar and change the quantity and temperature an item
// keeps in its script variables.

#include "bindings/commands/handlers/inventory_query_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "tests/entities/entity_support.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"
#include "tests/bindings/commands/registry/inventory_command_fakes.h"
#include "world/world_network.h"

namespace vorn::test {
namespace inventory_query_commands_test {
namespace {

// Evaluates scripts that look into inventories, lock them and change item values, and compares
// their answers with a small known setup of six config classes. The fixture installs its world,
// slots, hands and network, creates entities on demand and ties each to a script variable. Items
// start on the ground at the origin and are then taken by an owner or moved into a container, and
// the tests read back either the script's text or the entity itself. Several tests run their steps
// as a sequence on one entity, so a step's expected answer depends on those before it.
constexpr const char* kQueryConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; model = ""; attachments[] = {"Back", "Melee"}; };
  class Backpack { scope = 2; model = ""; autoQuickbar = 0; inventorySlot = "Back"; itemSize[] = {2, 2}; itemsCargoSize[] = {3, 3}; };
  class Pouch { scope = 2; model = ""; autoQuickbar = 0; itemSize[] = {1, 1}; itemsCargoSize[] = {1, 1}; };
  class Hammer { scope = 2; model = ""; autoQuickbar = 0; inventorySlot = "Melee"; itemSize[] = {1, 2}; };
  class Stone { scope = 2; model = ""; autoQuickbar = 0; itemSize[] = {1, 1}; stackedMax = 20; };
  class Chest { scope = 2; model = ""; autoQuickbar = 0; itemSize[] = {3, 3}; itemsCargoSize[] = {3, 3}; cargoKeys[] = {"Stone"}; };
};)";

class InventoryQueryCommandsTest : public GameCommandsTest {
 protected:
  InventoryQueryCommandsTest() {
    // The hooks point at members of this fixture, so the destructor sets them back to null before
    // those members are gone.
    InstallEntityWorld(&world_);
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallInventoryMoveNetwork(&network_);
    const std::string text = kQueryConfig;
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    world_.makeVehicle = [this](const char* className) -> Object* {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      if (!entry) return nullptr;
      const std::string name = className;
      // A reference into the cache map: a new name gets an empty entry that is filled once, and
      // later entities of the same class share the loaded type.
      Ref<EntityAIType>& type = types_[name];
      if (!type) {
        // Everything but the survivor gets an item type. Tests here depend on item settings in the
        // config, such as the Stone's stackedMax of 20 and the Chest's cargoKeys.
        type = name == "Survivor" ? Ref<EntityAIType>(new EntityAIType(entry))
                                  : Ref<EntityAIType>(new InventoryItemType(entry));
        type->Load(entry, nullptr);
      }
      EntityAI* const made = name == "Survivor" ? static_cast<EntityAI*>(new Person(nullptr, type.Get(), CreationRecord{}))
                                                : new InventoryItem(type.Get());
      made->SetKind(ObjectKind::Vehicle);
      made_.emplace_back(made);
      return made;
    };
  }
  ~InventoryQueryCommandsTest() override {
    // Script variables live in a namespace that outlasts the fixture, so they are blanked before
    // the entities go. Types follow their entities, and the hooks are cleared last, while nothing
    // made here remains in the fixture's lists.
    for (const std::string& name : variables_) State().VarSet(name.c_str(), GameValue(), false, false, &DefaultNamespace());
    made_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventoryMoveNetwork(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
    InstallEntityWorld(nullptr);
  }

  EntityAI* Make(const char* className, const char* variable) {
    auto* const made = static_cast<EntityAI*>(world_.NewVehicle(className));
    variables_.emplace_back(variable);
    State().VarSet(variable, GameValueFromWorldObject(made), false, false, &DefaultNamespace());
    return made;
  }
  EntityAI* OnGround(const char* className, const char* variable) {
    EntityAI* const item = Make(className, variable);
    InventoryLocation ground;
    // Items share the origin as their place, since these tests ask about ownership, locks and
    // values and not about distance.
    ground.SetGround(item, kIdentityMatrix4);
    EXPECT_TRUE(LocationAddEntity(ground));
    return item;
  }
  EntityAI* Owned(const char* className, const char* variable, EntityAI& owner) {
    EntityAI* const item = OnGround(className, variable);
    EXPECT_TRUE(TakeEntityAsOwned(owner, *item)) << className;
    return item;
  }
  // The variables' names of the listed objects, in order.
  std::string Names(const char* script) {
    // Turns a script's list into the names registered with Name, separated by spaces and in the
    // list's order. An object that was not registered adds nothing to the text, so a test
    // registers the entities it expects to see.
    const GameValue list = Run(script);
    std::string names;
    for (const GameValue& element : list.GetArray()) {
      Object* const object = GameValueToWorldObject(element);
      for (const auto& [name, entity] : named_) {
        if (entity == object) names += (names.empty() ? "" : " ") + name;
      }
    }
    return names;
  }
  void Name(const std::string& name, EntityAI* entity) { named_.emplace_back(name, entity); }

  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  NamedInventorySlots slots_{"Back", "Melee"};
  PersonInventory hands_;
  RecordingMoveNetwork network_;
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> made_;
  std::vector<std::string> variables_;
  std::vector<std::pair<std::string, EntityAI*>> named_;
};

TEST_F(InventoryQueryCommandsTest, TheInventoryListsTheHandsFirstThenEachPlaceFollowedByItsContents) {
  auto* const person = static_cast<Person*>(Make("Survivor", "p"));
  EntityAI* const bag = Owned("Backpack", "b", *person);
  EntityAI* const hammer = Owned("Hammer", "h", *person);
  // Filled on the ground first: a container takes items while nothing holds it.
  EntityAI* const pouch = OnGround("Pouch", "pouch");
  EntityAI* const stone = OnGround("Stone", "s");
  InventoryLocation inPouch;
  // The pouch has a cargo of one cell, and the stone of size 1 by 1 fills it.
  inPouch.SetCargo(pouch, stone, 0, 0);
  ASSERT_TRUE(InventoryLocationMove(stone->CurrentLocation(), inPouch, true));
  // The pouch names no slot, so it goes into the cargo of the bag on the person's back. That makes
  // three levels: bag, pouch, stone.
  ASSERT_TRUE(TakeEntityAsOwned(*person, *pouch));
  ASSERT_EQ(pouch->InventoryParent(), bag);
  EntityAI* const held = OnGround("Stone", "held");
  ASSERT_TRUE(TakeEntityToHands(*person, *held));
  // The first element alone spells out std::pair, because the list's type is deduced from it; the
  // other braces are then converted to that type.
  for (auto [name, entity] : {std::pair{"bag", bag}, {"hammer", hammer}, {"pouch", pouch}, {"stone", stone},
                              {"held", held}}) {
    Name(name, entity);
  }
  // Depth first after the hands: the held stone, then the Back slot's bag with the pouch and the
  // stone inside it, and then the Melee slot's hammer.
  EXPECT_EQ(Names("itemsInInventory p"), "held bag pouch stone hammer");
  // The cargo without what its items hold.
  EXPECT_EQ(Names("itemsInCargo b"), "pouch");
  EXPECT_EQ(Names("itemsInCargo h"), "");
  EXPECT_EQ(Text("itemInHands p == held"), "true");
  EXPECT_EQ(Text("itemParent s == pouch"), "true");
  EXPECT_EQ(Text("isNull itemParent p"), "true");
}

TEST_F(InventoryQueryCommandsTest, SlotsAreNamedWithoutRegardToCaseAndAnUnknownNameFindsNothing) {
  auto* const person = static_cast<Person*>(Make("Survivor", "p"));
  Owned("Hammer", "h", *person);
  EXPECT_EQ(Text("(p itemInSlot \"MELEE\") == h"), "true");
  EXPECT_EQ(Text("isNull (p itemInSlot \"nowhere\")"), "true");
  // Back is a real slot but empty, and answers null just like the unknown name above. Null alone
  // therefore does not tell the two apart; itemHasSlot does.
  EXPECT_EQ(Text("isNull (p itemInSlot \"back\")"), "true");
  EXPECT_EQ(Text("itemEnumSlots p"), "[\"Back\",\"Melee\"]");
  EXPECT_EQ(Text("getItemSlot h"), "\"Melee\"");
  EXPECT_EQ(Text("p itemHasSlot \"back\""), "true");
  EXPECT_EQ(Text("h itemHasSlot \"back\""), "false");
}

TEST_F(InventoryQueryCommandsTest, SlotLocksAnswerByRoleAndByWhatWasLocked) {
  Make("Survivor", "p");
  // Unlocking answers true only for a slot that was locked. The same call after the lock below
  // succeeds.
  EXPECT_EQ(Text("p setSlotLock [\"Back\", false]"), "false");  // not locked
  EXPECT_EQ(Text("p setSlotLock [\"Back\", true]"), "true");
  EXPECT_EQ(Text("p getSlotLock \"back\""), "true");
  EXPECT_EQ(Text("p getSlotLock \"melee\""), "false");
  EXPECT_EQ(Text("p setSlotLock [\"Nowhere\", true]"), "false");
  EXPECT_EQ(Text("p setSlotLock [\"Back\"]"), "error " + std::to_string(EvalDim));
  EXPECT_EQ(Text("p setSlotLock [\"Back\", false]"), "true");
  NotTheServerNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // A client only asks; the answer does not tell what the server did.
  EXPECT_EQ(Text("p setSlotLock [\"Melee\", false]"), "true");
  // The lock is read again with the former network back in place, where Back was already unlocked
  // before the client took over.
  InstallWorldNetwork(previous);
  EXPECT_EQ(Text("p getSlotLock \"back\""), "false");
}

TEST_F(InventoryQueryCommandsTest, TheHandsKeepTheirFirstLock) {
  auto* const person = static_cast<Person*>(Make("Survivor", "p"));
  EntityAI* const first = OnGround("Stone", "s");
  OnGround("Stone", "t");
  // The second lock must not replace the first. Unlocking likewise works only with the item that
  // is locked, so unlocking t leaves s in place.
  Run("p lockItemToHands s; p lockItemToHands t");
  EXPECT_EQ(person->LockedInHands(), first);
  Run("p unlockItemFromHands t");
  EXPECT_EQ(person->LockedInHands(), first);
  Run("p unlockItemFromHands s");
  EXPECT_EQ(person->LockedInHands(), nullptr);
}

TEST_F(InventoryQueryCommandsTest, TheInventoryStaysLockedWhileEitherScriptLockIsSet) {
  OnGround("Backpack", "b");
  OnGround("Stone", "key");
  struct Step {
    const char* script;
    const char* locked;
  };
  // The steps build on each other. The first two set both locks, the third removes one and the
  // inventory stays locked by the other, and the fourth opens it. The last two set the plain lock
  // again and open it with an item, although the Backpack lists no keys.
  const Step steps[] = {
      {"lockInventory b", "true"},           {"lockInventoryFromScript b", "true"},
      {"unlockInventory b", "true"},         {"ulockInventoryFromScript b", "false"},
      {"lockInventory b", "true"},           {"b unlockInventoryWithKey key", "false"},
  };
  for (const Step& step : steps) {
    Run(step.script);
    EXPECT_EQ(Text("isLockedInventory b"), step.locked) << step.script;
  }
  EXPECT_EQ(Text("isLockedInventory objNull"), "<null>");
}

TEST_F(InventoryQueryCommandsTest, OnlyAListedKeyLocksButAnyEntityOpensTheScriptLock) {
  OnGround("Chest", "c");
  OnGround("Stone", "key");
  OnGround("Pouch", "other");
  // The Chest's cargoKeys name Stone alone, so the Pouch cannot lock it. Opening does not consult
  // that list, so the same Pouch does open it at the end.
  Run("c lockInventoryWithKey other");
  EXPECT_EQ(Text("isLockedInventory c"), "false");
  Run("c lockInventoryWithKey key");
  EXPECT_EQ(Text("isLockedInventory c"), "true");
  Run("c unlockInventoryWithKey other");
  EXPECT_EQ(Text("isLockedInventory c"), "false");
}

TEST_F(InventoryQueryCommandsTest, WithoutAQuickBarNoIndexFits) {
  auto* const person = static_cast<Person*>(Make("Survivor", "p"));
  OnGround("Stone", "s");
  // Asked from the person and not written as a number, since valid indices run from 0 to length -
  // 1. Both -1 and length lie just outside, even when the bar has no places at all.
  const int32_t length = person->GetQuickBarSize();
  for (const std::string& index : {std::string("-1"), std::to_string(length)}) {
    EXPECT_EQ(Text(("p setEntityToQuickBarIndex [s, " + index + "]").c_str()), "false") << index;
  }
  EXPECT_EQ(Text("p getQuickBarIndexOfEntity s"), "-1");
  EXPECT_EQ(Text("p setEntityToQuickBarIndex [s]"), "error " + std::to_string(EvalDim));
  if (length > 0) {
    // A fractional index loses its fraction: 0.4 lands on index 0, as the next query shows.
    EXPECT_EQ(Text("p setEntityToQuickBarIndex [s, 0.4]"), "true");
    EXPECT_EQ(Text("p getQuickBarIndexOfEntity s"), "0");
  }
}

TEST_F(InventoryQueryCommandsTest, QuantityIsHeldToStackedMaxOnlyWhenAdded) {
  OnGround("Stone", "s");
  Run("s setQuantity 15");
  struct Case {
    const char* script;
    const char* answer;
  };
  // Run in order, starting from 15. Adding 100 would give 115 and is held to 20; adding -50 would
  // give -30 and is held to 0. Setting 100 is not limited, and the later attempt with a value that
  // is not a number leaves that 100 alone.
  const Case cases[] = {
      {"s addQuantity 100", "20"},
      {"s addQuantity -50", "0"},
      {"s setQuantity 100; quantity s", "100"},
      {"maxQuantity s", "20"},
      {"s setQuantity (log -1); quantity s", "100"},  // not a number: nothing changes
      {"objNull addQuantity 3", "0"},
      {"quantity objNull", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  EXPECT_EQ(Text("s addQuantity \"x\""), "error " + std::to_string(EvalType));
}

TEST_F(InventoryQueryCommandsTest, TemperatureIsKeptInTheItemsVariables) {
  EntityAI* const stone = OnGround("Stone", "s");
  // An item that never had a temperature set reads as 0.
  EXPECT_EQ(Text("getTemperature s"), "0");
  Run("s setTemperature 36.5");
  EXPECT_EQ(Text("getTemperature s"), "36.5");
  Run("s setTemperature (log -1)");
  EXPECT_EQ(Text("getTemperature s"), "36.5");
  GameValue stored;
  // Reads the entity's variables directly, to show that the value lives there under this name and
  // not in a separate field.
  EXPECT_TRUE(stone->Variables().VarGet("temperature", stored));
  EXPECT_EQ(Text("typeName airTemperature"), "\"SCALAR\"");
}

TEST_F(InventoryQueryCommandsTest, AContainerIsNeverMovedIntoWhatItHolds) {
  EntityAI* const outer = OnGround("Backpack", "outer");
  EntityAI* const inner = OnGround("Backpack", "inner");
  InventoryLocation inOuter;
  // The inner backpack is 2 by 2 and fits the outer one's 3 by 3 cargo.
  inOuter.SetCargo(outer, inner, 0, 0);
  ASSERT_TRUE(InventoryLocationMove(inner->CurrentLocation(), inOuter, true));
  // Size would allow the outer bag into the inner one as well, so the refusal has to come from the
  // nesting. If it were accepted, each bag would be the other's parent and a walk up the parents
  // would never end.
  Run("inner moveToInventory outer");
  EXPECT_EQ(inner->InventoryParent(), outer);
  EXPECT_EQ(outer->InventoryParent(), nullptr);
  EXPECT_FALSE(inner->HasEntityInCargo(outer));
}

TEST_F(InventoryQueryCommandsTest, ASynchronizedNameLongerThanAVariablesIsRefused) {
  auto* const person = static_cast<Person*>(Make("Survivor", "p"));
  // Tries both sides of the limit: 1025 characters are dropped and 1024 are kept, so exactly one
  // record may remain, and its length tells which one it is.
  Run(("p synchronizeVariable [\"" + std::string(1025, 'v') + "\", 1]").c_str());
  Run(("p synchronizeVariable [\"" + std::string(1024, 'w') + "\", 1]").c_str());
  std::vector<SynchronizedVariableRecord> records;
  person->OwnSynchronizedVariableRecords(records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name.size(), 1024u);
}

}  // namespace
}  // namespace inventory_query_commands_test
}  // namespace vorn::test
