// The animated change of a character's hand item, the pending-item rule,
// the explosive put on the ground and the stuck projectiles pulled out.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_events.h"
#include "entities/inventory_location.h"
#include "entities/person_hands.h"
#include "entities/vehicle_type_bank.h"
#include "game/characters/simulation/man_world_steps.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "network/manager/network_manager.h"
#include "src/base_world/entity_flags.h"
#include "tests/game/characters/actions/man_switch_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/man/test_man.h"
#include "tests/support/source_tree.h"

namespace man_switch_test {
namespace {

// The hands' inventory: an item put away leaves the hands (it goes back to
// where it was).
class PutAwayInventory final : public PersonHandsInventory {
 public:
  // Installed for the lifetime of the fixture that holds it, so a put-away during any of its tests
  // ends up here.
  PutAwayInventory() { InstallPersonHandsInventory(this); }
  ~PutAwayInventory() override { InstallPersonHandsInventory(nullptr); }
  bool ReturnToPreviousLocation(Person& person, EntityAI& item) override {
    // Both sides of the hold are undone: the entity leaves the hands, then the links to it are
    // dropped. The item is recorded afterwards, so a test can tell which one went back, and the
    // answer is success in every case.
    person.RemoveEntityInHands(&item);
    person.DropHandsLinks();
    returned.push_back(&item);
    return true;
  }
  std::vector<EntityAI*> returned;
};

// The sample's two items, by their classes in the sample configuration.
class ManHandsChangeTest : public ManSwitchTest {
 protected:
  ManHandsChangeTest() {
    // The sample is parsed into the fixture's own file, not into the global configuration, which
    // keeps the small hand-written classes of the base fixture.
    entities_test::ParseConfig(sample_, vorn::test::WithoutLineComments(
                                            vorn::test::ReadSourceFile("data/sample/models/config.cpp")));
    hammer_ = Item("Hammer");
    beans_ = Item("CannedBeans");
  }
  ~ManHandsChangeTest() override {
    // The hands are emptied before the character goes, and the items go before the types they were
    // made from.
    man_->SetItemInHands(nullptr);
    man_.Free();
    items_.clear();
    types_.clear();
    // The items' parent classes were made in the banks from the sample's
    // configuration, which goes before them.
    bank_.ReleaseCache();
    bank_.Clear();
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
  }
  // Makes a fresh type and a fresh entity on each call, so two calls with "Hammer" give two
  // different items. The vectors own both, and the returned pointer stays good until the fixture
  // is torn down.
  EntityAI* Item(const char* className) {
    const ParamEntryPtr entry = sample_.FindEntry("CfgVehicles")->FindEntry(className);
    EXPECT_TRUE(entry) << className;
    types_.push_back(Ref<EntityAIType>(new EntityAIType(entry)));
    items_.push_back(Ref<EntityAI>(new EntityAI(nullptr, types_.back().Get(), CreationRecord{})));
    return items_.back().Get();
  }
  // The context the last queued request carries.
  ActionContextBase* QueuedContext() const {
    const auto& path = man_->movesLayer.GetPath();
    // An empty path has no last request, so the answer is null. The pointer is borrowed from the
    // path entry and lasts only as long as something still holds that context.
    return path.Size() > 0 ? path[path.Size() - 1].context.Get() : nullptr;
  }

