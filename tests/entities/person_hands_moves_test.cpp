// The person's moves of items into and out of its hands over a recording
// inventory layer: taking an item (the server at once, a client by its
// request), creating one straight into the hands, returning the held item,
// and what the person owns through the item in its hands.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "entities/person_hands.h"
#include "entities/person_requests.h"
#include "entities/weapons_state.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"

namespace person_hands_moves_test {
namespace {

// Can change between server and client in the middle of a test through `server`, and keeps the
// registered objects in order so that a creation can be checked.
class FakeNetwork final : public ObjectNetwork {
 public:
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject& object) override { registered.push_back(&object); }
  bool server = true;
  std::vector<const NetworkObject*> registered;
};

// Every entity not named otherwise is an inventory item that may move; the
// steps it is asked to take are recorded by the items' names.
class MovingInventory final : public PersonHandsInventory {
 public:
  // Entities count as items unless listed in notItems, so a test names just its exceptions.
  bool IsInventoryItem(const EntityAI& entity) const override { return !notItems.count(&entity); }
  bool MayMove(const EntityAI&) const override { return true; }
  // This query and LiesIn read the same set and ignore the person, so one insert into `located`
  // makes an entity both validly placed and lying in whoever asks.
  bool HasValidNetLocation(const EntityAI& entity) const override { return located.count(&entity) != 0; }
  bool LiesIn(const EntityAI& entity, const Person&) const override { return located.count(&entity) != 0; }
  void EnterHands(EntityAI& entity, Person&) override { steps.push_back("enter " + Name(entity)); }
  void LeaveHands(EntityAI& entity, Person&) override { steps.push_back("leave " + Name(entity)); }
  bool OwnsEntity(const EntityAI& owner, const NetworkObject& entity) const override {
    const auto found = contents.find(&owner);
    return found != contents.end() && found->second.count(&entity) != 0;
  }
  // A place that takes the item takes it out of the hands, as the
  // inventory's hands place does.
  bool ReturnToPreviousLocation(Person& person, EntityAI& item) override {
    // The step is logged before the flag is read, so a place that refuses still shows up in the
    // list. The && keeps a refusing place from touching the hands. The other two places work the
    // same way.
    steps.push_back("previous " + Name(item));
    return previousTakes && LeftHands(person, item);
  }
  bool MoveToFreeLocation(Person& person, EntityAI& item, int32_t limit) override {
    steps.push_back("free " + Name(item) + " " + std::to_string(limit));
    return freeTakes && LeftHands(person, item);
  }
  bool DropToGround(Person& person, EntityAI& item) override {
    steps.push_back("drop " + Name(item));
    return groundTakes && LeftHands(person, item);
  }
  // Goes back into the person while the person is still waiting for the place's answer. That inner
  // call is what adds "leave" and "event 39" right after the place's own step. The check skips the
  // removal when the item is not in the hands, and the answer is true either way.
  static bool LeftHands(Person& person, EntityAI& item) {
    if (person.HasEntityInHands(&item)) person.RemoveEntityInHands(&item);
    return true;
  }
  // Logs the swap but changes nothing in the hands, so after a swap the person still holds the old
  // item.
  bool SwapWithHands(Person&, EntityAI& held, EntityAI& item) override {
    steps.push_back("swap " + Name(held) + " " + Name(item));
    return true;
  }
  void TransferIntoHands(EntityAI& item, Person&) override { steps.push_back("transfer " + Name(item)); }

  // An entity without a registered name reads as "new", which is how an item made during a test
  // appears in the steps.
  std::string Name(const EntityAI& entity) const {
    const auto found = names.find(&entity);
    return found != names.end() ? found->second : "new";
  }

