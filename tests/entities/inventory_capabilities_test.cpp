// What may enter and leave an inventory: a person with back, vest, hips
// and feet slots, a jacket and a backpack with cargo, pouches, a hammer, a
// key; the lock word, slot locks, priorities, the configuration's
// conditions and cargo filters, and items made straight into an inventory.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_conditions.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_capabilities_test {

// Tests the rules for attaching items to slots and putting them into cargo, on entities built from
// one configuration text. The slot table turns slot names into numbers, and the fixture installs
// it, parses the text and makes entities whose types are loaded once per class name. The tests
// then set the questions (the Can... calls) against the operations that change the inventory. The
// two differ on purpose in several tests: an operation may accept what the question refuses, and
// tests use this to reach states they could not otherwise set up.
class FixtureSlots final : public InventorySlotTable {
 public:
  // The name is folded to lower case before the lookup, so "Back" from the configuration finds the
  // key "back" and gives 1. A null name is treated as an empty one, which is not in the map, and
  // gives -1 like any unknown slot.
  int32_t FindSlot(const char* name) const override {
    static const std::map<std::string, int32_t> kIds = {{"back", 1}, {"vest", 2}, {"hips", 3}, {"feet", 4}};
    std::string lower(name != nullptr ? name : "");
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = kIds.find(lower);
    return found != kIds.end() ? found->second : -1;
  }
};
// These numbers must stay equal to the ones in FindSlot's map: tests pass them directly, while the
// configuration reaches the same slots by name.
constexpr int32_t kBack = 1;
constexpr int32_t kVest = 2;
constexpr int32_t kHips = 3;
constexpr int32_t kFeet = 4;

// Several classes differ in one point so that a test can isolate it. SortingPouch inherits Pouch's
// sizes and slot and adds only the cargo permission; Back and Hips share priority 7 to force a
// tie; Backpack lists two slots, and their order matters. Changing a size, a slot list or a
// priority here can change what several tests prove.
constexpr const char* kConfig = R"(
class CfgInventorySlots {
  class Back { priority = 7; };
  class Vest { priority = 3; };
  class Hips { priority = 7; };
  class Feet { };
};
class CfgVehicles {
  class Person { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back", "Vest", "Hips", "Feet"}; };
  class Jacket { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Vest"; itemSize[] = {2, 2};
    itemsCargoSize[] = {3, 2}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {"Back", "Hips"};
    itemSize[] = {3, 3}; itemsCargoSize[] = {4, 4}; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Hips"; itemSize[] = {1, 1};
    itemsCargoSize[] = {2, 2}; };
  class SortingPouch : Pouch { allowOwnedCargoManipulation = 1; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
  class Boots { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Feet"; };
  class Stuck { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Feet"; attachmentCondition = "false";
    conditionDetach = "false"; };
  class Sealed { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 3};
    conditionCargoIn = "false"; conditionCargoOut = "false"; };
  class Wallet { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 3}; cargoSingleItemMode = 1;
    cargoKeys[] = {"Key"}; };
  class ToolBox { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 3}; cargoClass = "Hammer"; };
  class Tray { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {3, 3}; cargoIncludes[] = {"Pouch"};
    cargoExcludes[] = {"SortingPouch"}; };
  class Key { scope = 2; simulation = "scripted"; model = ""; };
};)";

class InventoryCapabilitiesTest : public entities_test::EntityTest {
 protected:
  // The configuration must be parsed before the first Make, since Type looks each class up in
  // config_.
  InventoryCapabilitiesTest() {
    InstallInventorySlots(&slots_);
    entities_test::ParseConfig(config_, kConfig);
    person_ = Make("Person");
    jacket_ = Make("Jacket");
    backpack_ = Make("Backpack");
    hammer_ = Make("Hammer");
  }
  // Entities are let go before the types they were built on, and the slot table is uninstalled
  // last. It was installed by address and slots_ dies with this fixture, so a pointer left
  // installed would dangle into the next test.
  ~InventoryCapabilitiesTest() override {
    person_ = jacket_ = backpack_ = hammer_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventorySlots(nullptr);
  }

