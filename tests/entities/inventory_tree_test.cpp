// The walks of an inventory tree, its enumeration, the lock word and the
// location records: a person wearing a jacket (vest) with a pouch holding
// a key in its cargo, and a backpack (back) with a hammer.

#include "entities/inventory_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/math/matrix4.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_tree_test {

// Gives the configuration's two slot names fixed numbers; other names answer -1. The comparison is
// case-sensitive, so the names in kConfig must be spelled exactly so.
class FixtureSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    // Building a std::string from a null pointer is undefined behaviour, so null is replaced
    // before the comparison.
    const std::string text(name != nullptr ? name : "");
    return text == "Back" ? 1 : text == "Vest" ? 2 : -1;
  }
};

// Back has priority 7 and Vest 3, and the lower number is walked first. The crate's 30 by 30 cargo
// has 900 cells, enough for the 600 keys of the breadth-first test as long as a key takes one
// cell. Crate is also the one class with cargoKeys, which the lock test needs.
constexpr const char* kConfig = R"(
class CfgInventorySlots { class Back { priority = 7; }; class Vest { priority = 3; }; };
class CfgVehicles {
  class Person { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back", "Vest"}; };
  class Jacket { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Vest"; itemsCargoSize[] = {3, 2}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Back"; itemSize[] = {3, 3};
    itemsCargoSize[] = {4, 4}; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {2, 2}; };
  class Key { scope = 2; simulation = "scripted"; model = ""; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
  class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {30, 30}; cargoKeys[] = {"Key"}; };
};)";

