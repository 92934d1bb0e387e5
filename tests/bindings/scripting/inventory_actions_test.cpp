// The inventory natives and the authoritative inventory actions over a
// small inventory (a person with a backpack, items on the ground and in
// hands): the swap test and the swap in their orders, cargo cells, moving
// out of the hands, drops ahead of the dropper, the quick bar, reloading,
// and the global "Try..." natives, which on the server perform at once.

#include "bindings/scripting/inventory_actions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "bindings/scripting/entity_inventory_natives.h"
#include "bindings/scripting/inventory_try_natives.h"
#include "bindings/scripting/man_natives.h"
#include "bindings/scripting/native_objects.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"
#include "tests/bindings/scripting/inventory_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace game::test {
namespace {

Matrix4 StandingAt(const Vector3& position, const Vector3& direction) {
  Matrix4 transform;
  transform.orientation.SetUpAndDirection(Vector3{0.0f, 1.0f, 0.0f}, direction);
  transform.position = position;
  return transform;
}

class InventoryActions : public InventoryFixture {};

// This process as a game client: a client half and no server, so the Try
// natives check what they can here and leave the action to the server.
class OnAGameClient {
 public:
  OnAGameClient() {
    NetworkManagerHooks hooks;
    hooks.makeRemoteClient = [](NetworkManager&, const std::string&, const std::string&) {
      return std::make_unique<NetworkClientHalf>();
    };
    GetNetworkManager().InstallHooks(std::move(hooks));
    joined_ = GetNetworkManager().CreateClient("10.0.0.5:2302", "") == 0;
  }
  ~OnAGameClient() {
    GetNetworkManager().Done();
    GetNetworkManager().InstallHooks(NetworkManagerHooks{});
  }
  OnAGameClient(const OnAGameClient&) = delete;
  OnAGameClient& operator=(const OnAGameClient&) = delete;
  bool Joined() const { return joined_; }