  // The maps and sets here are keyed by plain pointers and keep nothing alive; the test or the
  // fixture has to hold the entities.
  std::map<const EntityAI*, std::string> names;
  std::map<const EntityAI*, std::set<const NetworkObject*>> contents;
  std::set<const EntityAI*> notItems, located;
  bool previousTakes = false;
  bool freeTakes = false;
  // By default the ground alone accepts an item, so a return walks through all three places unless
  // a test sets the flags otherwise.
  bool groundTakes = true;
  std::vector<std::string> steps;
};

class RecordingRequests final : public PersonRequests {
 public:
  // Keeps a reference to the inventory to look up names, so the inventory must outlive this
  // object; the fixture declares it first for that reason.
  explicit RecordingRequests(const MovingInventory& inventory) : inventory_(inventory) {}
  void AskForTakeItemToHands(Person&, EntityAI& item) override { sent.push_back("take " + inventory_.Name(item)); }
  void AskForSwapItems(Person&, EntityAI& held, EntityAI& item) override {
    sent.push_back("swap " + inventory_.Name(held) + " " + inventory_.Name(item));
  }
  void AskForRemoveItemFromHands(Person&, EntityAI& item) override {
    sent.push_back("out of hands " + inventory_.Name(item));
  }
  std::vector<std::string> sent;

 private:
  const MovingInventory& inventory_;
};

class MarkingItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Replaces the base behaviour with a log, so a test can tell one mark from several and see which
  // update class was used.
  void MarkNetworkDirty(int32_t updateClass) override { marks.push_back(updateClass); }
  std::vector<int32_t> marks;
};

// Answers to one extra kind besides those EntityAI already reports, which is enough to pass for a
// weapon or a magazine without their real classes.
class ItemOfKind final : public EntityAI {
 public:
  ItemOfKind(EntityAIType* type, NetworkObjectKind kind) : EntityAI(nullptr, type, CreationRecord{}), kind_(kind) {}
  bool IsKindOf(NetworkObjectKind kind) const override { return kind == kind_ || EntityAI::IsKindOf(kind); }

 private:
  NetworkObjectKind kind_;
};

using entities_test::RecordingPerson;

class PersonHandsMovesTest : public entities_test::EntityTest {
 protected:
  // The initializers depend on the member order: the requests need the inventory, and the person
  // and both items need the type. The person writes its events into inventory_.steps, so events
  // and inventory moves land in one list and their order relative to each other can be compared.
  PersonHandsMovesTest()
      : requests_(inventory_),
        type_(new EntityAIType(ParamEntryPtr())),
        person_(new RecordingPerson(type_.Get(), inventory_.steps)),
        knife_(new MarkingItem(nullptr, type_.Get(), CreationRecord{})),
        torch_(new MarkingItem(nullptr, type_.Get(), CreationRecord{})) {
    inventory_.names = {{knife_.Get(), "knife"}, {torch_.Get(), "torch"}};
    InstallPersonHandsInventory(&inventory_);
    InstallPersonRequests(&requests_);
    InstallObjectNetwork(&network_);
  }
  // The person lets go of its items while the inventory layer is still installed; the members
  // themselves are destroyed after this body, when no layer is left.
  ~PersonHandsMovesTest() override {
    person_->DropHandsLinks();
    InstallPersonHandsInventory(nullptr);
    InstallPersonRequests(nullptr);
    InstallObjectNetwork(nullptr);
  }

  MovingInventory inventory_;
  RecordingRequests requests_;
  FakeNetwork network_;
  Ref<EntityAIType> type_;
  Ref<RecordingPerson> person_;
  Ref<MarkingItem> knife_;
  Ref<MarkingItem> torch_;
};

