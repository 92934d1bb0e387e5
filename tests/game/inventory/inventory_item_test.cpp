// The plain inventory items: their class tests and casts, their switch,
// beside the wind-animated vegetation they are told apart from.

#include "game/inventory/inventory_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/inventory/book_and_compass_items.h"
#include "entities/entity_events.h"
#include "game/inventory/map_and_watch_items.h"
#include "objects/object_link.h"
#include "objects/object_network.h"
#include "objects/object_variants.h"

namespace {

// Each item class is checked against this whole list, so a new kind has to be added here for the
// others to be tested against it.
constexpr NetworkObjectKind kItemKinds[] = {NetworkObjectKind::ItemBook, NetworkObjectKind::ItemCompass,
                                            NetworkObjectKind::ItemGPS, NetworkObjectKind::ItemMap,
                                            NetworkObjectKind::ItemWatch};

// Items are made with a null type, so the answers come from the classes alone and need no config.
// For ItemMap the second loop expects true at ItemMap and false at the other four kinds.
template <typename Item>
void ExpectOwnTagAndItsBases(NetworkObjectKind own) {
  const Ref<Item> item(new Item(nullptr));
  for (const NetworkObjectKind base : {NetworkObjectKind::InventoryItem, NetworkObjectKind::EntityAI,
                                       NetworkObjectKind::Entity, NetworkObjectKind::Object})
    EXPECT_TRUE(item->IsKindOf(base)) << static_cast<int>(base);
  for (const NetworkObjectKind kind : kItemKinds) EXPECT_EQ(item->IsKindOf(kind), kind == own) << static_cast<int>(kind);
  for (const NetworkObjectKind other : {NetworkObjectKind::Man, NetworkObjectKind::Weapon,
                                        NetworkObjectKind::Magazine, NetworkObjectKind::Building})
    EXPECT_FALSE(item->IsKindOf(other)) << static_cast<int>(other);
  EXPECT_FALSE(item->IsOn()) << "an item is made switched off";
}

TEST(PlainInventoryItems, AnswerTheirOwnTagAndTheirBasesOnly) {
  ExpectOwnTagAndItsBases<ItemBook>(NetworkObjectKind::ItemBook);
  ExpectOwnTagAndItsBases<ItemCompass>(NetworkObjectKind::ItemCompass);
  ExpectOwnTagAndItsBases<ItemGPS>(NetworkObjectKind::ItemGPS);
  ExpectOwnTagAndItsBases<ItemMap>(NetworkObjectKind::ItemMap);
  ExpectOwnTagAndItsBases<ItemWatch>(NetworkObjectKind::ItemWatch);
  // The shared base answers to none of the five tags, so a tag really tells the derived class.
  const Ref<InventoryItem> plain(new InventoryItem(nullptr));
  for (const NetworkObjectKind kind : kItemKinds) EXPECT_FALSE(plain->IsKindOf(kind));
}

TEST(PlainInventoryItems, CastToEntityAIKeepsABookAndRefusesVegetation) {
  const Ref<ItemBook> book(new ItemBook(nullptr));
  // The same object must come back, not merely something that is not null.
  EXPECT_EQ(CastToEntityAI(book.Get()), book.Get());
  const Ref<Object> bush(new ObjectWindAnimPar<WindAnimParBushSoft>(nullptr, nullptr, CreationRecord{}));
  EXPECT_EQ(CastToEntityAI(bush.Get()), nullptr);
}

// This process serves or not, as the test says.
class Side final : public ObjectNetwork {
 public:
  // Serves as the process's network until it is destroyed and then leaves none installed, so a
  // test holds one at a time.
  explicit Side(bool server) : server_(server) { InstallObjectNetwork(this); }
  ~Side() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server_; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  bool server_;
};

// An item that notes what switching it did.
class NotingItem final : public InventoryItem {
 public:
  NotingItem() : InventoryItem(nullptr) {}
  // Does not pass the event on to InventoryItem, so the lists show what SwitchOn itself raised,
  // without effects of the base's handling.
  void OnEvent(int32_t event) override { events.push_back(event); }
  void MarkNetworkDirty(int32_t updateClass) override { dirtyClasses.push_back(updateClass); }
  std::vector<int32_t> events;
  std::vector<int32_t> dirtyClasses;
  std::vector<bool> hooks;