  ParamFile sample_;
  PutAwayInventory inventory_;
  std::vector<Ref<EntityAIType>> types_;
  std::vector<Ref<EntityAI>> items_;
  EntityAI* hammer_ = nullptr;
  EntityAI* beans_ = nullptr;
};

// Follows one swap through its stages: the beans become the pending item, the update queues the
// disarm with a put-away context, performing that context empties the hands, and a later update
// brings the beans in.
TEST_F(ManHandsChangeTest, TheHeldItemIsPutAwayByDisarmBeforeTheNewOneArrives) {
  man_->SetItemInHands(hammer_);
  man_->SetItemToHands(beans_);
  man_->UpdateHandsChange();
  EXPECT_EQ(Queued(), Id("DisarmMove"));
  EXPECT_EQ(man_->GetEntityInHands(), hammer_) << "the hammer stays until the disarm is performed";
  EXPECT_EQ(man_->GetEntityTakenToHands(), beans_);
  auto* const putAway = dynamic_cast<ActionContextTakeInHands*>(QueuedContext());
  ASSERT_NE(putAway, nullptr);
  EXPECT_TRUE(putAway->putAway);
  EXPECT_EQ(putAway->item.Get(), beans_);

  man_->UpdateHandsChange();
  EXPECT_EQ(man_->movesLayer.GetPath().Size(), 1) << "one disarm while the change is under way";

  // Performing the context by hand stands for the moment in the disarm move when the hammer
  // leaves, so the test needs no animation time. The put-away goes through the inventory installed
  // by the fixture.
  man_->PerformContext(putAway);
  ASSERT_EQ(inventory_.returned.size(), 1u);
  EXPECT_EQ(inventory_.returned[0], hammer_);
  EXPECT_EQ(man_->GetEntityInHands(), nullptr);
  // The disarmed posture has nothing left to disarm: the beans come in.
  man_->SwitchMoveByName(RString("Unarmed"));
  man_->UpdateHandsChange();
  EXPECT_EQ(man_->GetEntityInHands(), beans_);
}

// The pending item is set directly and a third one is then requested. While the hammer is held the
// beans stay pending, since their change may already be running; with empty hands the third item
// takes their place.
TEST_F(ManHandsChangeTest, APendingItemIsKeptWhileAnotherIsHeldAndReplacedWithEmptyHands) {
  struct Case {
    const char* name;
    bool holding;
  };
  for (const Case& c : {Case{"holding the hammer", true}, Case{"empty hands", false}}) {
    SCOPED_TRACE(c.name);
    EntityAI* const third = Item("Hammer");
    // Each case sets both the held and the pending item anew, so nothing carries over from the
    // case before.
    man_->SetItemInHands(c.holding ? hammer_ : nullptr);
    man_->SetEntityTakenToHands(beans_);
    man_->SetItemToHands(third);
    EXPECT_EQ(man_->GetEntityTakenToHands(), c.holding ? beans_ : third);
  }
}

// The hands are empty at once in both cases and the call succeeds in both; what differs is the
// animation, one queued move for the living and none for the dead.
TEST_F(ManHandsChangeTest, ADeadCharacterLetsGoWithoutDisarm) {
  struct Case {
    const char* name;
    bool dead;
    int32_t queued;
  };
  for (const Case& c : {Case{"alive", false, 1}, Case{"dead", true, 0}}) {
    SCOPED_TRACE(c.name);
    // Clears the path, so the counts 1 and 0 below belong to this case alone.
    Stand();
    man_->SetDead(c.dead);
    man_->SetItemInHands(hammer_);
    EXPECT_TRUE(man_->RemoveHandItemAnimated(hammer_));
    EXPECT_EQ(man_->GetEntityInHands(), nullptr);
    EXPECT_EQ(man_->movesLayer.GetPath().Size(), c.queued);
  }
}

// Stuck projectiles are pulled out of the landscape list.
TEST_F(ManHandsChangeTest, PullingOutProjectilesEmptiesTheListFromTheStart) {
  // Holds a reference to each projectile, so they stay alive however the character's list treats
  // its entries.
  std::vector<Ref<EntityAI>> stuck;
  for (int i = 0; i < 5; ++i) {
    stuck.push_back(Ref<EntityAI>(new EntityAI(nullptr, types_[0].Get(), CreationRecord{})));
    man_->landscapeObjects.Add(stuck.back().Get());
  }
  // With five in the list, a first argument of 3 removes two and leaves three. A first argument of
  // 0 then removes those three, and on the empty list it returns 0. The result is the number
  // removed.
  EXPECT_EQ(man_->PullOutProjectiles(3, 999), 2);
  EXPECT_EQ(man_->landscapeObjects.Size(), 3);
  EXPECT_EQ(man_->PullOutProjectiles(0, 999), 3);
  EXPECT_EQ(man_->landscapeObjects.Size(), 0);
  EXPECT_EQ(man_->PullOutProjectiles(0, 999), 0);
}

// The ammunition's projectile, made by the recording world steps.
class ShotMaker final : public ManWorldSteps {
 public:
  // Takes over the world steps for its own lifetime. Tests that need a projectile must keep one
  // alive across the call that makes it.
  ShotMaker() : previous_(InstallManWorldSteps(this)) {}
  ~ShotMaker() override { InstallManWorldSteps(previous_); }
  // Ignores the ammunition and returns a plain entity. A second reference stays in the list, so a
  // test can inspect the projectile after the code under test has let go of it.
  Ref<Entity> CreateShot(const AmmoType&, Man&) override {
    made.push_back(Ref<EntityAI>(new EntityAI(nullptr, shotType.Get(), CreationRecord{})));
    return made.back();
  }
  // Records only the fast flag, which tells a thrown projectile (true) from a placed one (false).
  void AddShotToWorld(Entity&, bool fast) override { added.push_back(fast); }
  // Declared before the made entities, so it is destroyed after them.
  Ref<EntityAIType> shotType{new EntityAIType(ParamEntryPtr())};
  std::vector<Ref<EntityAI>> made;
  std::vector<bool> added;