  // The first request for a class creates and loads its type; later ones return the same object,
  // so entities of one class share a type. The map owns it, and the raw pointer is good until
  // types_ is cleared.
  EntityAIType* Type(const char* className) {
    Ref<EntityAIType>& type = types_[className];
    if (!type) {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
      type = Ref<EntityAIType>(new EntityAIType(entry));
      type->Load(entry, nullptr);
    }
    return type.Get();
  }
  // Each call gives a new entity owned by the returned reference. In an expression such as
  // *Make("Boots") that reference lasts only to the end of the full statement, so the entity
  // survives it only if something else has taken a reference.
  Ref<EntityAI> Make(const char* className) {
    return Ref<EntityAI>(new EntityAI(nullptr, Type(className), CreationRecord{}));
  }
  // Copies the slots in the order the entity keeps them and does no sorting, so the order tests
  // see the entity's own arrangement.
  static std::vector<int32_t> Slots(const EntityAI& entity) {
    std::vector<int32_t> slots;
    for (const EntityAttachment& attachment : entity.Attachments()) slots.push_back(attachment.slot);
    return slots;
  }

  // Members are destroyed in reverse order of declaration, so the entities come after the types,
  // and the types after the configuration and the slot table they were made with.
  FixtureSlots slots_;
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
  Ref<EntityAI> person_;
  Ref<EntityAI> jacket_;
  Ref<EntityAI> backpack_;
  Ref<EntityAI> hammer_;
};

// --- the lock word and slot locks ---------------------------------------------------------------------

TEST_F(InventoryCapabilitiesTest, TheLockWordRefusesAttachmentAndCargoTestsWhileTheQueriesStillAnswer) {
  // The backpack and the hammer are put in place before the lock word is shared, because the tests
  // refuse everything once it is nonzero.
  ASSERT_TRUE(person_->CanAddAttachmentEx(backpack_.Get(), kBack));
  ASSERT_TRUE(person_->AddAttachment(*backpack_, kBack));
  ASSERT_TRUE(backpack_->CanAddEntityInCargo(hammer_.Get()));
  ASSERT_TRUE(backpack_->AddEntityInCargo(*hammer_));
  uint32_t shared = 2;
  // Both entities are given the address of the same local variable, so one assignment to it locks
  // or frees both without another call.
  for (EntityAI* const entity : {person_.Get(), backpack_.Get()}) entity->ShareInventoryLockWord(&shared);
  const Ref<EntityAI> boots = Make("Boots");
  const Ref<EntityAI> other = Make("Hammer");
  struct Case {
    const char* name;
    bool answer;
  };
  // The answers are computed while this array is being built, with the word still at 2; the loop
  // below only reports them. Moving the array past the reset to 0 would test the unlocked state
  // instead.
  const Case refused[] = {
      {"CanAddAttachment", person_->CanAddAttachment(boots.Get())},
      {"CanAddAttachmentEx", person_->CanAddAttachmentEx(boots.Get(), kFeet)},
      {"CanPlaceAttachment", person_->CanPlaceAttachment(boots.Get())},
      {"CanRemoveAttachment", person_->CanRemoveAttachment(backpack_.Get())},
      {"CanSwapAttachment", person_->CanSwapAttachment(*backpack_, *Make("Backpack"))},
      {"CanAddEntityInCargo", backpack_->CanAddEntityInCargo(other.Get())},
      {"CanAddEntityInCargoEx", backpack_->CanAddEntityInCargoEx(other.Get(), 0, 3)},
      {"CanRemoveEntityInCargo", backpack_->CanRemoveEntityInCargo(hammer_.Get())},
      {"CanSwapItem", backpack_->CanSwapItem(*hammer_, *other)},
  };
  for (const Case& c : refused) EXPECT_FALSE(c.answer) << c.name;
  // What is already held can still be asked about under the lock, including the hammer two levels
  // below the person.
  EXPECT_TRUE(person_->HasAttachment(backpack_.Get()));
  EXPECT_TRUE(person_->HasAttachmentEx(backpack_.Get(), kBack));
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_TRUE(person_->HasOwnedEntity(hammer_.Get()));
  shared = 0;
  EXPECT_TRUE(person_->CanAddAttachmentEx(boots.Get(), kFeet));
  EXPECT_TRUE(backpack_->CanRemoveEntityInCargo(hammer_.Get()));
  // The word is a local variable and the entities are fixture members that outlive it, so the
  // address has to be withdrawn before the test returns.
  for (EntityAI* const entity : {person_.Get(), backpack_.Get()}) entity->ShareInventoryLockWord(nullptr);
}

