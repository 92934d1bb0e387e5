// Deleting an inventory entity with what it holds: contents before their
// containers and the entity last, the carrying person told of each item,
// the network told on the server, and an entity outside the world's
// vehicle lists only taken out of the World's bookkeeping.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_network.h"
#include "objects/object_world.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace entity_ai_deletion_test {

// The models are empty, so entities can be made without a shape. The backpack's cargo of 4 by 3
// has room for the rifle or the hammer that the tests put in it.
constexpr const char* kDeletionConfig = R"(class CfgVehicles {
  class Backpack { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {2, 2}; itemsCargoSize[] = {4, 3}; };
  class Rifle { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
  class Magazine { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
};)";

// Lets a test choose the server or the client side. The server side is the default, so tests of
// the client path have to clear the flag before they delete.
class DeletionNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// An entity that attaches items directly, as the attach operations do.
class Mount final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Sets both ends of the link: the parent's attachment list, which holds a reference to the item,
  // and the item's own location, which names parent and slot. With one end missing, walking down
  // to the contents and looking up to the holder would disagree.
  void Attach(int32_t slot, EntityAI& item) {
    MutableAttachments().push_back({slot, Ref<EntityAI>(&item)});
    InventoryLocation location;
    location.SetAttachment(this, &item, slot);
    item.SetCurrentInventoryLocation(location);
  }
};

class CarryingPerson final : public Person {
 public:
  using Person::Person;
  void Attach(int32_t slot, EntityAI& item) {
    MutableAttachments().push_back({slot, Ref<EntityAI>(&item)});
    InventoryLocation location;
    location.SetAttachment(this, &item, slot);
    item.SetCurrentInventoryLocation(location);
  }
  // Records the call in place of the base class's handling, so the order of the items can be
  // compared. The hands links are therefore not cleared here, which is why the test of those links
  // uses a plain Person.
  void RemoveDeletedItem(EntityAI& item) override { told.push_back(&item); }
  std::vector<EntityAI*> told;
};

class EntityAIDeletionTest : public entities_test::EntityTest {
 protected:
  // Installs pointers to the fixture's own members, which are already built when this body runs.
  EntityAIDeletionTest() {
    entities_test::ParseConfig(config_, kDeletionConfig);
    InstallObjectNetwork(&objectNetwork_);
    InstallObjectWorld(&objects_);
  }
  // The fixture's types are released before the bank's cache, and both installed pointers are
  // withdrawn before the members they point to are destroyed.
  ~EntityAIDeletionTest() override {
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallObjectWorld(nullptr);
    InstallObjectNetwork(nullptr);
  }

  // Makes a new type at each call, even for a class name already used. The vector's reference
  // keeps it alive, so the raw pointer returned stays valid when the vector grows.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  // A networked entity of the world's vehicle lists, its id the one given.
  template <typename T = EntityAI>
  Ref<T> Make(const char* className, int32_t id) {
    Ref<T> made(new T(nullptr, Type(className), CreationRecord{}));
    // The kind decides which way a deletion goes: as Vehicle the entity is really deleted, while
    // the test that switches to Primary sees it only moved out.
    made->SetKind(ObjectKind::Vehicle);
    made->SetNetworkId(NetworkId{2, static_cast<uint32_t>(id)});
    return made;
  }
  // Gives the ids in the order they were sent, repeats included. The creator part is left out,
  // since Make gives the same one to all its entities.
  std::vector<uint32_t> DeletedIds() const {
    std::vector<uint32_t> ids;
    for (const NetworkId& id : network_.deleted) ids.push_back(id.id);
    return ids;
  }

