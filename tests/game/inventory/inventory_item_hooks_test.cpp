// What an inventory item does when the world, its hierarchy or its user
// reaches it: its storage bytes, the "Used" event and its user's hook, the
// hierarchy hooks that take it out of the World's lists and back, the
// World's frame listener while its inventory holds configured lights, and
// the animator it makes once it is filed in the World's lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/value_pack.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_classes.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "objects/object_network.h"
#include "tests/entities/type_model_fixtures.h"

namespace inventory_item_hooks_test {

// Calls the hooks through which the World, a parent or a user reaches an inventory item, and
// checks what the item stores, raises or asks of the World. HookedItem notes a call and hands it
// on to InventoryItem, so the behaviour observed is the real one. The fixture binds types from
// kConfig, keeps the items it makes alive in items_, and reads the World's side from the recording
// world_. That double notes requests without carrying them out, so a test sets lists and the
// carried mark itself.
class ServerSide final : public ObjectNetwork {
 public:
  // The object is the installed network for just as long as it lives, so a test keeps it as a
  // local for its whole body. The destructor installs null rather than the previous network, so
  // two of these must not overlap.
  ServerSide() { InstallObjectNetwork(this); }
  ~ServerSide() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// An item that notes the events it raises with an object, and whose
// attachments a test sets.
class HookedItem final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  // Files the entry directly and does not set the item's hierarchy parent; a test that needs the
  // link calls SetHierarchyParent as well. The entry's Ref keeps the attached item alive.
  void Attach(EntityAI& item, int32_t slot) { MutableAttachments().push_back({slot, Ref<EntityAI>(&item)}); }
  std::vector<EntityAttachment>& MutableAttachmentsForTest() { return MutableAttachments(); }
  void OnEvent(int32_t event) override {
    // Noted before the base class runs, so an event raised from within this one is listed after
    // it.
    events.emplace_back(event, nullptr);
    InventoryItem::OnEvent(event);
  }
  void OnEventWithObject(int32_t event, Object* object) override {
    events.emplace_back(event, object);
    InventoryItem::OnEventWithObject(event, object);
  }
  void Simulate(float deltaT, int32_t listIndex) override {
    // Counts every entry, including one the base class then declines to follow; the loop test
    // depends on that.
    ++steps;
    InventoryItem::Simulate(deltaT, listIndex);
  }
  std::vector<std::pair<int32_t, Object*>> events;
  int steps = 0;
};

// A user that notes the items it was told it used, and how many events the
// item had raised by then.
class NotingUser final : public EntityAI {
 public:
  explicit NotingUser(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  void OnItemUsed(EntityAI& item) override {
    used.push_back(&item);
    // The cast holds only for a HookedItem, so this user must not be told of another kind of item.
    eventsBefore = static_cast<int32_t>(static_cast<HookedItem&>(item).events.size());
  }
  std::vector<EntityAI*> used;
  // Starts at -1 so that a user who was never told differs from one told before any event, which
  // would give 0.
  int32_t eventsBefore = -1;
};

// Most classes add one trait to Base, and Plain adds none, which makes it the control. Unlit
// declares both kinds of light but leaves them empty. Still inherits Bag's 4 by 4 cargo and
// differs from it in oldpower alone, while Pebble takes a single cell and so fits either.
const char* const kConfig =
    "class CfgVehicles {"
    " class Base { scope = 0; simulation = \"inventoryitem\"; autoQuickbar = 0; model = \"\"; };"
    " class Plain : Base { scope = 2; };"
    " class Carver : Base { scope = 2; carveNavmesh = 1; };"
    " class Beamer : Base { scope = 2; class Reflectors { class Beam { color[] = {1, 1, 1}; }; }; };"
    " class Glower : Base { scope = 2; PointLights[] = {\"glow\"}; };"
    " class Unlit : Base { scope = 2; class Reflectors {}; PointLights[] = {}; };"
    " class Pack : Base { scope = 2; containerSlot = \"Back\"; };"
    " class Bag : Base { scope = 2; itemsCargoSize[] = {4, 4}; };"
    " class Still : Bag { oldpower = 0; };"
    " class Pebble : Base { scope = 2; itemSize[] = {1, 1}; }; };";

class InventoryItemHooksTest : public entities_test::TypeModelTest {
 protected:
  InventoryItemHooksTest() {
    RegisterInventoryItemTypes();
    UseConfig(kConfig);
  }
  ~InventoryItemHooksTest() override {
    // The items go while their type class is still registered. The registration is then taken
    // back, since the table is not part of the fixture and would carry it into later tests.
    items_.clear();
    VehicleTypeClasses().Register("inventoryitem", nullptr);
  }