TEST_F(InventoryCapabilitiesTest, ALockedSlotRefusesEvenWhenFreeAndUnlocksOnce) {
  const Ref<EntityAI> boots = Make("Boots");
  EXPECT_TRUE(person_->SetSlotLock(kFeet, true));
  EXPECT_TRUE(person_->SetSlotLock(kFeet, true)) << "locking twice keeps one entry";
  // Locks are a set and not a count: after two locks there is one entry, so the single unlock
  // below frees the slot and a second unlock returns false.
  EXPECT_EQ(person_->AttachmentLocks().size(), 1u);
  EXPECT_FALSE(person_->CanAddAttachmentEx(boots.Get(), kFeet));
  EXPECT_FALSE(person_->CanAddAttachment(boots.Get()));
  EXPECT_TRUE(person_->SetSlotLock(kFeet, false));
  EXPECT_FALSE(person_->SetSlotLock(kFeet, false)) << "an unlocked slot unlocked again";
  EXPECT_TRUE(person_->CanAddAttachmentEx(boots.Get(), kFeet));
}

// --- slots ------------------------------------------------------------------------------------------

TEST_F(InventoryCapabilitiesTest, ASlotTheTypeLacksIsRefusedByTheTestButNotByTheAttachItself) {
  const Ref<EntityAI> boots = Make("Boots");
  EXPECT_FALSE(jacket_->CanAddAttachmentEx(boots.Get(), kFeet)) << "the jacket has no slots";
  EXPECT_FALSE(person_->CanAddAttachmentEx(boots.Get(), kBack)) << "the boots do not fit the back";
  EXPECT_FALSE(person_->CanAddAttachmentEx(boots.Get(), -1));
  // The jacket's type has no slots, yet the attach succeeds because the boots list Feet; on kBack
  // it fails because they do not. Code that must respect the parent's slots has to ask
  // CanAddAttachmentEx first.
  EXPECT_TRUE(jacket_->AddAttachment(*boots, kFeet));
  EXPECT_FALSE(jacket_->AddAttachment(*Make("Boots"), kBack)) << "only the item's side is checked";
  EXPECT_EQ(boots->CurrentLocation().type, InventoryPlace::kAttachment);
  EXPECT_EQ(boots->CurrentLocation().slot, kFeet);
  EXPECT_EQ(boots->CurrentLocation().parent.Get(), jacket_.Get());
}

TEST_F(InventoryCapabilitiesTest, AttachmentsStaySortedBySlotPriorityEqualOnesInAttachOrder) {
  // Priorities: vest 3, back 7, hips 7, feet 128.
  struct Order {
    std::vector<int32_t> attach;
    std::vector<int32_t> sorted;
  };
  // In the first row back is attached before hips, in the second after it; both have priority 7,
  // so the attach order decides between them. Vest with 3 comes first and feet with 128 last,
  // whenever they were attached.
  const Order orders[] = {
      {{kFeet, kBack, kVest, kHips}, {kVest, kBack, kHips, kFeet}},
      {{kHips, kFeet, kBack, kVest}, {kVest, kHips, kBack, kFeet}},
      {{kVest, kFeet}, {kVest, kFeet}},
  };
  for (const Order& order : orders) {
    const Ref<EntityAI> person = Make("Person");
    std::vector<Ref<EntityAI>> items;
    for (const int32_t slot : order.attach) {
      // The item must list the slot it is meant for. A Backpack lists both Back and Hips, so it
      // serves for either of them.
      items.push_back(Make(slot == kVest ? "Jacket" : slot == kFeet ? "Boots" : "Backpack"));
      ASSERT_TRUE(person->CanAddAttachmentEx(items.back().Get(), slot)) << slot;
      ASSERT_TRUE(person->AddAttachment(*items.back(), slot)) << slot;
      EXPECT_EQ(person->FindAttachment(slot), items.back().Get());
    }
    EXPECT_EQ(Slots(*person), order.sorted);
  }
}

