// The entity controller on a light AI character with the sample infected's
// graph: what reaches the graph's variables each frame, the look's return
// to rest, the turn, and the update record written by the server and read
// by a client.

#include "ai/agent/entity_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/agent/ai_names.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/name_hash_crc.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "network/formats/network_simple_object.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/light_ai/light_ai_graph_scene.h"

namespace entity_controller_test {
namespace {

// Declares one attack, "Bite". The tests rely on that: it is a name a client accepts, while
// another such as "Claw" is not the type's own.
constexpr const char* kAttackingInfected = R"(
  class Biting : ManBase { simulation = "zombie"; class AIAgentTemplate { name = "TestInfected"; };
    class AttackActions { class Bite { attackName = "Bite"; distance = 1.5; }; }; };
)";

// Holds one character with its graph and a controller bound to it. The fixture starts out as the
// server; tests of the client side switch that off themselves.
class EntityControllerTest : public light_ai_test::LightAITest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(graph_->Loaded());
    UseLightAIClasses(kAttackingInfected);
    // The type needs its graph before the character is made, because the controller is bound to
    // the character's own graph instance right afterwards.
    TypeOf("Biting").animGraph = graph_;
    infected_ = Make("Biting");
    controller_ = std::make_unique<zrn::EntityController>(*infected_);
    controller_->BindGraph(infected_->animGraphInstance.get());
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the controller refers to the character, so it goes
    // first, and the type gives up its graph last.
    controller_.reset();
    infected_ = nullptr;
    TypeOf("Biting").animGraph = nullptr;
  }

  zrn::AnimGraphInstance& Graph() { return *infected_->animGraphInstance; }
  // Looks a variable up by the hash of its name. The readers below use the index unchecked, so
  // they must be given names the graph has.
  int32_t Index(const char* name) { return Graph().Values().FindVariable(CalcNameHash(name)); }
  int32_t IntOf(const char* name) { return Graph().Values()[static_cast<size_t>(Index(name))].AsInt(); }
  float FloatOf(const char* name) { return Graph().Values()[static_cast<size_t>(Index(name))].AsFloat(); }
  bool BoolOf(const char* name) { return Graph().Values()[static_cast<size_t>(Index(name))].AsBool(); }

  // The character faces +z from the origin unless moved.
  void Face(const Vector3& direction) {
    Matrix4 transform = kIdentityMatrix4;
    transform.SetDirectionAndUpAt(direction, Vector3(0, 1, 0));
    infected_->SetTransform(transform);
  }

  // The direction decides which side is written: ObjectToRecord fills the record from the
  // controller, RecordToObject applies the record to it.
  static int32_t Transfer(zrn::EntityController& controller, NetworkMessageUpdateLightAI& record,
                          NetworkTransferDirection direction) {
    NetworkMessageContext context(&record, nullptr, NMCUpdateGeneric, direction);
    return controller.TransferMsg(context);
  }

  Ref<light_ai_graph_scene::InfectedGraph> graph_{new light_ai_graph_scene::InfectedGraph};
  Ref<LightAI> infected_;
  std::unique_ptr<zrn::EntityController> controller_;
};

TEST_F(EntityControllerTest, EventsReachTheGraphOnceAndAnAttackSetTwiceWithTheLaterKind) {
  for (const char* name : {"attack", "attackSuccess", "hitDelta", "turnSpeed", "lookXAngle", "stance"}) {
    ASSERT_GE(Index(name), 0) << name;
  }
  // Two attacks before one update: only the later kind, 7, may reach the graph.
  controller_->SetAttack(5);
  controller_->SetAttack(7);
  controller_->SetHitDelta(0.25f);
  controller_->Update(0.1f);
  EXPECT_EQ(IntOf("attack"), 7);
  EXPECT_NEAR(FloatOf("hitDelta"), 0.25f, 1e-6f);
  // The update hands the event over and clears it in the controller.
  EXPECT_EQ(controller_->Attack(), 0);
  // Resets the graph's variables by hand, so that a second delivery of the same events would show
  // as a value other than 0.
  Graph().SetInt(Index("attack"), 0);
  Graph().SetFloat(Index("hitDelta"), 0.0f);
  controller_->Update(0.1f);
  EXPECT_EQ(IntOf("attack"), 0);
  EXPECT_EQ(FloatOf("hitDelta"), 0.0f);

  controller_->SetAttackSuccess(true);
  controller_->Update(0.1f);
  EXPECT_TRUE(BoolOf("attackSuccess"));
  EXPECT_FALSE(controller_->AttackSucceeded());
}