TEST_F(PersonHandsMovesTest, TakingAnItemOnTheServerAndFromAClient) {
  struct Case {
    const char* what;
    bool server;
    bool holdTorch;
    bool takeTorch;  // else the knife
    std::vector<std::string> steps;
    std::vector<std::string> sent;
  };
  // Event 38 comes before the item enters the hands and event 39 after it has left. Taking the
  // item already held means putting it back: with the default flags the previous place and the
  // free place (limit 60) refuse, and the ground takes it. On a client the steps stay empty in all
  // three cases and one request goes out instead.
  const Case cases[] = {
      {"empty hands, server", true, false, false, {"event 38", "enter knife"}, {}},
      {"empty hands, client", false, false, false, {}, {"take knife"}},
      {"another item held, server", true, true, false, {"swap torch knife"}, {}},
      {"another item held, client", false, true, false, {}, {"swap torch knife"}},
      {"the held item, server", true, true, true,
       {"previous torch", "free torch 60", "drop torch", "leave torch", "event 39"}, {}},
      {"the held item, client", false, true, true, {}, {"out of hands torch"}},
  };
  for (const Case& c : cases) {
    // A new person for each case keeps what the last one held or had on its way from deciding the
    // next.
    const Ref<RecordingPerson> person(new RecordingPerson(type_.Get(), inventory_.steps));
    if (c.holdTorch) person->SetItemInHands(torch_.Get());
    network_.server = c.server;
    // Cleared after the torch is put in the hands, so that whatever this setup logged does not
    // count as part of the take.
    inventory_.steps.clear();
    requests_.sent.clear();
    MarkingItem& taken = c.takeTorch ? *torch_ : *knife_;
    taken.marks.clear();
    EXPECT_TRUE(person->TakeEntityToHands(&taken)) << c.what;
    EXPECT_EQ(inventory_.steps, c.steps) << c.what;
    EXPECT_EQ(requests_.sent, c.sent) << c.what;
    // The item is marked exactly once whichever way it goes, on a client too, where nothing has
    // moved yet.
    EXPECT_EQ(taken.marks, std::vector<int32_t>{NMCUpdateGeneric}) << c.what;
    // This is the one case in which an item really ends up in the hands: a client just asks, the
    // inventory here merely logs a swap, and taking the held torch empties them.
    if (c.server && !c.holdTorch) {
      EXPECT_EQ(person->GetEntityInHands(), knife_.Get());
      EXPECT_EQ(person->GetEntityTakenToHands(), knife_.Get());
    }
    // The knife and torch are shared by the cases, so this person releases them before it is
    // destroyed at the end of the pass.
    person->DropHandsLinks();
  }
}

TEST_F(PersonHandsMovesTest, WhatMayBeTakenIntoTheHands) {
  // Not an inventory item, or another item on its way: nothing happens.
  inventory_.notItems.insert(knife_.Get());
  // The refusal comes before the item is marked, which the empty marks confirm.
  EXPECT_FALSE(person_->TakeEntityToHands(knife_.Get()));
  EXPECT_TRUE(knife_->marks.empty());
  inventory_.notItems.clear();
  person_->SetItemInHands(torch_.Get());
  // Must come before the torch leaves the hands: as it then counts as lying in the person, it
  // remains the entity taken to hands although the hands are empty. That pending item is what
  // blocks the knife.
  inventory_.located.insert(torch_.Get());
  person_->OnEntityLeftHands(torch_.Get());  // the torch is on its way
  ASSERT_EQ(person_->GetEntityTakenToHands(), torch_.Get());
  EXPECT_FALSE(person_->MayTakeToHands(knife_.Get()));
  EXPECT_FALSE(person_->TakeEntityToHands(knife_.Get()));
  EXPECT_FALSE(person_->MayTakeToHands(nullptr));
  // Ends the pending move, which would otherwise go on refusing the items tried below.
  person_->DropHandsLinks();

  // A magazine may go to a held weapon even where it could not go into
  // the hands itself, and then transfers itself.
  const Ref<ItemOfKind> rifle(new ItemOfKind(type_.Get(), NetworkObjectKind::Weapon));
  const Ref<ItemOfKind> magazine(new ItemOfKind(type_.Get(), NetworkObjectKind::Magazine));
  inventory_.names[magazine.Get()] = "magazine";
  // With the ordinary route closed to the magazine, a yes further down can come only from the held
  // weapon.
  inventory_.notItems.insert(magazine.Get());
  EXPECT_FALSE(person_->MayTakeToHands(magazine.Get()));
  person_->SetItemInHands(torch_.Get());
  EXPECT_FALSE(person_->MayTakeToHands(magazine.Get())) << "the torch is no weapon";
  person_->SetItemInHands(rifle.Get());
  EXPECT_TRUE(person_->MayTakeToHands(magazine.Get()));
  // Not taken: that would swap the weapon out for it.
  inventory_.steps.clear();
  // MayTakeToHands has just said yes to the same magazine, so its answer alone does not promise
  // that TakeEntityToHands will succeed.
  EXPECT_FALSE(person_->TakeEntityToHands(magazine.Get()));
  EXPECT_TRUE(inventory_.steps.empty());
  EXPECT_FALSE(person_->TransferIntoHands(magazine.Get())) << "no inventory item";
  // TransferIntoHands does insist on an inventory item, so the magazine becomes one again before
  // the call that should work.
  inventory_.notItems.clear();
  inventory_.steps.clear();
  EXPECT_TRUE(person_->TransferIntoHands(magazine.Get()));
  EXPECT_EQ(inventory_.steps, std::vector<std::string>{"transfer magazine"});
}