TEST_F(InventoryCapabilitiesTest, TheFirstFreeSlotFollowsTheItemTypesOrder) {
  const Ref<EntityAI> first = Make("Backpack");
  const Ref<EntityAI> second = Make("Backpack");
  // No slot is given, so the item type's list {"Back", "Hips"} is walked: the first backpack takes
  // the back, the second finds it occupied and goes to the hips.
  ASSERT_TRUE(person_->AddAttachment(*first));
  ASSERT_TRUE(person_->AddAttachment(*second));
  EXPECT_EQ(person_->FindAttachment(kBack), first.Get());
  EXPECT_EQ(person_->FindAttachment(kHips), second.Get());
  EXPECT_FALSE(person_->CanAddAttachment(Make("Backpack").Get())) << "both its slots taken";
  EXPECT_TRUE(person_->CanPlaceAttachment(Make("Backpack").Get())) << "occupied slots allowed";
  EXPECT_TRUE(person_->CanRemoveAttachment(first.Get()));
  // The backpack lies on the back, but naming the feet still removes it: the item alone identifies
  // the attachment. A second removal finds nothing and returns false.
  EXPECT_TRUE(person_->RemoveAttachmentEx(*first, kFeet)) << "the slot is not looked at";
  EXPECT_FALSE(person_->HasAttachment(first.Get()));
  EXPECT_FALSE(person_->RemoveAttachment(*first));
  EXPECT_EQ(Slots(*person_), (std::vector<int32_t>{kHips}));
}

// --- containers -------------------------------------------------------------------------------------

TEST_F(InventoryCapabilitiesTest, AContainerNeverGoesIntoItselfOrAnythingItHolds) {
  const Ref<EntityAI> pouch = Make("Pouch");
  const Ref<EntityAI> inner = Make("Pouch");
  // This builds a chain: the person wears the backpack, which holds the pouch, which holds the
  // inner pouch.
  ASSERT_TRUE(person_->AddAttachment(*backpack_, kBack));
  ASSERT_TRUE(backpack_->AddEntityInCargo(*pouch));
  ASSERT_TRUE(pouch->AddEntityInCargo(*inner));
  const Ref<EntityAI> newcomer = Make("Pouch");
  struct Case {
    const char* name;
    EntityAI* parent;
    EntityAI* item;
  };
  // Here parent is the container asked and item is what would go in. The first row is not a matter
  // of room: a 1 by 1 pouch would fit a 2 by 2 cargo with one cell taken, so it is refused for
  // being the container itself.
  const Case cases[] = {
      {"into its own cargo", pouch.Get(), pouch.Get()},
      {"into what it holds directly", pouch.Get(), backpack_.Get()},
      {"into what it holds two levels down", inner.Get(), backpack_.Get()},
      {"the wearer into its backpack", backpack_.Get(), person_.Get()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.parent->CanReceiveIntoCargo(*c.item)) << c.name;
    EXPECT_FALSE(c.parent->CanAddEntityInCargo(c.item)) << c.name;
  }
  EXPECT_FALSE(inner->CanAddAttachmentEx(backpack_.Get(), kBack)) << "nor attached to it";
  // The same inner pouch does accept an unrelated one, so the refusals above are not a blanket no
  // from that container.
  EXPECT_TRUE(inner->CanReceiveIntoCargo(*newcomer));
  EXPECT_TRUE(person_->HasOwnedEntity(inner.Get()));
  EXPECT_FALSE(person_->HasOwnedEntity(newcomer.Get()));
}