 private:
  bool joined_ = false;
};

TEST_F(InventoryActions, CanSwapEntitiesRefusesInItsOrder) {
  const Ref<EntityAI> inHands = NewEntity();
  InHands(*person_, *inHands, Ground());
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  const Ref<EntityAI> groundA = NewEntity();
  const Ref<EntityAI> groundB = NewEntity();
  inventory_.Place(*groundA, Ground());
  inventory_.Place(*groundB, Ground());

  struct Case {
    const char* what;
    EntityAI* first;
    EntityAI* second;
    bool allowed;
  };
  const Case cases[] = {
      {"an item with itself", item_.Get(), item_.Get(), false},
      {"two items on the ground", groundA.Get(), groundB.Get(), false},
      {"an item and its container", item_.Get(), backpack_.Get(), false},
      {"a container and an item in it", backpack_.Get(), item_.Get(), false},
      {"a null item", item_.Get(), nullptr, false},
      {"the backpack's item and the one in hands", item_.Get(), inHands.Get(), true},
      {"a ground item and one in the backpack", groundA.Get(), item_.Get(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(CanSwapEntities(c.first, c.second), c.allowed) << c.what;

  // A refusing owner stops the test before the item conditions are asked.
  inventory_.refusingSwaps.push_back(backpack_.Get());
  inventory_.conditionTests = 0;
  EXPECT_FALSE(CanSwapEntities(item_.Get(), inHands.Get()));
  EXPECT_EQ(inventory_.conditionTests, 0);
  // A location that does not let its item go is asked first.
  inventory_.refusingSwaps.clear();
  inventory_.Refuse(Cargo(backpack_.Get(), 0, 0));
  inventory_.swapTests = 0;
  EXPECT_FALSE(CanSwapEntities(item_.Get(), inHands.Get()));
  EXPECT_EQ(inventory_.swapTests, 0);
}

TEST_F(InventoryActions, DoSwapEntitiesRefusesAContainerAndAnythingInsideItAtAnyDepth) {
  const Ref<EntityAI> pouch = NewEntity();
  inventory_.Place(*pouch, Cargo(backpack_.Get(), 0, 1));
  inventory_.Place(*item_, Cargo(pouch.Get(), 0, 0));
  EXPECT_FALSE(DoSwapEntities(person_.Get(), backpack_.Get(), item_.Get())) << "two levels down";
  EXPECT_FALSE(DoSwapEntities(person_.Get(), item_.Get(), backpack_.Get()));
  EXPECT_FALSE(DoSwapEntities(person_.Get(), pouch.Get(), item_.Get()));
  EXPECT_TRUE(inventory_.swaps.empty());

  // Two items that do not hold each other trade places; the one going to
  // the ground lies ahead of the actor.
  const Ref<EntityAI> onGround = NewEntity();
  inventory_.Place(*onGround, Ground());
  person_->SetTransform(StandingAt({10.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 0.0f}));
  ASSERT_TRUE(DoSwapEntities(person_.Get(), item_.Get(), onGround.Get()));
  ASSERT_EQ(inventory_.swaps.size(), 1u);
  const std::vector<InventoryLocation>& swap = inventory_.swaps[0];
  EXPECT_EQ(swap[2].type, InventoryPlace::kGround);
  EXPECT_EQ(swap[2].item.Get(), item_.Get());
  EXPECT_NEAR(swap[2].pos.x, 10.75f, 1e-5f);
  EXPECT_EQ(swap[3].type, InventoryPlace::kCargo);
  EXPECT_EQ(swap[3].item.Get(), onGround.Get());
  EXPECT_EQ(swap[3].parent.Get(), pouch.Get());
}

TEST_F(InventoryActions, AMoveOutOfTheHandsGoesBackWhereItCameFromElseToTheFirstPlaceElseDown) {
  person_->SetTransform(StandingAt({4.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}));
  const Ref<Person> other = NewPerson();
  const Ref<EntityAI> otherBackpack = NewEntity();
  InventoryLocation otherBack;
  otherBack.SetAttachment(other.Get(), otherBackpack.Get(), 3);
  inventory_.Place(*otherBackpack, otherBack);

  struct Case {
    const char* what;
    InventoryLocation cameFrom;
    bool refuseFirstFree;
    bool refuseAll;
    int32_t type;
    int32_t col;
  };
  const Case cases[] = {
      // Back into its own cell even though (0,0) is free.
      {"from its own backpack", Cargo(backpack_.Get(), 0, 1), false, false, InventoryPlace::kCargo,
       1},
      {"from the ground", Ground(), false, false, InventoryPlace::kCargo, 0},
      {"from another person's backpack", Cargo(otherBackpack.Get(), 0, 0), false, false,
       InventoryPlace::kCargo, 0},
      {"with the first free place refused", Ground(), true, false, InventoryPlace::kCargo, 1},
      {"with no place taking it", Ground(), false, true, InventoryPlace::kGround, -1},
  };
  for (const Case& c : cases) {
    inventory_.refused.clear();
    inventory_.moves.clear();
    if (c.refuseFirstFree || c.refuseAll) inventory_.Refuse(Cargo(backpack_.Get(), 0, 0));
    if (c.refuseAll) inventory_.Refuse(Cargo(backpack_.Get(), 0, 1));
    InHands(*person_, *item_, c.cameFrom);
    ASSERT_TRUE(DoMoveItemFromHandsToInventory(person_.Get(), item_.Get(), false)) << c.what;
    ASSERT_EQ(inventory_.moves.size(), 1u) << c.what;
    const InventoryLocation& to = inventory_.moves[0].destination;
    EXPECT_EQ(to.type, c.type) << c.what;
    EXPECT_EQ(to.col, c.col) << c.what;
    EXPECT_EQ(person_->GetEntityInHands(), nullptr) << c.what;
    if (c.type == InventoryPlace::kGround) {
      // 0.75 m ahead of the person, facing the person's way.
      EXPECT_NEAR(to.pos.x, 4.0f, 1e-5f);
      EXPECT_NEAR(to.pos.z, 2.75f, 1e-5f);
      EXPECT_NEAR(item_->GetVisualState().Position().z, 2.75f, 1e-5f) << "placed at once";
    }
  }

  // A person that may not release the item moves nothing.
  persons_.releases = false;
  inventory_.moves.clear();
  InHands(*person_, *item_, Ground());
  EXPECT_FALSE(DoMoveItemFromHandsToInventory(person_.Get(), item_.Get(), false));
  EXPECT_TRUE(inventory_.moves.empty());
}

TEST_F(InventoryActions, AnAnimatedMoveOutOfTheHandsStartsTheReleaseAndEmptyHandsOnlyReset) {
  InHands(*person_, *item_, Cargo(backpack_.Get(), 0, 1));
  ASSERT_TRUE(DoMoveItemFromHandsToInventory(person_.Get(), item_.Get(), true));
  EXPECT_TRUE(inventory_.moves.empty()) << "the item leaves when the release completes";
  EXPECT_EQ(persons_.handsReleases, 1);

  // With empty hands the move answers true and only resets the hands.
  person_->SetItemInHands(nullptr);
  InventoryLocation destination = Cargo(backpack_.Get(), 0, 0);
  destination.item = item_.Get();
  InventoryLocation source = Hands(person_.Get());
  source.item = item_.Get();
  EXPECT_TRUE(MoveOutOfHands(*person_, source, destination));
  EXPECT_EQ(persons_.handsResets, 1);
  EXPECT_EQ(persons_.handsReleases, 1);
  // A source other than the hands is refused; another entity moves at once.
  EXPECT_FALSE(MoveOutOfHands(*person_, destination, source));
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  InventoryLocation toGround = Ground();
  toGround.item = item_.Get();
  EXPECT_TRUE(MoveOutOfHands(*backpack_, destination, toGround));
  EXPECT_EQ(inventory_.moves.size(), 1u);
}

TEST_F(InventoryActions, TheQuickBarMovesAnItemAndAnswersFalse) {
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  EXPECT_FALSE(DoSetEntityToQuickBar(person_.Get(), item_.Get(), 2));
  ASSERT_EQ(person_->GetEntityInQuickBar(2), item_.Get());
  EXPECT_FALSE(DoSetEntityToQuickBar(person_.Get(), item_.Get(), 5));
  EXPECT_EQ(person_->GetEntityInQuickBar(2), nullptr);
  EXPECT_EQ(person_->GetEntityInQuickBar(5), item_.Get());
  // Outside the quick bar nothing happens but the old place is cleared.
  EXPECT_FALSE(DoSetEntityToQuickBar(person_.Get(), item_.Get(), 10));
  EXPECT_EQ(person_->FindInQuickBar(item_.Get()), -1);
  // An item the person does not own takes no place; null clears.
  const Ref<EntityAI> stranger = NewEntity();
  EXPECT_FALSE(DoSetEntityToQuickBar(person_.Get(), stranger.Get(), 1));
  EXPECT_EQ(person_->GetEntityInQuickBar(1), nullptr);
  DoSetEntityToQuickBar(person_.Get(), item_.Get(), 4);
  DoSetEntityToQuickBar(person_.Get(), nullptr, 4);
  EXPECT_EQ(person_->GetEntityInQuickBar(4), nullptr);
  EXPECT_FALSE(DoSetEntityToQuickBar(nullptr, item_.Get(), 4));

  // The Man native: -1 and past the end are null.
  for (const int32_t index : {-1, person_->GetQuickBarSize(), 3}) {
    DoSetEntityToQuickBar(person_.Get(), item_.Get(), 3);
    int32_t argument = index;
    void* arguments[] = {&argument};
    zrn::Variable result = NativeResult(zrn::kKindInt);
    result.value.p = reinterpret_cast<void*>(0x1);
    ManGetEntityInQuickBar(person_.Get(), arguments, &result);
    EXPECT_EQ(result.value.p,
              index == 3 ? static_cast<void*>(static_cast<zrn::Instance*>(item_.Get())) : nullptr)
        << index;
  }
}

TEST_F(InventoryActions, AWeaponOnTheGroundLoadsItsChamberAndOneInHandsOnlyTakesTheMagazine) {
  const Ref<EntityAI> weapon = NewEntity();
  const Ref<EntityAI> magazine = NewEntity();
  inventory_.Place(*weapon, Ground());
  EXPECT_FALSE(DoReloadWeapon(person_.Get(), weapon.Get(), 0, magazine.Get()));
  EXPECT_EQ(weapons_.magazine, magazine.Get());
  EXPECT_EQ(weapons_.refreshes, 1);
  EXPECT_EQ(weapons_.chamberLoads, 1);
  EXPECT_EQ(weapons_.chamberSends, 1);

  weapons_ = FakeWeapons{};
  InHands(*person_, *weapon, Ground());
  EXPECT_TRUE(DoReloadWeapon(person_.Get(), weapon.Get(), 0, magazine.Get()));
  EXPECT_EQ(weapons_.magazine, magazine.Get());
  EXPECT_EQ(weapons_.chamberLoads, 0);
  EXPECT_FALSE(DoReloadWeapon(person_.Get(), weapon.Get(), 1, magazine.Get()))
      << "no second muzzle";
  EXPECT_FALSE(DoReloadWeapon(nullptr, weapon.Get(), 0, magazine.Get()));
  EXPECT_FALSE(DoReloadWeapon(person_.Get(), weapon.Get(), 0, nullptr))
      << "the weapon refuses nothing";
  EXPECT_TRUE(TryReloadWeapon(person_.Get(), weapon.Get(), magazine.Get()));
}

TEST_F(InventoryActions, TheTryNativesPerformAtOnceOnTheServer) {
  // The cargo is taken at once, into the first free place.
  inventory_.Place(*item_, Ground());
  inventory_.freePlaces[backpack_.Get()] = {Cargo(backpack_.Get(), 0, 1)};
  EXPECT_TRUE(TryTakeEntityToCargo(backpack_.Get(), item_.Get()));
  ASSERT_EQ(inventory_.moves.size(), 1u);
  EXPECT_TRUE(inventory_.moves[0].sourceMustMatch);
  EXPECT_EQ(item_->HierParent(), backpack_.Get());
  // Dropped ahead, taken as an attachment, into a proxy cargo (refused by
  // the stand-in's room test).
  person_->SetTransform(StandingAt({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(TryDropEntity(person_.Get(), item_.Get()));
  EXPECT_EQ(inventory_.moves.back().destination.type, InventoryPlace::kGround);
  EXPECT_TRUE(TryTakeEntityAsAttachment(backpack_.Get(), item_.Get(), 7));
  EXPECT_EQ(inventory_.moves.back().destination.slot, 7);
  EXPECT_FALSE(TryTakeEntityToProxyCargoEx(backpack_.Get(), item_.Get(), 0, 0, 0));
  EXPECT_EQ(inventory_.moves.size(), 3u);

  // A null item is refused before anything is read.
  inventory_.locationReads = 0;
  EXPECT_FALSE(TrySwapEntities(person_.Get(), item_.Get(), nullptr));
  EXPECT_FALSE(TrySwapEntities(nullptr, item_.Get(), backpack_.Get()));
  EXPECT_EQ(inventory_.locationReads, 0);

  // The hands: removed only by the person that holds the item.
  InHands(*person_, *item_, Ground());
  EXPECT_FALSE(TryRemoveItemFromHands(person_.Get(), backpack_.Get()));
  EXPECT_TRUE(TryRemoveItemFromHands(person_.Get(), item_.Get()));
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
}

// Taking as owned, into a cargo cell and into the hands: admitted first,
// then moved at once from where the item is, the source required to match.
TEST_F(InventoryActions, TheTakeNativesAdmitFirstThenMoveAtOnceFromWhereTheItemIs) {
  struct Case {
    const char* name;
    std::function<bool()> take;
    bool taken;
    InventoryPlace::Type type;  // of the destination when taken
    int32_t row;
    int32_t col;
  };
  // Each case starts from the item on the ground, the backpack's first
  // cell refused.
  const Case cases[] = {
      {"as owned: the first place whose move succeeds",
       [this] { return TryTakeEntityAsOwned(person_.Get(), item_.Get()); }, true,
       InventoryPlace::kCargo, 0, 1},
      {"as owned with no place to take it",
       [this] {
         inventory_.freePlaces[person_.Get()].clear();
         return TryTakeEntityAsOwned(person_.Get(), item_.Get());
       },
       false, InventoryPlace::kGround, -1, -1},
      {"as owned by nobody", [this] { return TryTakeEntityAsOwned(nullptr, item_.Get()); }, false,
       InventoryPlace::kGround, -1, -1},
      {"to the free cell",
       [this] { return TryTakeEntityToCargoEx(backpack_.Get(), item_.Get(), 0, 1); }, true,
       InventoryPlace::kCargo, 0, 1},
      {"to the refused cell",
       [this] { return TryTakeEntityToCargoEx(backpack_.Get(), item_.Get(), 0, 0); }, false,
       InventoryPlace::kGround, -1, -1},
      {"no item to a cell",
       [this] { return TryTakeEntityToCargoEx(backpack_.Get(), nullptr, 0, 1); }, false,
       InventoryPlace::kGround, -1, -1},
      {"to the hands", [this] { return TryTakeEntityToHands(person_.Get(), item_.Get()); }, true,
       InventoryPlace::kHands, -1, -1},
      {"to hands that refuse it",
       [this] {
         persons_.takes = false;
         return TryTakeEntityToHands(person_.Get(), item_.Get());
       },
       false, InventoryPlace::kGround, -1, -1},
      {"to the hands of a backpack",
       [this] { return TryTakeEntityToHands(backpack_.Get(), item_.Get()); }, false,
       InventoryPlace::kGround, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inventory_.moves.clear();
    persons_.takes = true;
    person_->SetItemInHands(nullptr);
    inventory_.refused = {Cargo(backpack_.Get(), 0, 0)};
    inventory_.freePlaces[person_.Get()] = {Cargo(backpack_.Get(), 0, 0),
                                            Cargo(backpack_.Get(), 0, 1)};
    inventory_.Place(*item_, Ground());
    EXPECT_EQ(c.take(), c.taken);
    if (!c.taken) {
      EXPECT_TRUE(inventory_.moves.empty());
      EXPECT_EQ(item_->HierParent(), nullptr);
      continue;
    }
    ASSERT_EQ(inventory_.moves.size(), 1u) << "performed at once, once";
    const FakeInventory::Move& move = inventory_.moves[0];
    EXPECT_TRUE(move.sourceMustMatch);
    EXPECT_EQ(move.source.type, InventoryPlace::kGround);
    EXPECT_EQ(move.destination.type, c.type);
    EXPECT_EQ(move.destination.item.Get(), item_.Get());
    EXPECT_EQ(move.destination.row, c.row);
    EXPECT_EQ(move.destination.col, c.col);
    EXPECT_EQ(item_->HierParent(), c.type == InventoryPlace::kHands
                                       ? static_cast<EntityAI*>(person_.Get())
                                       : backpack_.Get());
    if (c.type == InventoryPlace::kHands) {
      EXPECT_EQ(person_->GetEntityInHands(), item_.Get());
    }
  }
  person_->SetItemInHands(nullptr);
}

// A client moves nothing itself: each native answers its local check and
// the server performs what it asks for.
TEST_F(InventoryActions, OnAGameClientTheTryNativesOnlyCheckAndMoveNothing) {
  const OnAGameClient client;
  ASSERT_TRUE(client.Joined());
  ASSERT_FALSE(GetNetworkManager().IsServer());
  inventory_.Place(*item_, Ground());
  inventory_.freePlaces[backpack_.Get()] = {Cargo(backpack_.Get(), 0, 1)};
  inventory_.refused = {Cargo(backpack_.Get(), 0, 0)};
  struct Case {
    const char* name;
    std::function<bool()> ask;
    bool answer;
  };
  const Case cases[] = {
      {"into the cargo", [this] { return TryTakeEntityToCargo(backpack_.Get(), item_.Get()); },
       true},
      {"into a free cell",
       [this] { return TryTakeEntityToCargoEx(backpack_.Get(), item_.Get(), 0, 1); }, true},
      {"into a refused cell",
       [this] { return TryTakeEntityToCargoEx(backpack_.Get(), item_.Get(), 0, 0); }, false},
      {"as owned", [this] { return TryTakeEntityAsOwned(person_.Get(), item_.Get()); }, true},
      {"into the hands", [this] { return TryTakeEntityToHands(person_.Get(), item_.Get()); }, true},
      {"into a backpack's hands",
       [this] { return TryTakeEntityToHands(backpack_.Get(), item_.Get()); }, false},
      {"a swap with nothing",
       [this] { return TrySwapEntities(person_.Get(), item_.Get(), nullptr); }, false},
      {"a drop", [this] { return TryDropEntity(person_.Get(), item_.Get()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.ask(), c.answer);
  }
  // Where the cargo already holds the item there is nothing to ask for.
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 1));
  EXPECT_FALSE(TryTakeEntityToCargo(backpack_.Get(), item_.Get()));
  EXPECT_FALSE(TryTakeEntityToCargoEx(backpack_.Get(), item_.Get(), 0, 1));
  EXPECT_TRUE(inventory_.moves.empty()) << "nothing moved on the client";
  EXPECT_TRUE(inventory_.swaps.empty());
}

TEST_F(InventoryActions, AttachmentsDetachWhateverSlotIsNamedAndCellsCoverTheirRectangle) {
  inventory_.attachments[backpack_.Get()] = {item_.Get()};
  item_->SetHierarchyParent(backpack_.Get());
  TrackedArgument item(item_.Get());
  int32_t otherSlot = 12;
  void* arguments[] = {item.Cell(), &otherSlot};
  zrn::Variable result = NativeResult(zrn::kKindInt);
  EntityItemSlotNative<&InventoryOperations::RemoveAttachmentEx>(backpack_.Get(), arguments,
                                                                 &result);
  EXPECT_EQ(result.value.i, 1);
  EXPECT_FALSE(inventory_.HasAttachment(*backpack_, item_.Get()));
  EXPECT_EQ(item_->HierParent(), nullptr);
  // Nothing attached any more: the same call answers false.
  EntityItemSlotNative<&InventoryOperations::RemoveAttachmentEx>(backpack_.Get(), arguments,
                                                                 &result);
  EXPECT_EQ(result.value.i, 0);

  // An item two cells wide at row 1, column 2.
  const std::vector<CargoItemPlace> items = {{item_.Get(), 1, 2, 2, 1}};
  struct Case {
    int32_t row;
    int32_t col;
    bool found;
  };
  for (const Case c : {Case{1, 2, true}, Case{1, 3, true}, Case{1, 4, false}, Case{1, 1, false},
                       Case{2, 2, false}, Case{0, 2, false}})
    EXPECT_EQ(FindEntityInCargoOn(items, c.row, c.col), c.found ? item_.Get() : nullptr)
        << c.row << "," << c.col;
}

TEST_F(InventoryActions, CandidateLocationsStopAtTheirCapWithOneLine) {
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  vorn::test::RecordingFrameFunctions recorder;
  InventoryLocationArray candidates;
  InventoryLocation place = Cargo(backpack_.Get(), 0, 0);
  size_t added = 0;
  for (int32_t n = 0; n < 5000; ++n) {
    place.col = n;
    if (candidates.Add(place)) ++added;
  }
  EXPECT_EQ(added, InventoryLocationArray::kCap);
  EXPECT_EQ(candidates.Size(), InventoryLocationArray::kCap);
  EXPECT_EQ(candidates[0].col, 0);
  EXPECT_EQ(candidates[InventoryLocationArray::kInline].col,
            static_cast<int32_t>(InventoryLocationArray::kInline));
  EXPECT_EQ(candidates[InventoryLocationArray::kCap - 1].col,
            static_cast<int32_t>(InventoryLocationArray::kCap - 1));
  size_t lines = 0;
  for (const std::string& text : recorder.Texts(vorn::test::Slot::LstF))
    if (text.find("candidate inventory locations") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1u);
  SetLogsSilenced(silenced);
}

// The lock word and the proxy cargos as the EntityAI natives read them; a
// proxy cargo index outside them answers null (the fake would throw if it
// were asked).
TEST_F(InventoryActions, TheLockAndProxyCargoNativesReadTheInventory) {
  using Native = void (*)(zrn::Instance*, void**, zrn::Variable*);
  const auto Ask = [&](Native native, void** arguments = nullptr) {
    zrn::Variable result = NativeResult(zrn::kKindInt);
    native(backpack_.Get(), arguments, &result);
    return result.value.i;
  };
  EXPECT_EQ(Ask(&EntityIsInventoryLocked), 0);
  EXPECT_EQ(Ask(&EntityIsInventoryUnlocked), 1);
  inventory_.lockWords[backpack_.Get()] = 2;
  EXPECT_EQ(Ask(&EntityIsInventoryLocked), 1);
  EXPECT_EQ(Ask(&EntityIsInventoryUnlocked), 0);

  EXPECT_EQ(Ask(&EntityHasProxyCargo), 0);
  CargoNative proxy(nullptr);
  inventory_.proxyCargos[backpack_.Get()] = {&proxy};
  EXPECT_EQ(Ask(&EntityHasProxyCargo), 1);
  for (const int32_t index : {0, 1, -1}) {
    int32_t asked = index;
    void* arguments[] = {&asked};
    zrn::Variable result = NativeResult(zrn::kKindClass);
    EntityGetProxyCargo(backpack_.Get(), arguments, &result);
    EXPECT_EQ(result.value.p, index == 0 ? &proxy : nullptr) << index;
  }
}

// A cargo's item records by index, and an entity's index among them; an
// index outside answers null and leaves the out values alone.
TEST_F(InventoryActions, TheCargoItemRecordsReadByIndex) {
  CargoNative cargo(nullptr);
  const Ref<EntityAI> second = NewEntity();
  const Ref<EntityAI> stranger = NewEntity();
  inventory_.cargoItems[&cargo] = {{item_.Get(), 0, 1, 1, 2}, {second.Get(), 1, 0, 2, 1}};
  const auto IndexOf = [&](EntityAI* entity) {
    TrackedArgument argument(entity);
    void* arguments[] = {argument.Cell()};
    zrn::Variable result = NativeResult(zrn::kKindInt);
    CargoFindEntityInCargo(&cargo, arguments, &result);
    return result.value.i;
  };
  EXPECT_EQ(IndexOf(item_.Get()), 0);
  EXPECT_EQ(IndexOf(second.Get()), 1);
  EXPECT_EQ(IndexOf(stranger.Get()), -1);
  EXPECT_EQ(IndexOf(nullptr), -1);

  struct Case {
    int32_t index;
    EntityAI* item;
    int32_t pos[2];
    int32_t size[2];
  };
  const Case cases[] = {
      // The cell column first.
      {0, item_.Get(), {1, 0}, {1, 2}},
      {1, second.Get(), {0, 1}, {2, 1}},
      {2, nullptr, {-7, -7}, {-7, -7}},
      {-1, nullptr, {-7, -7}, {-7, -7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int32_t index = c.index;
    int32_t first = -7;
    int32_t other = -7;
    void* arguments[] = {&index, &first, &other};
    zrn::Variable result = NativeResult(zrn::kKindClass);
    CargoGetItem(&cargo, arguments, &result);
    EXPECT_EQ(result.value.p, c.item);
    CargoGetItemPos(&cargo, arguments, nullptr);
    EXPECT_EQ(first, c.pos[0]);
    EXPECT_EQ(other, c.pos[1]);
    first = other = -7;
    CargoGetItemSize(&cargo, arguments, nullptr);
    EXPECT_EQ(first, c.size[0]);
    EXPECT_EQ(other, c.size[1]);
  }
}

// An entity may be taken when its own place lets it go and its condition
// into an inventory holds.
TEST_F(InventoryActions, AnEntityIsRemovableWhenItsPlaceLetsItGoAndItsConditionHolds) {
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 1));
  zrn::Variable result = NativeResult(zrn::kKindInt);
  EntityCanRemoveEntity(item_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 1);
  EXPECT_EQ(inventory_.conditionTests, 1);
  inventory_.Refuse(Cargo(backpack_.Get(), 0, 1));
  EntityCanRemoveEntity(item_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 0) << "the cell keeps it";
}

// Captive only while alive; an entity without a brain is none.
TEST_F(InventoryActions, ACaptiveIsALivingPersonsBrainWithItsCounterAboveZero) {
  struct Case {
    const char* what;
    int32_t captive;
    int32_t lifeState;
    bool answer;
  };
  const Case cases[] = {
      {"free", 0, 0, false},
      {"captive", 1, 0, true},
      {"captive and unconscious", 2, 3, true},
      {"a dead captive", 1, 1, false},
  };
  for (const Case& c : cases) {
    person_->Brain()->captive = c.captive;
    person_->Brain()->lifeState = c.lifeState;
    zrn::Variable result = NativeResult(zrn::kKindInt);
    EntityIsCaptive(person_.Get(), nullptr, &result);
    EXPECT_EQ(result.value.i != 0, c.answer) << c.what;
  }
  zrn::Variable result = NativeResult(zrn::kKindInt);
  EntityIsCaptive(item_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 0) << "no brain";
}

TEST_F(InventoryActions, HandsAndLifeStateOfTheManNatives) {
  TrackedArgument none(nullptr);
  TrackedArgument item(item_.Get());
  void* nullItem[] = {none.Cell()};
  void* theItem[] = {item.Cell()};
  struct Case {
    const char* what;
    EntityAI* held;
    void** asked;
    int32_t answer;
  };
  const Case cases[] = {
      {"null with empty hands", nullptr, nullItem, 1},
      {"null with the item held", item_.Get(), nullItem, 0},
      {"the item held", item_.Get(), theItem, 1},
      {"the item with empty hands", nullptr, theItem, 0},
  };
  for (const Case& c : cases) {
    person_->SetItemInHands(c.held);
    zrn::Variable result = NativeResult(zrn::kKindInt);
    ManHasEntityInHands(person_.Get(), c.asked, &result);
    EXPECT_EQ(result.value.i, c.answer) << c.what;
  }

  EXPECT_EQ(CharacterLifeState(*person_), 0);
  person_->Brain()->lifeState = 3;
  EXPECT_EQ(CharacterLifeState(*person_), 3);
  // Without a brain the character counts as alive rather than being read
  // through nothing.
  person_->ReleaseLinks();
  ASSERT_EQ(person_->Brain(), nullptr);
  EXPECT_EQ(CharacterLifeState(*person_), 0);
}

}  // namespace
}  // namespace game::test
