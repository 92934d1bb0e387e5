// The world's answers to the server's inventory checks: ids it does not
// know answer as nothing, kinds and hierarchy roots from the entities,
// reach from the boxes, and the checks built on them refusing an item out
// of reach or another person's.

#include "game/inventory/world_inventory_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/game/inventory/inventory_move_fixture.h"

namespace world_inventory_access_test {

// Gives the fixture's entities network ids and lets a WorldInventoryAccess look them up, so every
// question in the tests is put by id, as a server request would put it. Register writes the id
// into the entity and into known_, and the resolver in access_ reads that map on each lookup.
// Place moves an entity between questions about reach. The later tests build InventoryAccessChecks
// on the same access_, so one change to an entity's position, holder or life state shows in both
// layers.
class WorldInventoryAccessTest : public inventory_move_fixture::InventoryMovesTest {
 protected:
  WorldInventoryAccessTest() {
    Register(*person_, 1);
    Register(*backpack_, 2);
    Register(*crate_, 3);
    Register(*hammer_, 4);
  }
  void Register(EntityAI& entity, int64_t id) {
    entity.SetNetworkId(NetworkId(2, id));
    // The map keeps a bare pointer, so a registered entity must outlive the lookups made with its
    // id.
    known_[id] = &entity;
  }
  static void Place(EntityAI& entity, const Vector3& at) { entity.CurrentState().SetPosition(at); }
  static NetworkId Id(int64_t id) { return NetworkId(2, id); }