TEST_F(InventoryCapabilitiesTest, ABagInAnotherBagsCargoTakesItemsOnlyWhenItsTypeAllows) {
  struct Case {
    const char* bag;
    bool takes;
  };
  // Both bags have the same sizes, so allowOwnedCargoManipulation alone accounts for the different
  // answers once the bag lies in the backpack.
  for (const Case& c : {Case{"Pouch", false}, Case{"SortingPouch", true}}) {
    const Ref<EntityAI> bag = Make(c.bag);
    const Ref<EntityAI> item = Make("Key");
    EXPECT_TRUE(bag->CanAddEntityInCargo(item.Get())) << c.bag << " on its own";
    ASSERT_TRUE(backpack_->AddEntityInCargo(*bag));
    // The test sets the parent by hand after the cargo add, and clears it again before the
    // removal, so that the next bag starts with an empty backpack.
    bag->SetHierarchyParent(backpack_.Get());
    EXPECT_EQ(bag->CanAddEntityInCargo(item.Get()), c.takes) << c.bag;
    bag->SetHierarchyParent(nullptr);
    ASSERT_TRUE(backpack_->RemoveEntityInCargo(*bag));
  }
}

TEST_F(InventoryCapabilitiesTest, TheCargoFiltersAndConditionsOfTheConfiguration) {
  struct Case {
    const char* parent;
    const char* item;
    bool admitted;
  };
  // SortingPouch derives from Pouch and so matches the include as well as the exclude; the exclude
  // wins. A Key matches neither list of the Tray and is refused because an include list is
  // present.
  const Case cases[] = {
      {"ToolBox", "Hammer", true},   {"ToolBox", "Key", false},        // cargoClass
      {"Tray", "Pouch", true},       {"Tray", "SortingPouch", false},  // excluded though included
      {"Tray", "Key", false},                                          // not included
      {"Sealed", "Key", false},                                        // conditionCargoIn
      {"Wallet", "Key", true},
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> parent = Make(c.parent);
    EXPECT_EQ(parent->CanAddEntityInCargo(Make(c.item).Get()), c.admitted) << c.parent << " " << c.item;
  }
  // One item at most.
  const Ref<EntityAI> wallet = Make("Wallet");
  // The temporary reference ends with this statement, so the cargo's own reference is what keeps
  // the key in the wallet for the next check.
  ASSERT_TRUE(wallet->AddEntityInCargo(*Make("Key")));
  EXPECT_FALSE(wallet->CanAddEntityInCargo(Make("Key").Get()));
  // Out: the parent's condition; the item's detach condition.
  const Ref<EntityAI> sealed = Make("Sealed");
  const Ref<EntityAI> kept = Make("Key");
  // The add itself does not consult conditionCargoIn, which refused the same class in the table
  // above. That is what lets a key get inside so that conditionCargoOut can be tested.
  ASSERT_TRUE(sealed->AddEntityInCargo(*kept));
  EXPECT_FALSE(sealed->CanRemoveEntityInCargo(kept.Get()));
  const Ref<EntityAI> stuck = Make("Stuck");
  EXPECT_FALSE(person_->CanAddAttachmentEx(stuck.Get(), kFeet));
  // Likewise AddAttachment ignores the attachmentCondition that made the question above say no,
  // and the boots' place is filled to test conditionDetach.
  ASSERT_TRUE(person_->AddAttachment(*stuck, kFeet));
  EXPECT_FALSE(person_->CanRemoveAttachment(stuck.Get()));
}

TEST_F(InventoryCapabilitiesTest, OnlyATypeListingKeysLocksOrUnlocksWithAKeyOfThoseClasses) {
  const Ref<EntityAI> key = Make("Key");
  // Without a key list even a Key is refused; the list is not read as "any key" when it is absent.
  EXPECT_FALSE(backpack_->CanLockInventoryWithKey(*key)) << "no cargoKeys";
  EXPECT_FALSE(backpack_->CanUnlockInventoryWithKey(*key));
  const Ref<EntityAI> wallet = Make("Wallet");
  EXPECT_TRUE(wallet->CanLockInventoryWithKey(*key));
  EXPECT_TRUE(wallet->CanUnlockInventoryWithKey(*key));
  EXPECT_FALSE(wallet->CanLockInventoryWithKey(*hammer_)) << "not a key class";
}