// The slot table is installed globally but owned by the fixture, so its installation must not
// outlive a test.
class InventoryTreeTest : public entities_test::EntityTest {
 protected:
  InventoryTreeTest() {
    InstallInventorySlots(&slots_);
    entities_test::ParseConfig(config_, kConfig);
    for (const char* name : {"Person", "Jacket", "Backpack", "Pouch", "Key", "Hammer"}) named_[name] = Make(name);
    // The backpack is attached before the jacket, the reverse of the order the walks must report,
    // so insertion order cannot make those tests pass.
    EXPECT_TRUE(At("Person").AddAttachment(At("Backpack")));
    EXPECT_TRUE(At("Person").AddAttachment(At("Jacket")));
    EXPECT_TRUE(At("Jacket").AddEntityInCargo(At("Pouch")));
    // This direct call succeeds although the pouch already lies in the jacket's cargo;
    // EnumerateInventory, by contrast, does not offer the pouch to a newcomer.
    EXPECT_TRUE(At("Pouch").AddEntityInCargo(At("Key")));
    EXPECT_TRUE(At("Backpack").AddEntityInCargo(At("Hammer")));
  }
  // Teardown runs from users to what they use: the entities go before their types, then the bank's
  // cache, and the slot table is uninstalled while slots_ still exists. Members are destroyed only
  // after this body, so leaving out the last call would leave a dangling pointer installed.
  ~InventoryTreeTest() override {
    named_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventorySlots(nullptr);
  }
  Ref<EntityAI> Make(const char* className) {
    // A first request inserts an empty Ref, which is filled through this reference; later requests
    // for the class find it loaded. Entities of one class therefore share one type object, as the
    // 600 keys do.
    Ref<EntityAIType>& type = types_[className];
    if (!type) {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      type = Ref<EntityAIType>(new EntityAIType(entry));
      type->Load(entry, nullptr);
    }
    return Ref<EntityAI>(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  }
  // Reaches just the six entities the constructor named. For another name, such as "Crate",
  // map::at throws std::out_of_range.
  EntityAI& At(const std::string& name) { return *named_.at(name); }
  // Entities are told apart by address, not by class: a second key from Make("Key") reads as "?",
  // not as "Key".
  std::string NameOf(const EntityAI* entity) const {
    for (const auto& [name, held] : named_) {
      if (held.Get() == entity) return name;
    }
    return "?";
  }
  // The names a walk visits until the step answers true at `stopAfter`.
  template <typename Walk>
  std::vector<std::string> Visited(Walk walk, size_t stopAfter = 100) {
    std::vector<std::string> names;
    walk([&](EntityAI& entity) {
      names.push_back(NameOf(&entity));
      // The size is tested after the name is added, so a stopAfter of 1 ends the walk at its first
      // entity. The default of 100 lies far above the six entities of the tree and lets a walk
      // finish.
      return names.size() >= stopAfter;
    });
    return names;
  }

  FixtureSlots slots_;
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  std::map<std::string, Ref<EntityAI>> named_;
};

using Names = std::vector<std::string>;

TEST_F(InventoryTreeTest, EachWalkVisitsTheTreeInItsOrder) {
  EntityAI& person = At("Person");
  struct Case {
    const char* name;
    Names all;
    Names first;
  };
  // The visitors are wrapped in generic lambdas so that Visited can take them as plain arguments
  // and hand each its own step, with the person already bound.
  const auto pre = [&](auto step) { return VisitInventoryPreOrder(person, step); };
  const auto post = [&](auto step) { return VisitInventoryPostOrder(person, step); };
  const auto bottomUp = [&](auto step) { return VisitInventoryBottomUp(person, step); };
  const auto direct = [&](auto step) { return VisitDirectChildren(person, step); };
  // The vest's priority puts the jacket before the backpack.
  EXPECT_EQ(Visited(pre), (Names{"Person", "Jacket", "Pouch", "Key", "Backpack", "Hammer"}));
  // Post-order here moves just the root to the end: inside a branch the container still comes
  // before its contents, Jacket before Pouch before Key. A caller that needs contents before their
  // container must use the bottom-up walk checked next.
  EXPECT_EQ(Visited(post), (Names{"Jacket", "Pouch", "Key", "Backpack", "Hammer", "Person"}));
  EXPECT_EQ(Visited(bottomUp), (Names{"Key", "Pouch", "Jacket", "Hammer", "Backpack", "Person"}));
  EXPECT_EQ(Visited(direct), (Names{"Jacket", "Backpack"}));
  // Stopped at the first call: exactly one entity.
  EXPECT_EQ(Visited(pre, 1), (Names{"Person"}));
  EXPECT_EQ(Visited(bottomUp, 1), (Names{"Key"}));
  // The result tells whether a step stopped the walk: true when one answered true, false when the
  // walk ran out of entities.
  EXPECT_TRUE(VisitInventoryPreOrder(person, [](EntityAI&) { return true; }));
  EXPECT_FALSE(VisitInventoryPreOrder(person, [](EntityAI&) { return false; }));
}

TEST_F(InventoryTreeTest, TheEnumerationListsTheTreeByModeAndOffersItsFreePlaces) {
  EntityAI& person = At("Person");
  const auto names = [&](EntityAI::Enumeration mode) {
    Names listed;
    for (const EntityAI* const entity : person.ListInventory(mode)) listed.push_back(NameOf(entity));
    return listed;
  };
  EXPECT_EQ(names(EntityAI::Enumeration::kPreOrder), (Names{"Person", "Jacket", "Pouch", "Key", "Backpack", "Hammer"}));
  // Level by level: the person, its two attachments, what those hold (Pouch, Hammer), then the key
  // inside the pouch.
  EXPECT_EQ(names(EntityAI::Enumeration::kBreadthFirst),
            (Names{"Person", "Jacket", "Backpack", "Pouch", "Hammer", "Key"}));
  const Ref<EntityAI> newcomer = Make("Key");
  Names offered;
  person.EnumerateInventory(*newcomer, EntityAI::Enumeration::kPreOrder, [&](const InventoryLocation& location) {
    // Each offer is recorded as its parent's name and the number of its place type. The jacket has
    // six cells but appears once, so a cargo is offered as one place and not cell by cell.
    offered.push_back(NameOf(location.parent.Get()) + ":" + std::to_string(location.type));
  });
  // The pouch lies in the jacket's cargo: its own cargo is closed to it.
  EXPECT_EQ(offered, (Names{"Jacket:3", "Backpack:3"}));
}

TEST_F(InventoryTreeTest, BreadthFirstStopsAtFiveHundredAndTwelveEntities) {
  const Ref<EntityAI> crate = Make("Crate");
  std::vector<Ref<EntityAI>> keys;
  for (int i = 0; i < 600; ++i) {
    keys.push_back(Make("Key"));
    ASSERT_TRUE(crate->AddEntityInCargo(*keys.back())) << i;
  }
  // The crate itself counts towards the limit. With 600 keys the tree has 601 entities, so the
  // breadth-first list is cut short while the pre-order list below holds them all.
  EXPECT_EQ(crate->ListInventory(EntityAI::Enumeration::kBreadthFirst).size(), EntityAI::kMaxBreadthFirst);
  EXPECT_EQ(crate->ListInventory(EntityAI::Enumeration::kPreOrder).size(), 601u);
}

TEST_F(InventoryTreeTest, AWalkGoesNoDeeperThanTheHierarchyAllowsThroughALoop) {
  // A faulty script's loop: each pouch in the other's cargo.
  const Ref<EntityAI> first = Make("Pouch");
  const Ref<EntityAI> second = Make("Pouch");
  // The cargos are filled directly, with the owner passed in, instead of through AddEntityInCargo
  // on the entity as in the other tests.
  ASSERT_TRUE(first->GetCargo()->AddEntity(first.Get(), *second));
  ASSERT_TRUE(second->GetCargo()->AddEntity(second.Get(), *first));
  size_t visited = 0;
  // Running into the depth limit does not count as being stopped by the step, so the walk still
  // answers false.
  EXPECT_FALSE(VisitInventoryPreOrder(*first, [&](EntityAI&) {
    ++visited;
    return false;
  }));
  // Each pouch has one child, so the walk meets one entity per depth. The start is at depth 0,
  // which makes kMaxDepth + 1 visits from just two distinct entities.
  EXPECT_EQ(visited, static_cast<size_t>(inventory_tree::kMaxDepth) + 1);
  EXPECT_EQ(LoggedCount("its inventory passes"), 1);
  EXPECT_FALSE(first->CanReceiveIntoCargo(*Make("Key"))) << "nothing more enters a loop";
  // The loop is undone before the two Refs go out of scope, so neither pouch is released while the
  // other's cargo still lists it.
  second->GetCargo()->RemoveEntity(second.Get(), *first);
  first->GetCargo()->RemoveEntity(first.Get(), *second);
}

TEST_F(InventoryTreeTest, TheKeyLockLeavesOtherBitsOfTheWord) {
  const Ref<EntityAI> crate = Make("Crate");
  EntityAI& key = At("Key");
  crate->LockInventory(1);
  EXPECT_TRUE(crate->IsInventoryLocked());
  // The key is accepted although the crate was not locked with it, and the lock set by
  // LockInventory(1) stays: a true result does not mean that the inventory is now open.
  ASSERT_TRUE(crate->UnlockInventoryWithKey(key));
  EXPECT_EQ(crate->InventoryLockWord(), 1u);
  crate->UnlockInventory(1);
  ASSERT_TRUE(crate->LockInventoryWithKey(key));
  // The word is compared whole, which also proves that UnlockInventory(1) removed its bit before
  // the key lock was added.
  EXPECT_EQ(crate->InventoryLockWord(), EntityAI::kKeyLock);
  EXPECT_FALSE(crate->CanAddEntityInCargo(Make("Key").Get()));
  ASSERT_TRUE(crate->UnlockInventoryWithKey(key));
  EXPECT_EQ(crate->InventoryLockWord(), 0u);
  EXPECT_FALSE(At("Backpack").LockInventoryWithKey(key)) << "no key classes";
  EXPECT_FALSE(At("Backpack").IsInventoryLocked());
}

TEST_F(InventoryTreeTest, TheSameLocationTwiceChangesTheRecordsOnce) {
  EntityAI& hammer = At("Hammer");
  // Taken by value on purpose: the entity rewrites its records as it moves, and this one is
  // compared with the previous location afterwards.
  const InventoryLocation inBackpack = hammer.CurrentLocation();
  ASSERT_EQ(inBackpack.type, InventoryPlace::kCargo);
  InventoryLocation ground;
  ground.SetGround(&hammer, kIdentityMatrix4);
  hammer.SetCurrentInventoryLocation(ground);
  // If the repeat were recorded as a move, the previous record would become the ground as well and
  // the backpack place would be lost.
  hammer.SetCurrentInventoryLocation(ground);
  EXPECT_EQ(hammer.CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_TRUE(hammer.PreviousLocation() == inBackpack) << "the repeat kept the previous record";
  hammer.SetInventoryLocationCopy(ground);
  EXPECT_TRUE(hammer.NetworkLocation() == ground);
  hammer.ClearInventoryLocation();
  EXPECT_EQ(hammer.NetworkLocation().type, InventoryPlace::kUnknown);
}

// A cargo place is written over the record the previous location leaves:
// nothing of what that record held (a ground position and turn) may show
// through, and a repeat of the current place keeps the previous record.
TEST_F(InventoryTreeTest, ACargoPlaceIsRecordedWholeOverTheRecordItReuses) {
  EntityAI& hammer = At("Hammer");
  EntityAI& pouch = At("Pouch");
  const Ref<EntityAI> crate = Make("Crate");
  ASSERT_TRUE(At("Backpack").RemoveEntityInCargo(hammer));
  Matrix4 dropped = kIdentityMatrix4;
  // The quaternion has unit length (0.36 + 0.64 = 1) and, like the position, differs from the
  // defaults, so anything left over from it would show in the checks below.
  dropped.SetFromQuaternionAndPosition(Quaternion(0.0f, 0.6f, 0.0f, 0.8f),
                                       Vector3(5.0f, 1.0f, 7.0f));
  InventoryLocation ground;
  ground.SetGround(&hammer, dropped);
  hammer.SetCurrentInventoryLocation(ground);
  ASSERT_TRUE(crate->AddEntityInCargoEx(hammer, 2, 3));
  ASSERT_TRUE(crate->RemoveEntityInCargo(hammer));
  // The moves are ground, crate, pouch. When the pouch place is written, the crate is the record
  // to keep as previous, so the one being overwritten is the ground record with its position and
  // turn.
  ASSERT_TRUE(pouch.AddEntityInCargoEx(hammer, 0, 1));

  const InventoryLocation& now = hammer.CurrentLocation();
  EXPECT_EQ(now.type, InventoryPlace::kCargo);
  EXPECT_EQ(now.parent.Get(), &pouch);
  EXPECT_EQ(now.item.Get(), &hammer);
  // The indices are compared as one vector so that a failure prints the four together.
  EXPECT_EQ(std::vector<int32_t>({now.slot, now.pxy, now.row, now.col}),
            std::vector<int32_t>({-1, -1, 0, 1}));
  EXPECT_EQ(now.pos, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(std::vector<float>({now.dir.x, now.dir.y, now.dir.z, now.dir.w}),
            std::vector<float>({0, 0, 0, 1}));
  InventoryLocation inCrate;
  inCrate.SetCargo(crate.Get(), &hammer, 2, 3);
  EXPECT_TRUE(hammer.PreviousLocation() == inCrate);

  // Names the place the hammer already has, row 0 and column 1 of the pouch, so it must count as a
  // repeat and leave the crate as the previous record.
  hammer.SetCurrentCargoLocation(&pouch, -1, 0, 1);
  EXPECT_TRUE(hammer.PreviousLocation() == inCrate) << "the repeat kept the previous record";
  ASSERT_TRUE(pouch.RemoveEntityInCargo(hammer));
}

TEST_F(InventoryTreeTest, VariablesAreKeptUnderLowerCaseNames) {
  EntityAI& key = At("Key");
  // Stored with a capital letter and read back in lower case below, so the name has to be folded
  // when it is stored.
  key.SetVariable("Quantity", GameValue(3.0f));
  GameValue value;
  ASSERT_TRUE(key.Variables().VarGet("quantity", value));
  EXPECT_FLOAT_EQ(value.GetScalar(), 3.0f);
  key.SetSpecialAIBehaviour("flee");
  // The behaviour is kept as a number; the test relies only on its being nonzero while one is set.
  EXPECT_NE(key.SpecialAIBehaviour(), 0u);
  key.SetSpecialAIBehaviour("");
  EXPECT_EQ(key.SpecialAIBehaviour(), 0u);
}

TEST_F(InventoryTreeTest, AResetEmptiesTheLockTheCargosAndTheRecords) {
  EntityAI& backpack = At("Backpack");
  backpack.LockInventory(4);
  backpack.Reset();
  EXPECT_EQ(backpack.InventoryLockWord(), 0u);
  // A reset empties the cargo but keeps the object: the hammer the constructor put there is gone
  // from it, while GetCargo still answers.
  ASSERT_NE(backpack.GetCargo(), nullptr);
  EXPECT_EQ(backpack.GetCargo()->Count(), 0);
  EXPECT_EQ(backpack.CurrentLocation().type, InventoryPlace::kUnknown);
  EXPECT_EQ(backpack.WhenDestroyed(), EntityAI::kNever);
}

}  // namespace inventory_tree_test
