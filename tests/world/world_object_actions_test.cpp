/*
 * Checks how a player's request to run an object's action is resolved, tested for reach and
 * counted, and how the list of offered actions is put together. The crate fixture supplies the
 * World, the crate and a soldier; the config text gives the crate's model its two actions. Players
 * are named by number and targets by network id: player 7 has the soldier, player 8 has no person.
 * Listing and requesting share the same InputAction, so an entry of the list can be sent back as a
 * request unchanged.
 */
#include "world/world_object_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "tests/world/crate_world_fixture.h"
#include "world/camera_objects.h"
#include "world/world.h"

namespace world_object_actions_test {
namespace {

// The crate's model offers "Open" (always) and "Locked" (never), each
// counting its runs.
class WorldObjectActionsTest : public vorn::test::CrateWorldTest {
 protected:
  // The two statements add different amounts to one counter, 1 for Open and 100 for Locked, so its
  // value tells which of them ran. An empty condition counts as true.
  WorldObjectActionsTest()
      : CrateWorldTest(
            "class CfgObjectActions { class Crate { model = \"Props\\Crate.p3d\";"
            " class Open { displayName = \"Open\"; condition = \"\";"
            " statement = \"crateOpened = crateOpened + 1\"; };"
            " class Locked { displayName = \"Locked\"; condition = \"false\";"
            " statement = \"crateOpened = crateOpened + 100\"; }; }; };"
            " class CfgSurfaceActions {};") {}
  // Builds the action from the crate and then replaces its target, so a test can pair a valid
  // index with an id that names nothing.
  InputAction Action(int32_t index, const NetworkId& target) const {
    InputAction action = MakeObjectAction(*crate_, index);
    action.target = target;
    return action;
  }
};

TEST_F(WorldObjectActionsTest, TheTargetIsTheWorldsNetworkObjectOfTheId) {
  EXPECT_EQ(requestWorld_.Target(crateId_), crate_.Get());
  EXPECT_EQ(requestWorld_.Target(NetworkId(3, 42)), nullptr) << "an id nobody knows";
  EXPECT_EQ(requestWorld_.Target(NetworkId()), nullptr) << "the null id";
  // An empty optional means that the question has no answer, which is not the same as the answer
  // "out of reach".
  EXPECT_EQ(requestWorld_.CanReach(8, crateId_), std::nullopt) << "a player without a person";
  EXPECT_EQ(requestWorld_.CanReach(7, NetworkId(3, 42)), std::nullopt) << "no such target";
}

TEST_F(WorldObjectActionsTest, APlayersRequestRunsWithinReachAndIsRefusedAndCountedOtherwise) {
  // 2 m apart, the crate 1 m round, the soldier a point: with the 2 m
  // margin on both boxes they meet up to 5 m apart.
  struct Case {
    const char* what;
    Vector3 soldierAt;
    int32_t index;
    NetworkId target;
    bool runs;
  };
  // The crate stands at x = 12, z = 20. From x = 7.1 it is 4.9 m away and within the 5 m, from 6.9
  // it is 5.1 m and beyond; along z, 25.5 - 20 = 5.5 m is too far as well. The last three rows
  // stand beside the crate, so distance cannot be what refuses them.
  const Case cases[] = {
      {"beside the crate", Vector3(10, 2, 20), 0, crateId_, true},
      {"at the edge of reach", Vector3(7.1f, 2, 20), 0, crateId_, true},
      {"beyond reach", Vector3(6.9f, 2, 20), 0, crateId_, false},
      {"beyond reach along z", Vector3(12, 2, 25.5f), 0, crateId_, false},
      {"condition false", Vector3(10, 2, 20), 1, crateId_, false},
      {"index beyond the list", Vector3(10, 2, 20), 2, crateId_, false},
      {"unknown target", Vector3(10, 2, 20), 0, NetworkId(3, 42), false},
  };
  ObjectActionRequests requests;
  // Running totals, because `requests` and the crate's counter live through all the rows. A
  // refused row must raise the first and leave the second as it was.
  int64_t refused = 0;
  float opened = 0.0f;
  for (const Case& c : cases) {
    soldier_->SetTransform(At(c.soldierAt));
    EXPECT_EQ(requests.Start(7, Action(c.index, c.target), soldier_.Get()), c.runs) << c.what;
    refused += c.runs ? 0 : 1;
    opened += c.runs ? 1.0f : 0.0f;
    EXPECT_EQ(requests.Refused(), refused) << c.what;
    EXPECT_EQ(Opened(), opened) << c.what;
  }
  // Another player's request, whose person the World does not know, is
  // refused however close the soldier stands.
  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  // The soldier is passed in, yet the request fails: the person must be the one the World knows
  // for that player number.
  EXPECT_FALSE(requests.Start(8, Action(0, crateId_), soldier_.Get()));
  EXPECT_EQ(requests.Refused(), refused + 1);
}

// Offers one action of its own type for any object.
class OneScriptOffer final : public ObjectActionMenus {
 public:
  void OnGetActions(Object&, Object*, std::vector<ObjectActionOffer>& out) const override {
    // Leaves the target unset. The test finds the crate's id in it, so the listing fills that in.
    out.emplace_back().offered.action.type = 5;
  }
};

// Covers the order of the list (the model's offers, then the script's), the target of the entries
// and the appending.
TEST_F(WorldObjectActionsTest, TheWorldListsWhatTheObjectOffersThePlayersPersonNow) {
  OneScriptOffer scriptOffer;
  const ObjectActionMenus* const previousMenus = InstallObjectActionMenus(&scriptOffer);
  std::vector<OfferedAction> offered;
  ListWorldObjectActions(7, crateId_, offered);
  ASSERT_EQ(offered.size(), 2u) << "Open and the script's; Locked's condition is false";
  EXPECT_EQ(offered[0].action.type, kObjectActionType);
  EXPECT_EQ(ObjectActionIndex(offered[0].action), 0);
  EXPECT_EQ(offered[1].action.type, 5) << "the script class's offers come after the model's";
  for (const OfferedAction& offer : offered) EXPECT_EQ(offer.action.target, crateId_);
  // The offer, requested as listed, runs.
  ObjectActionRequests requests;
  EXPECT_TRUE(requests.Start(7, offered[0].action, soldier_.Get()));
  EXPECT_EQ(Opened(), 1.0f);

  // These three calls must add nothing, and must not empty the list either: it still holds the two
  // offers from the first call.
  ListWorldObjectActions(8, crateId_, offered);
  ListWorldObjectActions(7, NetworkId(3, 42), offered);
  ListWorldObjectActions(7, NetworkId(), offered);
  EXPECT_EQ(offered.size(), 2u) << "no person, no such object, the null id";
  // The same two offers again behind the two already there, which makes four.
  ListWorldObjectActions(7, crateId_, offered);
  EXPECT_EQ(offered.size(), 4u) << "appended to what the list held";
  InstallObjectActionMenus(previousMenus);
}

// A character that offers "Talk" on itself, and one action on another
// object, to whoever asks.
class TalkingPerson final : public Person {
 public:
  TalkingPerson(EntityAIType* type, Object* elsewhere)
      : Person(nullptr, type, CreationRecord{}), elsewhere_(elsewhere) {}
  // Remembers who asked, so a test can tell "was never asked" from "was asked and its offers were
  // dropped".
  void GetActions(const ActionCollector& collect, EntityAI* person) override {
    asked = person;
    UIAction talk;
    talk.action = new ActionBasic(kTalk, this);
    talk.priority = 2.0f;
    collect(talk);
    UIAction other;
    other.action = new ActionBasic(kTalk, elsewhere_);
    collect(other);
  }
  static constexpr int32_t kTalk = 139;
  EntityAI* asked = nullptr;