  std::map<int64_t, NetworkObject*> known_;
  WorldInventoryAccess access_{[this](const NetworkId& id) -> NetworkObject* {
    // The map is keyed by the number alone, so the creator is compared separately; otherwise an id
    // from another creator with the number 1 would find the person. Since the map is read at call
    // time, entities registered after access_ was built are found too.
    const auto found = known_.find(id.id);
    return id.creator == 2 && found != known_.end() ? found->second : nullptr;
  }};
};

TEST_F(WorldInventoryAccessTest, AnUnknownIdAnswersAsNothing) {
  // The creator is the right one and only the number is missing, so the resolver returns null
  // because of the map and not because of the creator.
  const NetworkId unknown(2, 99);
  EXPECT_FALSE(access_.HierarchyRoot(unknown).has_value());
  EXPECT_FALSE(access_.IsEntity(unknown));
  EXPECT_FALSE(access_.IsInventoryItem(unknown));
  // With a margin of 100 m the distance cannot be what refuses this; the unresolved id is.
  EXPECT_FALSE(access_.IsInReach(unknown, Id(1), 100.0f));
  EXPECT_FALSE(access_.Position(unknown).has_value());
  EXPECT_FALSE(access_.Brain(unknown).has_value());
  EXPECT_FALSE(access_.CanSwapEntities(unknown, Id(4)));
  // This id is known: the person drives nothing, so an empty answer does not by itself mean an
  // unknown id.
  EXPECT_FALSE(access_.DrivenVehicle(Id(1)).has_value());
}

TEST_F(WorldInventoryAccessTest, KindsAndRootsComeFromTheEntities) {
  EXPECT_TRUE(access_.IsInventoryItem(Id(4)));
  EXPECT_FALSE(access_.IsInventoryItem(Id(3)));
  EXPECT_TRUE(access_.IsInventoryEntity(Id(3)));
  EXPECT_TRUE(access_.IsPerson(Id(1)));
  EXPECT_FALSE(access_.IsPerson(Id(2)));
  // The backpack hangs on the person; a hammer in it has the person's root.
  ASSERT_TRUE(TakeEntityToCargoEx(*backpack_, *hammer_, 0, 0));
  // The root is found by climbing the whole chain, hammer to backpack to person, and not just one
  // parent up.
  EXPECT_EQ(access_.HierarchyRoot(Id(4)), Id(1));
  // An entity with no parent is its own root, which differs from the empty answer of an unknown
  // id.
  EXPECT_EQ(access_.HierarchyRoot(Id(3)), Id(3));
}

// Each object reaches the margin around its position (or its box where
// that is larger): two small objects reach each other up to twice the
// margin apart.
TEST_F(WorldInventoryAccessTest, ReachIsTheMarginAboutEachPosition) {
  Place(*person_, Vector3(0.0f, 0.0f, 0.0f));
  struct Case {
    float distance;
    bool reached;
  };
  // The cases bracket the limit: 3.5 m is still reached and 4.5 m no longer is, so the two margins
  // together end between them.
  for (const Case c : {Case{1.0f, true}, Case{3.5f, true}, Case{4.5f, false}, Case{5.0f, false}}) {
    Place(*hammer_, Vector3(c.distance, 0.0f, 0.0f));
    EXPECT_EQ(access_.IsInReach(Id(4), Id(1), InventoryAccessChecks::kReachMargin), c.reached) << c.distance << " m";
    // Asked the other way round, the answer has to be the same, because both objects contribute
    // their margin.
    EXPECT_EQ(access_.IsInReach(Id(1), Id(4), InventoryAccessChecks::kReachMargin), c.reached) << c.distance << " m";
  }
  Place(*hammer_, Vector3(1.0f, 0.0f, 0.0f));
  // The hammer is put back to 1 m, a distance that was just reached, so only the margin can cause
  // the refusal. A NaN has to end in a refusal whichever way the comparison is written.
  EXPECT_FALSE(access_.IsInReach(Id(4), Id(1), NAN)) << "a margin that is no number";
}

TEST_F(WorldInventoryAccessTest, TheChecksRefuseAnItemOutOfReachAndAnotherPersonsItem) {
  Place(*person_, Vector3(0.0f, 0.0f, 0.0f));
  Place(*crate_, Vector3(1.0f, 0.0f, 0.0f));
  Place(*hammer_, Vector3(1.0f, 0.0f, 0.0f));
  // Player 3 acts through the person with id 1. Any other player number gets a default id, so the
  // stranger has no person of his own in this test.
  const InventoryAccessChecks checks(
      access_, [](int32_t player) { return player == 3 ? NetworkId(2, 1) : NetworkId(); },
      [](const NetworkId&) { return std::optional<int32_t>(2); });
  constexpr int32_t kOwner = 3;
  constexpr int32_t kStranger = 4;
  EXPECT_TRUE(access_.IsInReach(Id(4), Id(1), InventoryAccessChecks::kReachMargin));
  EXPECT_TRUE(checks.CanAccessItem(kOwner, Id(4), Id(1)));
  Place(*hammer_, Vector3(5.0f, 0.0f, 0.0f));
  EXPECT_FALSE(checks.CanAccessItem(kOwner, Id(4), Id(1))) << "5 m away";
  // Once in the person's backpack, another player may not take it while
  // the person is alive and free.
  Place(*hammer_, Vector3(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(TakeEntityToCargoEx(*backpack_, *hammer_, 0, 0));
  ASSERT_NE(person_->Brain(), nullptr);
  EXPECT_FALSE(checks.CanAccessItem(kStranger, Id(4), Id(3)));
  // Only the life state changes between the two identical questions, so it alone turns the refusal
  // into permission.
  person_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  EXPECT_TRUE(checks.CanAccessItem(kStranger, Id(4), Id(3)));
  EXPECT_TRUE(checks.ActsForSender(kOwner, Id(1)));
  EXPECT_FALSE(checks.ActsForSender(kStranger, Id(1)));
}

TEST_F(WorldInventoryAccessTest, RequestsNamingWhatTheSenderMayNotTouchAreRefused) {
  Place(*person_, Vector3(0.0f, 0.0f, 0.0f));
  Place(*crate_, Vector3(1.0f, 0.0f, 0.0f));
  Place(*hammer_, Vector3(1.0f, 0.0f, 0.0f));
  const Ref<Person> strangerPerson(new Person(nullptr, Type("Survivor"), CreationRecord{}));
  const InventoryAccessChecks checks(
      access_,
      [](int32_t player) {
        if (player == 3) return NetworkId(2, 1);
        return player == 4 ? NetworkId(2, 5) : NetworkId();
      },
      [](const NetworkId&) { return std::optional<int32_t>(2); });
  // Registered after the checks were built, which works because ids are resolved at each question.
  // Player 4 was already mapped to id 5.
  Register(*strangerPerson, 5);
  Place(*strangerPerson, Vector3(0.5f, 0.0f, 0.0f));
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  struct Case {
    const char* what;
    bool allowed;
  };
  // The answers are computed while this array is filled, with the hammer in the first person's
  // hands; the loop below only compares them.
  const Case cases[] = {
      {"another player's hands", checks.CanAccessItem(4, Id(4), Id(5))},
      {"a forged parent id", checks.CanAccessItem(3, Id(4), NetworkId(2, 77))},
      {"a ground place 11 m away", checks.CanPlaceOnGround(3, Vector3(11.0f, 0.0f, 0.0f))},
      {"a ground place that is no number", checks.CanPlaceOnGround(3, Vector3(NAN, 0.0f, 0.0f))},
      {"someone else's person as the actor", checks.ActsForSender(4, Id(1))},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.allowed) << c.what;
  // The counterparts of the refusals: 9 m is allowed where 11 m was not, and the holder may still
  // take the hammer from his own hands.
  EXPECT_TRUE(checks.CanPlaceOnGround(3, Vector3(9.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(checks.CanAccessItem(3, Id(4), Id(1)));
}

}  // namespace world_inventory_access_test
