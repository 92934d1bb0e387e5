// The per-frame upkeep of both layers: tiredness by the move's duty, the
// metabolism of a corpse, the "Die" request once dead; move requests and
// the "AnimChanged" event; the ragdoll on the dedicated server, where the
// held item is put away and never lost.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/entity_world.h"
#include "entities/person_hands.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace man_layers_test {
namespace {

class LayeredMan final : public Man {
 public:
  explicit LayeredMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  void OnAnimChanged(const char* moveName) override { changes.emplace_back(moveName); }
  void ReportKilled(Object* killer) override { killers.push_back(killer); }
  std::vector<std::string> changes;
  std::vector<Object*> killers;
};

class ManLayersTest : public man_type_test::ManTypeTest {
 protected:
  ManLayersTest() {
    moveMembers = R"(transitionsSimple[] = {"Stand", "Walk", 1, "Walk", "Stand", 1, "Stand", "Dead", 1,
                                            "Weary", "Dead", 1};)";
    moveActionMaps = R"(
      class StandActions: NoActions { upDegree = 10; Default = "Stand"; Stop = "Stand"; Die = "Dead"; };)";
    const std::string text =
        "class CfgVehicles {" + std::string(man_type_test::kManBase) + "class Plain: ManBase {};};" +
        man_moves_test::ManMovesClassText(R"(class Stand: Default { Actions = "StandActions"; duty = 0.2; };
               class Walk: Default { Actions = "StandActions"; };
               class Weary: Default { Actions = "StandActions"; duty = -1; };
               class Dead: Default { Actions = "StandActions"; terminal = 1; };)",
                                          moveMembers, "TestMoves", man_type_test::kPlainActions, moveActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    ManType& type = *static_cast<ManType*>(BoundType("Plain"));
    type.moveType = TheMovesTypeManBank().Get("TestMoves");
    man_ = Ref<LayeredMan>(new LayeredMan(type));
    StandIn("Stand");
  }
  ~ManLayersTest() override { man_.Free(); }

  int32_t Id(const char* name) const { return man_->Type().moveType->GetMoveId(name); }
  void StandIn(const char* move) {
    man_->movesLayer.Reset(man_->ManState().movesState, *man_->Type().moveType, MoveRequest(Id(move)));
  }

  man_actions_test::ServerSwitch server_;
  Ref<LayeredMan> man_;
};

TEST_F(ManLayersTest, TirednessFollowsTheDutyOfTheCurrentMove) {
  struct Case {
    const char* move;
    float skill;
    float tired;
    float seconds;
    float expected;
  };
  // A duty is stretched by the unit's endurance (the reciprocal of its
  // skill); a negative duty rests the body at its own rate, whatever the
  // skill, and never below 0; the value stays within 0..1.
  const Case cases[] = {
      {"Stand", 1.0f, 0.0f, 1.0f, 0.2f * 0.05f},
      {"Stand", 0.5f, 0.0f, 1.0f, 0.2f * 0.05f * 2.0f},
      {"Stand", 1.0f, 0.99f, 10.0f, 1.0f},
      {"Weary", 0.5f, 0.5f, 1.0f, 0.5f - 0.05f},
      {"Weary", 1.0f, 0.5f, 30.0f, 0.0f},
  };
  ASSERT_NE(man_->Brain(), nullptr);
  for (const Case& c : cases) {
    StandIn(c.move);
    man_->Brain()->skill = c.skill;
    man_->tired = c.tired;
    for (float t = 0.0f; t < c.seconds - 1e-3f; t += 0.5f) man_->BasicSimulation(0.5f, 0);
    EXPECT_NEAR(man_->tired, c.expected, 1e-5f) << c.move << " from " << c.tired;
  }
}