  DeletionNetwork objectNetwork_;
  entities_test::OneObjectWorld objects_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

TEST_F(EntityAIDeletionTest, ABackpackGoesAfterTheWeaponAndTheWeaponAfterItsMagazine) {
  // The class name matters little here; the person only needs some type. The chain built below is
  // person, backpack in slot 7, rifle in its cargo, magazine in the rifle's slot 3.
  const Ref<CarryingPerson> person = Make<CarryingPerson>("Backpack", 1);
  const Ref<EntityAI> backpack = Make("Backpack", 10);
  const Ref<Mount> rifle = Make<Mount>("Rifle", 11);
  const Ref<EntityAI> magazine = Make("Magazine", 12);
  person->Attach(7, *backpack);
  ASSERT_TRUE(backpack->GetCargo()->AddEntity(backpack.Get(), *rifle));
  rifle->Attach(3, *magazine);

  backpack->DeleteFromWorld();
  EXPECT_TRUE(magazine->IsMarkedDeleted());
  EXPECT_TRUE(rifle->IsMarkedDeleted());
  EXPECT_TRUE(backpack->IsMarkedDeleted());
  EXPECT_FALSE(person->IsMarkedDeleted());
  // The deletion, then the server hook's ask (which the network passes
  // over for an id it has already sent).
  std::vector<uint32_t> expected = {12, 12, 11, 11, 10, 10};
  // Each id comes twice in a row, so an item is completely dealt with before its container's turn.
  EXPECT_EQ(DeletedIds(), expected) << "magazine, weapon, backpack";
  // The local references keep all three entities alive after their deletion, so comparing the
  // recorded pointers is still valid.
  const std::vector<EntityAI*> told = {magazine.Get(), rifle.Get(), backpack.Get()};
  EXPECT_EQ(person->told, told) << "the carrying person hears of each";
}

TEST_F(EntityAIDeletionTest, OnAClientTheDestroyedHookOnlyMarksTheEntity) {
  // As a client the server hook sends nothing more, so each id appears once: the hammer's 11, then
  // the backpack's 10.
  objectNetwork_.server = false;
  const Ref<EntityAI> backpack = Make("Backpack", 10);
  const Ref<EntityAI> hammer = Make("Hammer", 11);
  ASSERT_TRUE(backpack->GetCargo()->AddEntity(backpack.Get(), *hammer));
  backpack->DeleteWithContents();
  EXPECT_TRUE(hammer->IsMarkedDeleted());
  EXPECT_TRUE(backpack->IsMarkedDeleted());
  EXPECT_EQ(DeletedIds(), (std::vector<uint32_t>{11, 10})) << "the deletion alone, no second ask";
}

TEST_F(EntityAIDeletionTest, AnEntityOutsideTheVehicleListsIsOnlyTakenOutOfTheWorld) {
  entities_test::FakeList list{0};
  const Ref<EntityAI> crate = Make("Backpack", 10);
  const Ref<EntityAI> hammer = Make("Hammer", 11);
  ASSERT_TRUE(crate->GetCargo()->AddEntity(crate.Get(), *hammer));
  // Changed only after the cargo is filled, so that the contents are in place and can be seen to
  // stay unmarked.
  crate->SetKind(ObjectKind::Primary);
  crate->SetList(list.Get());
  crate->DeleteFromWorld();
  EXPECT_FALSE(crate->IsMarkedDeleted());
  EXPECT_FALSE(hammer->IsMarkedDeleted()) << "its contents stay";
  EXPECT_TRUE(network_.deleted.empty());
  ASSERT_EQ(world_.moveOut.size(), 1u);
  EXPECT_EQ(world_.moveOut[0], crate.Get()) << "the World takes it out of its lists";
  // The list is a local of this test, so the crate lets go of it before the two go out of scope.
  crate->SetList(nullptr);
}

TEST_F(EntityAIDeletionTest, AnItemWhoseParentHoldsTheLastReferenceIsStillDeletedSafely) {
  const Ref<EntityAI> backpack = Make("Backpack", 10);
  {
    // The inner scope drops the test's own reference, leaving the cargo's. The hammer may be gone
    // after the deletion, so the sent ids are checked below and not the hammer itself.
    const Ref<EntityAI> hammer = Make("Hammer", 11);
    ASSERT_TRUE(backpack->GetCargo()->AddEntity(backpack.Get(), *hammer));
  }
  // The cargo holds the hammer's only reference; deleting it may empty the
  // cargo before the walk is done.
  backpack->DeleteWithContents();
  EXPECT_TRUE(backpack->IsMarkedDeleted());
  EXPECT_EQ(DeletedIds(), (std::vector<uint32_t>{11, 11, 10, 10}));
}

TEST_F(EntityAIDeletionTest, ADeletedItemLeavesEveryHandsLinkOfThePlainPerson) {
  // A plain Person, so that the base class's own RemoveDeletedItem runs.
  const Ref<Person> person = Make<Person>("Backpack", 1);
  const Ref<EntityAI> hammer = Make("Hammer", 11);
  const Ref<EntityAI> rifle = Make("Rifle", 12);
  // The hammer is linked in four ways: in the hands, locked there, in the quick bar and as the
  // entity taken to the hands. Each has to be cleared, or the person would go on pointing at a
  // deleted item.
  InventoryLocation inHands;
  inHands.SetHands(person.Get(), hammer.Get());
  hammer->SetCurrentInventoryLocation(inHands);
  person->SetItemInHands(hammer.Get());
  ASSERT_TRUE(person->LockInHands(hammer.Get()));
  // Two places make index 1 the last valid one; the bar has to be sized before it is filled.
  person->ResizeQuickBar(2);
  person->SetEntityInQuickBar(1, hammer.Get());
  person->SetEntityTakenToHands(hammer.Get());

  person->DeleteItem(*hammer);
  EXPECT_TRUE(hammer->IsMarkedDeleted());
  EXPECT_EQ(person->GetEntityInHands(), nullptr);
  EXPECT_EQ(person->GetEntityTakenToHands(), nullptr);
  EXPECT_EQ(person->LockedInHands(), nullptr);
  EXPECT_EQ(person->GetEntityInQuickBar(1), nullptr);

  // Another item's deletion leaves the links alone.
  person->SetItemInHands(rifle.Get());
  const Ref<EntityAI> magazine = Make("Magazine", 13);
  // Calls the hook directly with an item that is not in the hands: links are cleared by comparing
  // the item, not wholesale.
  person->RemoveDeletedItem(*magazine);
  EXPECT_EQ(person->GetEntityInHands(), rifle.Get());
}

}  // namespace entity_ai_deletion_test