 protected:
  // Receives the new state, so the order of the entries shows the order of the switches.
  void OnSwitched(bool on) override { hooks.push_back(on); }
};

// Four calls make two changes: off to off and on to on are ignored, off to on and on to off count.
// Each list below therefore holds two entries, in that order.
TEST(InventoryItemSwitch, AChangeIsKeptAnnouncedAndMarkedTheSameStateChangesNothing) {
  const Side server(true);
  const Ref<NotingItem> item(new NotingItem());
  item->SwitchOn(false);
  EXPECT_TRUE(item->events.empty()) << "already off";
  item->SwitchOn(true);
  // Kept to compare with after the repeated call, which must not ask for another sound.
  const InventoryItemSoundState wanted = item->WantedSoundState();
  item->SwitchOn(true);
  EXPECT_TRUE(item->IsOn());
  EXPECT_EQ(item->WantedSoundState(), wanted) << "no second switch sound";
  item->SwitchOn(false);
  EXPECT_FALSE(item->IsOn());
  EXPECT_EQ(item->events, (std::vector<int32_t>{EntityEventTypeFromName("PowerOn"),
                                                EntityEventTypeFromName("PowerOff")}));
  EXPECT_EQ(item->hooks, (std::vector<bool>{true, false}));
  // Each change marks update class 0 once, so the ignored calls cost no network update.
  EXPECT_EQ(item->dirtyClasses, (std::vector<int32_t>{0, 0}));
}

TEST(InventoryItemSwitch, OnAClientTheSwitchRaisesNoEventAndTheLightsFollow) {
  const Side client(false);
  const Ref<NotingItem> item(new NotingItem());
  // On a client the light follows within the call itself: no simulation step runs before it is
  // checked.
  item->SwitchOn(true);
  EXPECT_TRUE(item->events.empty());
  EXPECT_TRUE(item->IsPilotLight());
  item->SwitchOn(false);
  EXPECT_FALSE(item->IsPilotLight());
}

TEST(InventoryItemDeletion, AnAttachedItemLeavesItsHierarchyStateBeforeItsDeletionIsAnnounced) {
  const Side client(false);
  const Ref<InventoryItem> parent(new InventoryItem(nullptr));
  const Ref<InventoryItem> attached(new InventoryItem(nullptr));
  // Puts the item into the attached state that the deletion must undo. The assertion after it
  // makes sure the later check does not pass on an item that was never attached.
  attached->AttachToParent(parent.Get());
  ASSERT_EQ(attached->HierState(), Entity::kAttached);
  attached->OnObjectDestroyed(parent.Get());
  EXPECT_EQ(attached->HierState(), Entity::kNoParent);
  const Ref<InventoryItem> carried(new InventoryItem(nullptr));
  carried->MarkCarried();
  // The same parent is passed as before, so the different outcome comes from the item's own state.
  carried->OnObjectDestroyed(parent.Get());
  EXPECT_EQ(carried->HierState(), Entity::kCarried) << "only the attached state is reset";
}

// The derived value is the length of the two wave values taken as a vector. For the soft bush,
// 0.0008 squared plus 0.104 squared is 0.01081664, whose root is 0.104003; for the hard tree the
// result is about 0.00204.
TEST(WindAnimatedVegetation, DerivesItsSwayFromTheWaveValues) {
  struct Case {
    WindAnimParams params;
    float sway;
  };
  // The objects are temporaries that are gone after this statement. The parameters outlive them
  // because each Case stores its own copy.
  const Case cases[] = {
      {ObjectWindAnimPar<WindAnimParBushSoft>(nullptr, nullptr, CreationRecord{}).GetWindAnimParams(),
       std::sqrt(0.0008f * 0.0008f + 0.104f * 0.104f)},
      {ObjectWindAnimPar<WindAnimParTreeHard>(nullptr, nullptr, CreationRecord{}).GetWindAnimParams(),
       std::sqrt(0.0004f * 0.0004f + 0.002f * 0.002f)},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.params.derived, c.sway, 1e-6f);
  EXPECT_NEAR(cases[0].params.derived, 0.104003f, 1e-6f);
  EXPECT_EQ(cases[0].params.flag, 1);
  EXPECT_EQ(cases[1].params.flag, 0);
}

}  // namespace