TEST_F(ManLayersTest, ACorpseMetabolismRunsDownInHalfAnHourAndALivingOneStaysWhole) {
  man_->metabolismFactor = 0.3f;
  man_->BasicSimulation(1.0f, 0);
  EXPECT_EQ(man_->metabolismFactor, 1.0f) << "alive: exactly 1";
  man_->SetDamageRaw(1.0f);
  StandIn("Dead");
  for (int i = 0; i < 900; ++i) man_->BasicSimulation(1.0f, 0);
  EXPECT_NEAR(man_->metabolismFactor, 0.5f, 1e-3f);
  for (int i = 0; i < 900; ++i) man_->BasicSimulation(1.0f, 0);
  EXPECT_EQ(man_->metabolismFactor, 0.0f) << "after 1,800 s";
  man_->BasicSimulation(100.0f, 0);
  EXPECT_EQ(man_->metabolismFactor, 0.0f) << "and it stays there";
}

TEST_F(ManLayersTest, ADeadCharacterIsSentToItsDeathMoveUntilATerminalMoveIsCurrent) {
  man_->SetDamageRaw(1.0f);
  man_->leanZRotWanted = 0.4f;
  man_->turnSpeedWanted = 1.0f;
  man_->BasicSimulation(0.1f, 0);
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Dead"));
  EXPECT_EQ(man_->leanZRotWanted, 0.0f);
  EXPECT_EQ(man_->turnSpeedWanted, 0.0f);
  ASSERT_NE(man_->movesLayer.GetPath().Size(), 0);

  // On the terminal move nothing more is asked and the queue is left alone.
  StandIn("Dead");
  man_->movesLayer.AddFinishRequest(MoveRequest(Id("Walk")));
  man_->BasicSimulation(0.1f, 0);
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
  EXPECT_EQ(man_->movesLayer.PendingFinishRequest().move, Id("Walk")) << "the pending request stays";

  // A living character is not sent anywhere.
  Ref<LayeredMan> living(new LayeredMan(*static_cast<ManType*>(BoundType("Plain"))));
  living->movesLayer.Reset(living->ManState().movesState, *living->Type().moveType, MoveRequest(Id("Stand")));
  living->BasicSimulation(0.1f, 0);
  EXPECT_TRUE(living->movesLayer.GetPath().Empty());
}

TEST_F(ManLayersTest, AMoveRequestRaisesAnimChangedOnlyWhenTheQueueChanged) {
  EXPECT_TRUE(man_->RequestMove(MoveRequest(Id("Stand"))));
  EXPECT_TRUE(man_->changes.empty()) << "the current move with an empty queue changes nothing";
  EXPECT_EQ(man_->moveWanted, Id("Stand"));

  EXPECT_TRUE(man_->RequestMove(MoveRequest(Id("Walk"))));
  EXPECT_EQ(man_->changes, std::vector<std::string>{"walk"});
  EXPECT_EQ(man_->moveWanted, Id("Walk"));
  EXPECT_TRUE(man_->RequestMove(MoveRequest(Id("Walk"))));
  EXPECT_EQ(man_->changes.size(), 1u) << "the same target again is no change";

  // Back to the current move while a path is queued: the queue empties.
  EXPECT_TRUE(man_->RequestMove(MoveRequest(Id("Stand"))));
  EXPECT_EQ(man_->changes, (std::vector<std::string>{"walk", "stand"}));

  // A refused request leaves the wanted move as it was.
  StandIn("Dead");
  man_->changes.clear();
  EXPECT_FALSE(man_->RequestMove(MoveRequest(Id("Walk"))));
  EXPECT_EQ(man_->moveWanted, Id("Stand"));
  EXPECT_TRUE(man_->changes.empty());
}