// --- made straight into an inventory ----------------------------------------------------------------

TEST_F(InventoryCapabilitiesTest, AnItemMadeIntoAnInventoryIsKeptOnlyWhereItFits) {
  struct Case {
    const char* name;
    const char* className;
    bool kept;
  };
  // ToolBox takes only the class Hammer, so a Backpack is turned away by the class filter.
  const Case cases[] = {
      {"into the cargo", "Hammer", true},
      {"a class the cargo refuses", "Backpack", false},
  };
  for (const Case& c : cases) {
    const Ref<EntityAI> box = Make("ToolBox");
    auto* const made = new EntityAI(nullptr, Type(c.className), CreationRecord{});
    const Ref<EntityAI> watch(made);
    // The test world hands out this prepared entity when the inventory asks for a new one, which
    // lets the test hold a reference and watch what becomes of it.
    world_.nextVehicle = made;
    EntityAI* const created = box->CreateEntityInCargo(c.className);
    EXPECT_EQ(created != nullptr, c.kept) << c.name;
    // For the Hammer the count is 2, the watch and the cargo; for the Backpack it is 1, the watch
    // alone.
    EXPECT_EQ(box->HasEntityInCargo(made), c.kept) << c.name;
    // Only the test's own reference is left of one that did not fit.
    EXPECT_EQ(made->RefCounter(), c.kept ? 2 : 1) << c.name;
    ASSERT_FALSE(world_.vehicleNames.empty());
    // The class name reaches the world in both rows, so the item is created first and only then
    // judged for fit.
    EXPECT_EQ(world_.vehicleNames.back(), c.className);
  }
  const Ref<EntityAI> person = Make("Person");
  auto* const boots = new EntityAI(nullptr, Type("Boots"), CreationRecord{});
  world_.nextVehicle = boots;
  EXPECT_EQ(person->CreateAttachment("Boots"), boots);
  EXPECT_EQ(person->FindAttachment(kFeet), boots);
  // Person has no itemsCargoSize, so there is no cargo to create into and the result is null.
  EXPECT_EQ(person->CreateEntityInCargo("Hammer"), nullptr) << "no cargo";
}

TEST_F(InventoryCapabilitiesTest, SwapAndReplaceTestsByWhereThePresentItemLies) {
  ASSERT_TRUE(backpack_->AddEntityInCargoEx(*hammer_, 0, 0));
  const Ref<EntityAI> key = Make("Key");
  EXPECT_TRUE(backpack_->CanSwapItem(*hammer_, *key));
  EXPECT_TRUE(backpack_->CanReplaceItem(*hammer_, *key));
  ASSERT_TRUE(person_->AddAttachment(*jacket_, kVest));
  // The present item lies in the vest slot, so the newcomer is tested against that slot: another
  // Jacket fits, while Boots list only Feet.
  EXPECT_TRUE(person_->CanSwapItem(*jacket_, *Make("Jacket")));
  EXPECT_FALSE(person_->CanSwapItem(*jacket_, *Make("Boots"))) << "the boots do not fit the vest";
  const Ref<EntityAI> loose = Make("Key");
  EXPECT_FALSE(person_->CanReplaceItem(*loose, *key)) << "lies nowhere";
  InventoryLocation ground;
  // The same question with the same two items changes from no to yes once the present item has a
  // ground location, although the person holds neither of them.
  ground.SetGround(loose.Get(), kIdentityMatrix4);
  loose->SetCurrentInventoryLocation(ground);
  EXPECT_TRUE(person_->CanReplaceItem(*loose, *key));
}

}  // namespace inventory_capabilities_test