TEST_F(PersonHandsMovesTest, TheHeldItemGoesBackToTheFirstPlaceThatTakesIt) {
  struct Case {
    bool previousTakes;
    bool freeTakes;
    bool groundTakes;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {true, true, true, {"previous knife"}},
      {false, true, true, {"previous knife", "free knife 60"}},
      {false, false, true, {"previous knife", "free knife 60", "drop knife"}},
  };
  // The same person is used throughout, so each pass relies on the one before having emptied the
  // hands.
  for (const Case& c : cases) {
    inventory_.previousTakes = c.previousTakes;
    inventory_.freeTakes = c.freeTakes;
    inventory_.groundTakes = c.groundTakes;
    person_->SetItemInHands(knife_.Get());
    inventory_.steps.clear();
    ASSERT_TRUE(person_->ReturnItemInHandsToInventory());
    // The place that takes it releases it from the hands.
    std::vector<std::string> expected = c.places;
    // Both entries appear once, from the removal made by the accepting place. A second pair would
    // mean that the person had removed the item again after the place did.
    expected.insert(expected.end(), {"leave knife", "event 39"});
    EXPECT_EQ(inventory_.steps, expected);
    EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  }
  // No place takes it, not even the ground: it stays in the hands and the
  // answer says so.
  inventory_.previousTakes = false;
  inventory_.freeTakes = false;
  inventory_.groundTakes = false;
  person_->SetItemInHands(knife_.Get());
  inventory_.steps.clear();
  EXPECT_FALSE(person_->ReturnItemInHandsToInventory());
  // All three places were asked in order and no "leave" follows, so the item was not taken out
  // before a place had accepted it.
  EXPECT_EQ(inventory_.steps, (std::vector<std::string>{"previous knife", "free knife 60", "drop knife"}));
  EXPECT_EQ(person_->GetEntityInHands(), knife_.Get());
  // Lets the ground accept again so that the hands are empty for the next check.
  inventory_.groundTakes = true;
  ASSERT_TRUE(person_->ReturnItemInHandsToInventory());
  // Nothing held, or the held item locked: nothing moves.
  inventory_.steps.clear();
  EXPECT_FALSE(person_->ReturnItemInHandsToInventory());
  person_->SetItemInHands(knife_.Get());
  // The lock is looked at before a place is asked, which is why the steps stay empty.
  person_->LockInHands(knife_.Get());
  EXPECT_FALSE(person_->ReturnItemInHandsToInventory());
  EXPECT_TRUE(inventory_.steps.empty());
  EXPECT_EQ(person_->GetEntityInHands(), knife_.Get());
}