// An inventory whose free places take the held item when it has room, and
// whose ground takes it when allowed; a place that takes it takes it out
// of the hands.
class PuttingAwayInventory final : public PersonHandsInventory {
 public:
  PuttingAwayInventory() { InstallPersonHandsInventory(this); }
  ~PuttingAwayInventory() override { InstallPersonHandsInventory(nullptr); }
  bool MayMove(const EntityAI&) const override { return true; }
  bool MoveToFreeLocation(Person& person, EntityAI& item, int32_t) override {
    return room && Take(person, item, "inventory");
  }
  bool DropToGround(Person& person, EntityAI& item) override { return ground && Take(person, item, "ground"); }
  bool Take(Person& person, EntityAI& item, const char* where) {
    person.RemoveEntityInHands(&item);
    placed.emplace_back(where);
    return true;
  }
  bool room = true;
  bool ground = true;
  std::vector<std::string> placed;
};

TEST_F(ManLayersTest, OnTheDedicatedServerAKilledCharacterGetsNoRagdollAndPutsItsItemAway) {
  PuttingAwayInventory inventory;
  const Ref<EntityAI> knife(new EntityAI(nullptr, new EntityAIType(ParamEntryPtr()), CreationRecord{}));
  struct Case {
    bool room;
    bool ground;
    const char* placed;
  };
  for (const Case c : {Case{true, true, "inventory"}, Case{false, true, "ground"}}) {
    inventory.room = c.room;
    inventory.ground = c.ground;
    inventory.placed.clear();
    man_->SetItemInHands(knife.Get());
    man_->SetDamageRaw(1.0f);
    EXPECT_EQ(man_->StartRagdoll(), nullptr);
    EXPECT_FALSE(man_->ragdollActive);
    EXPECT_EQ(man_->GetEntityInHands(), nullptr);
    EXPECT_EQ(inventory.placed, std::vector<std::string>{c.placed});
  }
  // No place takes it: it stays in the hands rather than leave the world.
  inventory.room = false;
  inventory.ground = false;
  man_->SetItemInHands(knife.Get());
  EXPECT_EQ(man_->StartRagdoll(), nullptr);
  EXPECT_EQ(man_->GetEntityInHands(), knife.Get());
  man_->DropHandsLinks();
}

class CountedContext final : public ActionContextDefault {
 public:
  void OnPerform(Man&) override { ++performs; }
  int performs = 0;
};

TEST_F(ManLayersTest, StopFinishesTheCurrentActionAndPlaysTheStopMove) {
  StandIn("Walk");
  Ref<CountedContext> context(new CountedContext());
  man_->ManState().movesState.primary.context = context;
  man_->PlayStopMove();
  EXPECT_EQ(context->performs, 1);
  EXPECT_FALSE(man_->ManState().movesState.primary.context);
  EXPECT_EQ(man_->netMove, Id("Stand"));
  EXPECT_EQ(man_->movesLayer.GetLastQueuedMove(), Id("Stand"));
  // Without a current action nothing is played.
  StandIn("Walk");
  man_->netMove = -1;
  man_->PlayStopMove();
  EXPECT_EQ(man_->netMove, -1);
  EXPECT_TRUE(man_->movesLayer.GetPath().Empty());
}

TEST_F(ManLayersTest, ASeatedCharacterKeepsItsUpkeepAndStaysWhereItSits) {
  StandIn("Stand");
  Matrix4 seat = kIdentityMatrix4;
  seat.position = Vector3(3, 1, 4);
  man_->Move(seat);
  man_->tired = 0.0f;
  man_->SimulateInVehicle(1.0f, 0, 0.5f);
  EXPECT_EQ(man_->ManState().Position().x, 3.0f) << "the vehicle carries it, not its moves";
  EXPECT_GT(man_->tired, 0.0f) << "the shared upkeep ran";
}

TEST_F(ManLayersTest, ADestroyedCharacterWithAUnitReportsItsKiller) {
  Ref<LayeredMan> killer(new LayeredMan(*static_cast<ManType*>(BoundType("Plain"))));
  ASSERT_NE(man_->AIUnit(), nullptr);
  man_->Destroy(killer.Get(), 1.0f);
  EXPECT_EQ(man_->killers, std::vector<Object*>{killer.Get()});
}

}  // namespace
}  // namespace man_layers_test