 private:
  // Not owned; the test passes the fixture's crate.
  Object* elsewhere_;
};

// The talker is asked only when the player's own object is a Person, and of its two offers the one
// on itself is kept.
TEST_F(WorldObjectActionsTest, ACharactersOwnOffersOnItselfAreListedForAPlayersPerson) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<TalkingPerson> talker(new TalkingPerson(type.Get(), crate_.Get()));
  const NetworkId talkerId(3, 43);
  // Makes the id resolve to the talker; without it the first listing would be empty for the wrong
  // reason.
  seams_.network.objects.emplace_back(talkerId, talker.Get());
  std::vector<OfferedAction> offered;
  ListWorldObjectActions(7, talkerId, offered);
  EXPECT_TRUE(offered.empty()) << "player 7's soldier is no person";
  EXPECT_EQ(talker->asked, nullptr);

  const Ref<Person> asker(new Person(nullptr, type.Get(), CreationRecord{}));
  // Player 9 gets a person by way of the player's camera object.
  world_.CameraObjects().SetPlayerCameraObject(9, asker.Get());
  ListWorldObjectActions(9, talkerId, offered);
  // Taken back before the checks, since a failing ASSERT leaves the test at once and would skip
  // it.
  world_.CameraObjects().SetPlayerCameraObject(9, nullptr);
  EXPECT_EQ(talker->asked, asker.Get());
  ASSERT_EQ(offered.size(), 1u) << "the offer on another object is left out";
  EXPECT_EQ(offered[0].action.type, TalkingPerson::kTalk);
  EXPECT_EQ(offered[0].action.target, talkerId) << "named by the id asked for";
  EXPECT_EQ(offered[0].priority, 2);
}

}  // namespace
}  // namespace world_object_actions_test