 private:
  ManWorldSteps* previous_;
};

// Both kinds of ammunition use up the magazine and make one projectile, but only the pipe bomb is
// remembered by the character and allows touching off. The time bomb shows that being placed is
// not enough.
TEST_F(ManHandsChangeTest, AnExplosiveMagazinePutOnTheGroundJoinsThePlacedExplosives) {
  struct Case {
    const char* name;
    AmmoSimulation simulation;
    int32_t pipeBombs;
  };
  for (const Case& c : {Case{"pipe bomb", AmmoSimulation::kPipeBomb, 1}, Case{"time bomb", AmmoSimulation::kTimeBomb, 0}}) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case starts with empty lists, so the count of one projectile holds
    // for the second case too.
    ShotMaker shots;
    // The character is shared by the cases; without this reset the pipe bomb of the first would
    // still be listed during the second.
    man_->pipeBombs.Clear();
    man_->canTouchOff = false;
    Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
    // The type has no configuration entry, so the simulation kind that decides the outcome is set
    // directly.
    ammo->simulationKind = c.simulation;
    Ref<MagazineType> type(new MagazineType(ParamEntryPtr()));
    type->SetAmmo(ammo.Get());
    Ref<Magazine> magazine(new Magazine(type.Get()));
    EXPECT_TRUE(man_->PutMagazineOnGround(*magazine));
    ASSERT_EQ(shots.made.size(), 1u);
    EXPECT_EQ(shots.added, std::vector<bool>{false});
    EXPECT_TRUE(magazine->IsMarkedDeleted());
    ASSERT_EQ(man_->pipeBombs.Size(), c.pipeBombs);
    if (c.pipeBombs > 0) {
      EXPECT_EQ(man_->pipeBombs[0].Get(), shots.made[0].Get());
      EXPECT_TRUE(man_->canTouchOff);
    }
  }
}

// "PutMagazine" is what the server checks a client's placing against: the
// character offers it to itself only for its hands' explosive.
TEST_F(ManHandsChangeTest, PuttingAMagazineDownIsOfferedOnlyForTheOwnHandsExplosive) {
  struct Case {
    const char* name;
    AmmoSimulation simulation;
    bool inHands;
    bool askedBySelf;
    bool offered;
  };
  // The first two rows differ only in the explosive. Each later row breaks one condition of the
  // first: the kind of ammunition, the hands, or who asks.
  for (const Case& c : {Case{"mine in the hands", AmmoSimulation::kMine, true, true, true},
                        Case{"pipe bomb in the hands", AmmoSimulation::kPipeBomb, true, true, true},
                        Case{"a shell is thrown, not placed", AmmoSimulation::kShell, true, true, false},
                        Case{"a mine not in the hands", AmmoSimulation::kMine, false, true, false},
                        Case{"another person asks", AmmoSimulation::kMine, true, false, false}}) {
    SCOPED_TRACE(c.name);
    Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
    ammo->simulationKind = c.simulation;
    Ref<MagazineType> type(new MagazineType(ParamEntryPtr()));
    type->SetAmmo(ammo.Get());
    Ref<Magazine> magazine(new Magazine(type.Get()));
    // The magazine is passed to the query in each row, even when the hands are empty, so the
    // refusal comes from the hands and not from a missing magazine.
    man_->SetItemInHands(c.inHands ? magazine.Get() : nullptr);
    std::vector<Ref<Action>> offers;
    // The hammer serves as the other asker, since anything but the character itself will do. The
    // offers are kept by reference because they are examined after the callback has returned.
    man_->GetActionsWith([&](const UIAction& entry) { offers.push_back(entry.action); }, magazine.Get(),
                         c.askedBySelf ? static_cast<EntityAI*>(man_.Get()) : hammer_);
    bool put = false;
    for (const Ref<Action>& offer : offers) {
      // Other actions may be offered as well, so they are skipped, and the flag is compared after
      // the loop to catch a missing offer too.
      if (offer == nullptr || offer->Type() != action_type::kPutMagazine) continue;
      put = true;
      EXPECT_EQ(offer->Target(), man_.Get());
      // The offer's target is the character; the magazine is named only by its network id in the
      // second id.
      EXPECT_EQ(offer->SecondId(), magazine->GetNetworkId());
    }
    EXPECT_EQ(put, c.offered);
    // The magazine belongs to this iteration, so the hands must let go of it before it ends.
    man_->SetItemInHands(nullptr);
  }
}

// The projectile's speed is the sum of two parts: 20 along the character's facing, which is +z
// here, and the character's own 1 along x. The grenade itself is marked deleted once the
// projectile exists.
TEST_F(ManHandsChangeTest, AThrownItemBecomesItsProjectileWithTheThrowersSpeed) {
  ShotMaker shots;
  Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
  ammo->initSpeed = 20.0f;
  Ref<MagazineType> type(new MagazineType(ParamEntryPtr()));
  type->SetAmmo(ammo.Get());
  Ref<Magazine> grenade(new Magazine(type.Get()));
  man_->SetSpeed(Vector3(1.0f, 0.0f, 0.0f));
  man_->ReleaseThrownObject(grenade.Get());
  ASSERT_EQ(shots.made.size(), 1u);
  EXPECT_EQ(shots.added, std::vector<bool>{true}) << "among the fast-moving entities";
  const Vector3 speed = shots.made[0]->ScriptGetSpeed();
  EXPECT_NEAR(speed.z, 20.0f, 1e-3f);
  EXPECT_NEAR(speed.x, 1.0f, 1e-3f);
  EXPECT_TRUE(grenade->IsMarkedDeleted());
}

// An item that records the object-carrying events raised on it.
class DroppedItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  // Only records the event and does not pass it on to the base class.
  void OnEventWithObject(int32_t event, Object* object) override { raised.push_back({event, object}); }
  std::vector<std::pair<int32_t, Object*>> raised;
};