TEST_F(PersonHandsMovesTest, ANewEntityGoesStraightIntoTheHands) {
  Matrix4 place = kIdentityMatrix4;
  place.position = Vector3(12.0f, 3.0f, -4.0f);
  // Moves the person away from the origin, so that the new entity's x of 12 shows it was placed
  // where the person stands.
  person_->Move(place);
  // The World makes it by the class name.
  EntityAI* const made = new EntityAI(nullptr, type_.Get(), CreationRecord{});
  world_.nextVehicle = made;
  inventory_.steps.clear();
  EXPECT_EQ(person_->CreateEntityInHands("Knife"), made);
  EXPECT_EQ(world_.vehicleNames, std::vector<std::string>{"Knife"});
  EXPECT_EQ(person_->GetEntityInHands(), made);
  EXPECT_EQ(person_->GetEntityTakenToHands(), made);
  // The new entity is registered once with the object network, unlike the existing items in the
  // other tests, which are moved without it.
  EXPECT_EQ(network_.registered, std::vector<const NetworkObject*>{made});
  EXPECT_EQ(inventory_.steps, (std::vector<std::string>{"event 38", "enter new"}));
  EXPECT_NEAR(made->GetVisualState().Transform().position.x, 12.0f, 1e-4);
  // Empties the hands so that the refusals below are not caused by an item still held.
  person_->DropHandsLinks();

  // Refused: nothing kept, nothing registered or told.
  struct Case {
    const char* what;
    Object* made;
  };
  EntityAI* const notItem = new EntityAI(nullptr, type_.Get(), CreationRecord{});
  inventory_.notItems.insert(notItem);
  // The person in the last case is not in notItems, so this inventory would accept it as an item;
  // it has to be refused for being a person.
  const Case refusals[] = {
      {"nothing made", nullptr},
      {"no inventory item", notItem},
      {"a person", new Person(nullptr, type_.Get(), CreationRecord{})},
  };
  for (const Case& c : refusals) {
    world_.nextVehicle = c.made;
    network_.registered.clear();
    inventory_.steps.clear();
    EXPECT_EQ(person_->CreateEntityInHands("Thing"), nullptr) << c.what;
    EXPECT_EQ(person_->GetEntityInHands(), nullptr) << c.what;
    EXPECT_TRUE(network_.registered.empty()) << c.what;
    EXPECT_TRUE(inventory_.steps.empty()) << c.what;
  }
  inventory_.notItems.clear();
  // Not while another item is locked in the hands.
  person_->LockInHands(knife_.Get());
  world_.nextVehicle = new EntityAI(nullptr, type_.Get(), CreationRecord{});
  EXPECT_EQ(person_->CreateEntityInHands("Knife"), nullptr);
  EXPECT_EQ(person_->CreateEntityInHands(""), nullptr);
}

TEST_F(PersonHandsMovesTest, ThePersonOwnsWhatItsHeldItemHolds) {
  const Ref<EntityAI> blade(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  const Ref<EntityAI> battery(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  const Ref<EntityAI> apple(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  // Three separate holders: the knife holds the blade, the torch the battery and the person the
  // apple. Each thing can be reached through one owner only, so an answer shows which holder was
  // asked.
  inventory_.contents[knife_.Get()] = {blade.Get()};
  inventory_.contents[torch_.Get()] = {battery.Get()};
  inventory_.contents[person_.Get()] = {apple.Get()};
  EXPECT_TRUE(person_->HasOwnedEntity(apple.Get()));
  // The blade lies in the knife, which is not held yet; the same question turns true once it is.
  EXPECT_FALSE(person_->HasOwnedEntity(blade.Get()));
  person_->SetItemInHands(knife_.Get());
  // The held item itself counts as owned although it is in nobody's contents.
  EXPECT_TRUE(person_->HasOwnedEntity(knife_.Get()));
  EXPECT_TRUE(person_->HasOwnedEntity(blade.Get()));
  // The torch is not in the hands, so what it holds stays out of reach.
  EXPECT_FALSE(person_->HasOwnedEntity(battery.Get()));
  // The quick bar takes what the held item holds.
  EXPECT_TRUE(person_->CanAddEntityToQuickBarEx(blade.Get(), 0));
  EXPECT_FALSE(person_->CanAddEntityToQuickBarEx(battery.Get(), 0));
  // A null entity is owned by nobody, even while an item is held.
  EXPECT_FALSE(person_->HasOwnedEntity(nullptr));
}

}  // namespace
}  // namespace person_hands_moves_test