  EntityAIType* Type(const char* className) { return static_cast<EntityAIType*>(BoundType(className)); }
  // The reference stays good as more items are made: a growing vector moves the Refs, not the
  // items they point to.
  HookedItem& Make(const char* className) {
    items_.push_back(Ref<HookedItem>(new HookedItem(Type(className))));
    return *items_.back();
  }

  std::vector<Ref<HookedItem>> items_;
};

TEST_F(InventoryItemHooksTest, TheStorageRecordEndsWithTheSwitchAndTheNavigationFlagReadBackWithoutEvents) {
  const ServerSide server;
  struct Case {
    const char* what;
    bool on;
    const char* className;  // Carver carves the navigation mesh
    size_t keptBytes;       // of the two written
    bool onAfter;
    bool carvesAfter;
  };
  // The record is the switch byte followed by the navigation byte, and a cut one loses its end
  // first. With one byte kept, a Carver that was on still reads as on, but its navigation flag
  // reads false although its type carves.
  const Case cases[] = {
      {"on, carving", true, "Carver", 2, true, true},
      {"off, carving", false, "Carver", 2, false, true},
      {"on, not carving", true, "Plain", 2, true, false},
      {"the navigation byte missing reads as false", true, "Carver", 1, true, false},
      {"both bytes missing read as false", true, "Carver", 0, false, false},
  };
  for (const Case& c : cases) {
    HookedItem& saved = Make(c.className);
    saved.SwitchOn(c.on);
    ValuePackWriter out;
    saved.SaveStorage(out);
    ASSERT_EQ(out.Size(), 2u) << c.what << ": nothing of the entity's own yet, then two bytes";
    EXPECT_EQ(out.Data()[0], c.on ? 1 : 0) << c.what;
    EXPECT_EQ(out.Data()[1], saved.CanAffectPathgraph() ? 1 : 0) << c.what;

    // A reader starts from the opposite of what was saved.
    HookedItem& loaded = Make(c.className);
    // For Plain the flag was saved false and so starts true here; finding it false afterwards
    // proves that it came from the bytes.
    loaded.SetAffectPathgraph(false, !saved.CanAffectPathgraph());
    // Clears what the preparation may have raised, so that any event found later comes from the
    // loading.
    loaded.events.clear();
    ValuePackReader in(out.Data(), c.keptBytes);
    // A record that ends early still loads: the answer is true and the reader is not marked as
    // failed.
    EXPECT_TRUE(loaded.LoadStorage(in)) << c.what;
    EXPECT_EQ(loaded.IsOn(), c.onAfter) << c.what;
    EXPECT_EQ(loaded.CanAffectPathgraph(), c.carvesAfter) << c.what;
    EXPECT_TRUE(loaded.events.empty()) << c.what << ": the switch is applied again on restore, not here";
    EXPECT_FALSE(in.Failed()) << c.what;
  }
}

TEST_F(InventoryItemHooksTest, AnItemUsedRaisesUsedWithItsUserBeforeTheUserIsTold) {
  HookedItem& item = Make("Plain");
  const Ref<NotingUser> user(new NotingUser(Type("Plain")));
  item.OnUsed(*user);
  ASSERT_EQ(item.events.size(), 1u);
  EXPECT_EQ(item.events[0].first, EntityEventTypeFromName("Used"));
  EXPECT_EQ(item.events[0].second, user.Get()) << "the user is the event's argument";
  EXPECT_EQ(user->used, std::vector<EntityAI*>{&item});
  EXPECT_EQ(user->eventsBefore, 1) << "the event comes first";
}

TEST_F(InventoryItemHooksTest, PickedUpAnItemLeavesTheWorldsListsAndDroppedFromCarryingItComesBack) {
  HookedItem& item = Make("Plain");
  HookedItem& bag = Make("Plain");
  HookedItem& other = Make("Plain");
  entities_test::FakeList list{6};
  // The item must count as listed for the pick-up below to have a list to leave.
  item.SetList(list.Get());
  // Laid on the ground, moved on the ground, then taken into the bag's
  // cargo.
  item.UpdateLocationState(1, nullptr, nullptr);
  item.UpdateLocationState(1, nullptr, nullptr);
  EXPECT_EQ(item.HierState(), Entity::kNoParent) << "still on the ground, in its list";
  EXPECT_TRUE(world_.moveOut.empty());
  // The arguments are the kind of place, the old parent and the new one: 3 with the bag as new
  // parent is its cargo, and 1 with no new parent is the ground.
  item.UpdateLocationState(3, nullptr, &bag);
  EXPECT_EQ(item.HierState(), Entity::kAttached);
  EXPECT_EQ(item.HierParent(), &bag);
  EXPECT_EQ(world_.moveOut, std::vector<Entity*>{&item}) << "queued to leave its list";
  // The recording World only queued the request, so the test takes the item off its list in the
  // World's place.
  item.SetList(nullptr);

  // An attached item moved on takes the new parent and stays attached.
  item.OnHierarchyAttached(&other);
  EXPECT_EQ(item.HierState(), Entity::kAttached);
  EXPECT_EQ(item.HierParent(), &other);
  // Back to the bag, so that the drop below names the parent the item really has.
  item.OnHierarchyAttached(&bag);

  // The World carried it out of its lists; dropped, it is listed again.
  item.MarkCarried();
  // The carried mark makes the difference: with it this drop files the item anew, while the second
  // drop further down, made without it, adds nothing.
  item.UpdateLocationState(1, &bag, nullptr);
  EXPECT_EQ(item.HierState(), Entity::kNoParent);
  EXPECT_EQ(item.HierParent(), nullptr);
  EXPECT_EQ(world_.added, std::vector<EntityWorldList>{EntityWorldList::SlowVehicles});

  // Attached but not yet carried out, a drop only ends the link.
  item.UpdateLocationState(3, nullptr, &bag);
  item.UpdateLocationState(1, &bag, nullptr);
  EXPECT_EQ(item.HierState(), Entity::kNoParent);
  EXPECT_EQ(world_.added.size(), 1u) << "it never left the lists";
}

TEST_F(InventoryItemHooksTest, ATypeHasConfiguredLightsWhenItsReflectorsOrPointLightsHoldEntries) {
  // Unlit shows that declaring the classes is not enough; they must hold an entry.
  const std::pair<const char*, bool> cases[] = {
      {"Beamer", true}, {"Glower", true}, {"Unlit", false}, {"Plain", false}};
  for (const auto& [className, lit] : cases) EXPECT_EQ(Type(className)->HasConfiguredLights(), lit) << className;
}

TEST_F(InventoryItemHooksTest, ARootItemListensToTheWorldsFramesWhileItsInventoryHoldsConfiguredLights) {
  HookedItem& torch = Make("Plain");
  torch.Simulate(0.1f, 0);
  EXPECT_TRUE(world_.listeners.empty()) << "nothing lit in its inventory";

  HookedItem& lamp = Make("Beamer");
  torch.Attach(lamp, 0);
  // Attach files the entry only, so the parent link is made here. It also makes the torch the
  // lamp's root, and the torch alone is expected to listen.
  lamp.SetHierarchyParent(&torch);
  torch.Simulate(0.1f, 0);
  EXPECT_EQ(world_.listeners.size(), 1u) << "a lit attachment";
  torch.Simulate(0.1f, 0);
  EXPECT_EQ(world_.listeners.size(), 1u) << "registered once";

  HookedItem& holder = Make("Plain");
  torch.SetHierarchyParent(&holder);
  // The torch still holds the lamp, so the new parent is the one reason for it to stop listening.
  torch.Simulate(0.1f, 0);
  EXPECT_TRUE(world_.listeners.empty()) << "an item with a parent is placed by its root";
}

TEST_F(InventoryItemHooksTest, AnItemMakesItsAnimatorOnceItsRootIsListedUntilItLeavesTheWorld) {
  const ServerSide server;
  HookedItem& item = Make("Plain");
  HookedItem& bag = Make("Plain");
  entities_test::FakeList list{6};

  item.OnAddedToList();
  EXPECT_TRUE(world_.animals.empty()) << "not listed itself";

  item.SetHierarchyParent(&bag);
  bag.SetList(list.Get());
  // The item is in no list of its own even now; its parent's list is what counts.
  item.OnAddedToList();
  EXPECT_EQ(world_.animals.size(), 1u) << "its hierarchy's root is listed";
  item.OnAddedToList();
  EXPECT_EQ(world_.animals.size(), 1u) << "once";

  item.OnRemovedFromWorld();
  EXPECT_FALSE(item.AnimatorCreated());
  item.OnAddedToList();
  // The World's record counts animators made, not those still in use, so the second one brings it
  // to 2.
  EXPECT_EQ(world_.animals.size(), 2u) << "again after leaving the world";
  // The list is a local and ends with this test, while the bag lives on in items_ until the
  // fixture goes, so the bag must let go of it first.
  bag.SetList(nullptr);
}

TEST_F(InventoryItemHooksTest, AContainerLyingFreeStandsUprightOnceAnItemIsAttachedOrDetached) {
  HookedItem& pack = Make("Pack");
  HookedItem& plain = Make("Plain");
  HookedItem& strap = Make("Plain");
  Matrix4 tilted;
  tilted.SetRotationX(0.6f);
  tilted.position = Vector3(3.0f, 0.0f, 4.0f);
  // The facing with its height removed, brought back to unit length. A tilt about the X axis
  // leaves the heading along z, so the upright pack should face 0, 0, 1.
  const Vector3 heading = Vector3(tilted.orientation.Direction().x, 0.0f, tilted.orientation.Direction().z).Normalized();
  for (HookedItem* parent : {&pack, &plain}) parent->SetTransform(tilted);

  // The hook is called on the item being attached, and its argument is the parent that may be
  // stood up.
  strap.OnItemAttached(pack);
  const Matrix3& stood = pack.CurrentState().Transform().orientation;
  EXPECT_NEAR(stood.Up().y, 1.0f, 1e-5f) << "upright";
  EXPECT_NEAR(stood.Direction().Dot(heading), 1.0f, 1e-5f) << "facing as it did";
  EXPECT_NEAR(pack.CurrentState().Transform().position.x, 3.0f, 1e-5f);

  strap.OnItemAttached(plain);
  // The tilt of 0.6 leaves Up().y near cos 0.6, about 0.825, which is far enough from 1 for the
  // tolerance to tell tilted from upright.
  EXPECT_NEAR(plain.CurrentState().Transform().orientation.Up().y, tilted.orientation.Up().y, 1e-5f)
      << "not a container";

  HookedItem& wearer = Make("Plain");
  // The first attachment stood the pack upright, so it is tilted again; otherwise there would be
  // nothing to see being left alone.
  pack.SetTransform(tilted);
  pack.SetHierarchyParent(&wearer);
  strap.OnItemDetached(pack);
  EXPECT_NEAR(pack.CurrentState().Transform().orientation.Up().y, tilted.orientation.Up().y, 1e-5f)
      << "a worn container is left as it is";
}

TEST_F(InventoryItemHooksTest, AnItemStepsWhatIsAttachedToItAndWhatItsCargoHoldsOncePerStep) {
  HookedItem& bag = Make("Bag");
  HookedItem& strap = Make("Pebble");
  HookedItem& pebble = Make("Pebble");
  bag.Attach(strap, 0);
  ASSERT_TRUE(bag.AddEntityInCargo(pebble));
  // One call has to reach both: the strap is known only through the attachment list and the pebble
  // only through the cargo.
  bag.Simulate(0.1f, 0);
  EXPECT_EQ(bag.steps, 1);
  EXPECT_EQ(strap.steps, 1) << "the attachment";
  EXPECT_EQ(pebble.steps, 1) << "the cargo's item";

  // Without the power step the contents wait for their own steps.
  HookedItem& still = Make("Still");
  HookedItem& kept = Make("Pebble");
  // The cargo accepts the pebble just as the bag's did, so a count of 0 below comes from the step
  // and not from a failed insertion.
  ASSERT_TRUE(still.AddEntityInCargo(kept));
  still.Simulate(0.1f, 0);
  EXPECT_EQ(kept.steps, 0);
}

TEST_F(InventoryItemHooksTest, ALoopOfAttachmentsAFaultyScriptMadeIsSteppedOnceRound) {
  HookedItem& first = Make("Pebble");
  HookedItem& second = Make("Pebble");
  first.Attach(second, 0);
  second.Attach(first, 0);
  // The step enters first, then second, then first again, where it ends. The counts are taken on
  // entry, so the visit that is not followed further still brings first to 2.
  first.Simulate(0.1f, 0);
  EXPECT_EQ(second.steps, 1);
  EXPECT_EQ(first.steps, 2) << "reached again through the loop, not followed further";
  // The loop holds both: the test lets them go.
  second.MutableAttachmentsForTest().clear();
}

}  // namespace inventory_item_hooks_test