TEST_F(ManHandsChangeTest, AnItemDroppedOnTheServerFallsWithTheHandsSpeedAndTellsWhoLetItGo) {
  struct Case {
    const char* name;
    bool server;
  };
  for (const Case& c : {Case{"server", true}, Case{"client", false}}) {
    SCOPED_TRACE(c.name);
    // The fixture's switch is changed before the drop, because the drop decides by it who owns the
    // fall.
    server_.server = c.server;
    const ParamEntryPtr entry = sample_.FindEntry("CfgVehicles")->FindEntry("Hammer");
    types_.push_back(Ref<EntityAIType>(new EntityAIType(entry)));
    const Ref<DroppedItem> hammer(new DroppedItem(nullptr, types_.back().Get(), CreationRecord{}));
    // Simulation starts disabled, so a pending enable afterwards can only come from the drop.
    hammer->SetSimulationDisabled(true);
    man_->SetItemInHands(hammer.Get());
    InventoryLocation hands;
    // The hold has two sides: the character's hand item and the item's own location. Both are set
    // up so that the drop starts from a consistent state.
    hands.SetHands(man_.Get(), hammer.Get());
    hammer->SetCurrentInventoryLocation(hands);
    man_->SetSpeed(Vector3(2.0f, 0.0f, 0.0f));
    // The character's flag is 7 and the item's state flag is set, so both outcomes show: the
    // server copies the 7 and clears the state flag, while on a client they stay at 0 and set.
    man_->SetItemLayerFlag(7);
    hammer->SetStateFlag();

    man_->DropHandItem(0.1f);
    EXPECT_EQ(man_->GetEntityInHands(), nullptr);
    EXPECT_EQ(hammer->CurrentLocation().type, InventoryPlace::kGround);
    // Reset on both sides, whether or not this process runs the fall.
    EXPECT_EQ(man_->throwForce, -1.0f);
    const uint32_t physicsEvents = zrn::EntityEvents::kPhysicsMove | zrn::EntityEvents::kContact |
                                   zrn::EntityEvents::kPhysicsSteady;
    if (c.server) {
      // Comparing with the whole mask requires all three bits, where the client branch requires
      // that none is set.
      EXPECT_EQ(hammer->EventMask() & physicsEvents, physicsEvents);
      EXPECT_TRUE(hammer->EnablePending()) << "the dropped item simulates its fall";
      EXPECT_NEAR(hammer->ScriptGetSpeed().x, 2.0f, 1e-4f);
      ASSERT_EQ(hammer->raised.size(), 1u);
      EXPECT_STREQ(EntityEventName(hammer->raised[0].first), "Thrown");
      EXPECT_EQ(hammer->raised[0].second, man_.Get());
      EXPECT_EQ(hammer->ItemLayerFlag(), 7) << "the character's flag";
      EXPECT_FALSE(hammer->StateFlag()) << "cleared";
    } else {
      EXPECT_EQ(hammer->EventMask() & physicsEvents, 0u) << "the server owns the fall";
      EXPECT_FALSE(hammer->EnablePending());
      EXPECT_TRUE(hammer->raised.empty());
      EXPECT_EQ(hammer->ItemLayerFlag(), 0);
      EXPECT_TRUE(hammer->StateFlag());
    }
  }
}