TEST_F(EntityControllerTest, AStoppedLookReturnsToRestByHalvesThenSnaps) {
  struct Case {
    float yaw;
    std::vector<float> after;
  };
  // Each update halves what is left, and a value of at most 0.1 goes to 0. From 0.8 that gives
  // 0.4, 0.2 and 0.1, then 0; the extra 0 checks that it stays at rest.
  const Case cases[] = {
      {0.8f, {0.4f, 0.2f, 0.1f, 0.0f, 0.0f}},
      // A look to the other side has yaw and pitch at most 0.1: it snaps.
      {-0.5f, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Face(Vector3(0, 0, 1));
    // Yaw is measured from +z towards +x, so this direction differs from the facing by exactly
    // c.yaw.
    controller_->SetLookDirection(Vector3(std::sin(c.yaw), 0.0f, std::cos(c.yaw)));
    controller_->Update(0.1f);
    ASSERT_NEAR(controller_->LookYawDifference(), c.yaw, 1e-5f);
    EXPECT_TRUE(BoolOf("lookAtEnabled"));
    // Stopping does not change the angle itself; the updates that follow bring it back.
    controller_->StopLooking();
    for (const float expected : c.after) {
      controller_->Update(0.1f);
      EXPECT_NEAR(controller_->LookYawDifference(), expected, 1e-5f) << c.yaw;
      EXPECT_NEAR(FloatOf("lookXAngle"), expected, 1e-5f) << c.yaw;
    }
    // The graph's flag has to be off once the angles are at rest, or the look would stay enabled
    // with nothing to look at.
    EXPECT_FALSE(BoolOf("lookAtEnabled"));
  }
}

TEST_F(EntityControllerTest, ATurnIsLimitedByItsRateInTheStepAndTheGraphsTurnSpeed) {
  Face(Vector3(0, 0, 1));
  controller_->SetTurn(3.0f, 2.0f);
  controller_->Update(0.5f);
  // The rate of 2 over a step of 0.5 s allows 1 of the 3 radians. The graph gets the rate as
  // turnSpeed and the whole remaining angle as turn.
  EXPECT_NEAR(controller_->TurnStep(), 1.0f, 1e-5f);
  EXPECT_NEAR(FloatOf("turnSpeed"), 2.0f, 1e-5f);
  EXPECT_NEAR(FloatOf("turn"), 3.0f, 1e-5f);
  // Past half a turn the other way round is shorter.
  controller_->SetTurn(-3.0f, 2.0f);
  Face(Vector3(std::sin(3.0f), 0, std::cos(3.0f)));
  controller_->Update(0.5f);
  // From heading 3 to -3 the plain difference is -6. Adding a full turn gives about 0.283, the
  // short way round across the half turn.
  EXPECT_NEAR(controller_->HeadingError(), 2.0f * 3.14159265f - 6.0f, 1e-4f);
}

TEST_F(EntityControllerTest, WhatTheServerWritesAClientReadsBackAndEachEventIsSentOnce) {
  controller_->SetMovement(0.5f, 2.5f);
  controller_->SetTurn(1.25f, 3.0f);
  controller_->SetLookDirection(Vector3(1, 0, 1));
  // Runs before the events are set, because an update would pass the attack to the graph and clear
  // it before the record is written.
  controller_->Update(0.1f);
  controller_->SetAttack(static_cast<int32_t>(CalcNameHash("Bite")));
  controller_->SetHitDelta(0.75f);
  controller_->SetStance(zrn::TheAINames().stances.crawl);
  controller_->SetAlertLevel(3);
  controller_->SetAlertInLevel(0.5f);
  controller_->SetBehaviourAction(4);
  controller_->SetGraze(true);
  zrn::EntityJump jump;
  jump.type = 2;
  jump.length = 3.0f;
  jump.height = 1.0f;
  jump.endOffset = -0.5f;
  jump.jump = true;
  controller_->SetJump(jump);

  NetworkMessageUpdateLightAI sent;
  ASSERT_EQ(Transfer(*controller_, sent, NetworkTransferDirection::ObjectToRecord), kNetworkTransferOk);
  NetworkMessageUpdateLightAI again;
  // Writing a record uses up the events, so the second one carries no attack and no hit. Lasting
  // state such as speed is not part of that check.
  Transfer(*controller_, again, NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(again.attackNameCrc, 0);
  EXPECT_EQ(again.hitDelta, 0.0f);
  EXPECT_EQ(sent.hitDelta, 0.75f);

  // Must be off before the transfer below, as a server refuses to take a record in.
  network_.server = false;
  Ref<LightAI> copy = Make("Biting");
  zrn::EntityController client(*copy);
  ASSERT_EQ(Transfer(client, sent, NetworkTransferDirection::RecordToObject), kNetworkTransferOk);
  NetworkMessageUpdateLightAI back;
  // The client's record carries what it took in.
  Transfer(client, back, NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(back.speed, sent.speed);
  EXPECT_EQ(back.dir, sent.dir);
  EXPECT_EQ(back.dstYaw, sent.dstYaw);
  EXPECT_EQ(back.turnSpeed, sent.turnSpeed);
  EXPECT_EQ(back.lookAtEnabled, sent.lookAtEnabled);
  EXPECT_EQ(back.lookYawDiff, sent.lookYawDiff);
  EXPECT_EQ(back.stanceNameCrc, sent.stanceNameCrc);
  EXPECT_EQ(back.graze, sent.graze);
  EXPECT_EQ(back.alertLevel, 3);
  EXPECT_EQ(back.alertInLevel, 0.5f);
  EXPECT_EQ(back.behaviourAction, 4);
  EXPECT_EQ(back.jump, true);
  EXPECT_EQ(back.jumpLength, 3.0f);
  EXPECT_EQ(back.jumpOffsetHeight, -0.5f);
  // Writing the record back has not used up the client's attack, which is still waiting for its
  // update.
  EXPECT_EQ(client.Attack(), static_cast<int32_t>(CalcNameHash("Bite")));
  // Compared with a record it has just written itself, the controller differs in nothing.
  EXPECT_EQ(client.CalculateError(back), 0.0f);
  copy = nullptr;
}

TEST_F(EntityControllerTest, AClientKeepsItsPendingEventsAndRefusesNamesItsTypeDoesNotHave) {
  network_.server = false;
  const int32_t bite = static_cast<int32_t>(CalcNameHash("Bite"));
  // Left pending, so the incoming record meets an event that has not been played yet.
  controller_->SetAttack(bite);
  NetworkMessageUpdateLightAI record;
  // Neither the attack nor the stance is known to the type, the speed is not a number and the
  // random value is out of range. The transfer still succeeds, and each item is dealt with
  // separately.
  record.attackNameCrc = static_cast<int32_t>(CalcNameHash("Claw"));
  record.stanceNameCrc = static_cast<int32_t>(CalcNameHash("fly"));
  record.speed = std::numeric_limits<float>::quiet_NaN();
  record.randomValue = 1000;
  ASSERT_EQ(Transfer(*controller_, record, NetworkTransferDirection::RecordToObject), kNetworkTransferOk);
  EXPECT_EQ(controller_->Attack(), bite);
  EXPECT_EQ(controller_->StanceHash(), 0u);
  // The NaN is not taken over, which matters because it would spread through every later
  // calculation with the speed.
  EXPECT_EQ(controller_->Speed(), 0.0f);
  // 1000 is brought into range and comes out as 98.
  EXPECT_EQ(controller_->RandomValue(), 98);

  // Uses up the pending bite. Without this, the check below could not tell a refused attack from a
  // pending one being kept.
  controller_->Update(0.1f);
  record.attackNameCrc = static_cast<int32_t>(CalcNameHash("Claw"));
  Transfer(*controller_, record, NetworkTransferDirection::RecordToObject);
  EXPECT_EQ(controller_->Attack(), 0) << "an attack the type does not have is not taken";
}

TEST_F(EntityControllerTest, TheServerNeverTakesAControllerRecordIn) {
  NetworkMessageUpdateLightAI record;
  record.speed = 5.0f;
  record.dead = true;
  // The whole record is refused, so neither the speed nor the dead flag may have changed.
  EXPECT_EQ(Transfer(*controller_, record, NetworkTransferDirection::RecordToObject), kNetworkTransferRefused);
  EXPECT_EQ(controller_->Speed(), 0.0f);
  EXPECT_FALSE(controller_->Dead());
}

TEST_F(EntityControllerTest, TheDifferenceCountsEachChangedItem) {
  NetworkMessageUpdateLightAI sent;
  Transfer(*controller_, sent, NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(controller_->CalculateError(sent), 0.0f);
  controller_->SetMovement(0.0f, 1.5f);
  // Looks straight ahead, so the angles stay 0 and only the fact of looking differs from the
  // record.
  controller_->SetLookDirection(Vector3(0, 0, 1));
  controller_->SetJump(zrn::EntityJump{0, 0, 1.0f, 0.0f, 0.0f, true});
  // The movement counts by its amount, 1.5, while the look and the jump add 10 each, 21.5 in all.
  EXPECT_NEAR(controller_->CalculateError(sent), 1.5f + 10.0f + 10.0f, 1e-5f);
}

}  // namespace
}  // namespace entity_controller_test