// A character that may not let go of what it holds.
class GripMan final : public Man {
 public:
  explicit GripMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // Refuses every drop, whatever the item or the network state.
  bool CanDropHandItem() const override { return false; }
};

// A drop needs both the manager's switch and the character's consent. Where either is missing the
// item stays in the hands and its location is not the ground.
TEST_F(ManHandsChangeTest, TheDropWaitsForTheManagersSwitchAndTheCharactersLeave) {
  struct Case {
    const char* name;
    bool dropSwitch;
    bool grip;
    bool dropped;
  };
  const Case cases[] = {{"both", true, false, true},
                        {"switch off", false, false, false},
                        {"held fast", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The switch lives in the shared network manager and outlasts the test, which is why it is
    // turned on again after the loop.
    GetNetworkManager().SetDropSwitch(c.dropSwitch);
    // The gripping character is made from the same type as the fixture's, so the refusal is the
    // only difference. The type comes back const, hence the cast for the constructor.
    const Ref<::Man> man = c.grip ? Ref<::Man>(new GripMan(const_cast<ManType&>(man_->Type())))
                                  : Ref<::Man>(man_.Get());
    EntityAI* const hammer = Item("Hammer");
    man->SetItemInHands(hammer);
    InventoryLocation hands;
    hands.SetHands(man.Get(), hammer);
    hammer->SetCurrentInventoryLocation(hands);
    man->DropHandItem(0.1f);
    EXPECT_EQ(man->GetEntityInHands() == nullptr, c.dropped);
    EXPECT_EQ(hammer->CurrentLocation().type == InventoryPlace::kGround, c.dropped);
    // In the refused rows the hammer is still held, and the fixture's character is used by more
    // than one row.
    man->SetItemInHands(nullptr);
  }
  GetNetworkManager().SetDropSwitch(true);
}

// No ShotMaker is installed here, so no projectile comes back. The magazine must then survive
// unmarked, or the player would lose it for nothing.
TEST_F(ManHandsChangeTest, AMagazineIsKeptWhenNoProjectileIsMade) {
  Ref<AmmoType> ammo(new AmmoType(ParamEntryPtr()));
  Ref<MagazineType> type(new MagazineType(ParamEntryPtr()));
  type->SetAmmo(ammo.Get());
  Ref<Magazine> magazine(new Magazine(type.Get()));
  EXPECT_FALSE(man_->PutMagazineOnGround(*magazine));
  EXPECT_FALSE(magazine->IsMarkedDeleted());
  EXPECT_FALSE(man_->PutMagazineOnGround(*beans_)) << "not a magazine";
}

// The sample soldier on the survivor model lets its hand item go under its
// right hand, not at its feet.
class DroppingServer final : public ObjectNetwork {
 public:
  DroppingServer() { InstallObjectNetwork(this); }
  ~DroppingServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

class ManSampleDropTest : public man_type_test::ManTypeTest {
 protected:
  ManSampleDropTest() {
    // The recording world is installed before the sample is parsed and the model entered, and is
    // removed as the last step of the destructor.
    InstallEntityWorld(&dropWorld_);
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(
                                                     vorn::test::ReadSourceFile("data/sample/models/config.cpp")));
    bank_.SetConfig(&global_.Config());
    EnterSurvivorModel("structures\\survivor_sample");
  }
  ~ManSampleDropTest() override {
    // The test can stop at an assertion before the character exists, so the pointer is checked.
    // The rest goes from the user to the used: character, item, type, then the banks.
    if (man_) man_->SetItemInHands(nullptr);
    man_.Free();
    item_.Free();
    itemType_.Free();
    bank_.ReleaseCache();
    bank_.Clear();
    GVehicleTypeBank().ReleaseCache();
    GVehicleTypeBank().Clear();
    InstallEntityWorld(nullptr);
  }

  entities_test::RecordingEntityWorld dropWorld_;
  DroppingServer dropServer_;
  Ref<man_test::TestMan> man_;
  Ref<EntityAIType> itemType_;
  Ref<EntityAI> item_;
};

TEST_F(ManSampleDropTest, TheDroppedItemStartsUnderTheRightHand) {
  auto* const type = dynamic_cast<ManType*>(BoundType("SurvivorSoldier_Sample"));
  ASSERT_NE(type, nullptr);
  // A negative index would mean that the model has no right hand point, and the height check below
  // would then prove nothing.
  ASSERT_GE(type->rightHandPointIndex, 0) << "the survivor's memory level has the right hand";
  man_ = man_test::MakeTestMan(*type);
  Matrix4 at = kIdentityMatrix4;
  // The ground height is 0, so the dropped item's y is directly its height above the feet.
  at.position = Vector3(10.0f, 0.0f, 20.0f);
  man_->Move(at);
  itemType_ = new EntityAIType(global_.Config().FindEntry("CfgVehicles")->FindEntry("Hammer"));
  item_ = new EntityAI(nullptr, itemType_.Get(), CreationRecord{});
  man_->SetItemInHands(item_.Get());
  InventoryLocation hands;
  hands.SetHands(man_.Get(), item_.Get());
  item_->SetCurrentInventoryLocation(hands);

  man_->DropHandItem(0.1f);
  ASSERT_EQ(item_->CurrentLocation().type, InventoryPlace::kGround);
  const Vector3 dropped = item_->CurrentLocation().pos;
  EXPECT_GT(dropped.y, 0.5f) << "at the hand's height, not at the feet";
  // Catches a hand position left in model space: that would lie near the origin, about 22 m from a
  // soldier at (10, 0, 20).
  EXPECT_LT((dropped - at.position).Size(), 2.0f) << "within the soldier's reach";
}

}  // namespace
}  // namespace man_switch_test
