// What a light AI character does on its graph's calls, how its damage
// spheres pick and hurt a target, and how it answers the network: message
// types, the update of a character without agent, the refusal of a
// client's copy, and the errors that decide sending.

#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_messages.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "game/characters/man/character_anim_system.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace light_ai_test {
namespace {

// A mesh whose bones are named: "jaw" is bone 1.
class NamedBonesMesh final : public CharacterMeshObject {
 public:
  int32_t BoneCount() const override { return 3; }
  int32_t BoneSlot(int32_t bone) const override { return bone; }
  int32_t NextChainSlot(int32_t, int32_t) const override { return -1; }
  BonePose BindPose(int32_t) const override { return BonePose{}; }
  // The index goes straight into a table of three names, in step with BoneCount. A bone outside 0
  // to 2 would read past its end.
  RString BoneName(int32_t bone) const override {
    static const char* const kNames[] = {"pelvis", "jaw", "hand"};
    return RString(kNames[bone]);
  }
};

struct AppliedDamage {
  Object* target = nullptr;
  std::string ammo;
  int32_t component = -1;
};

// Every sphere meets the hits set for it; damage is recorded.
class ScriptedDamageWorld final : public LightAIDamageWorld {
 public:
  // Installs itself for as long as it lives and puts back the world that was there before. Such
  // objects must therefore be destroyed in the reverse order of their making.
  ScriptedDamageWorld() : previous_(InstallLightAIDamageWorld(this)) {}
  ~ScriptedDamageWorld() override { InstallLightAIDamageWorld(previous_); }
  // Neither the sphere's place nor its radius matters; the set hits are added to whatever the
  // caller's list holds. The counter is mutable because the query is const, and it lets a test
  // tell a query without hits from none at all.
  void FindSphereHits(const LightAI&, const Vector3&, float, std::vector<LightAISphereHit>& found) const override {
    ++queries;
    found.insert(found.end(), hits.begin(), hits.end());
  }
  bool IsHitComponent(const Object&, int32_t component) const override { return component >= 0; }
  void ApplyDamage(LightAI&, Object& target, const Vector3&, const AmmoType& ammo, int32_t component) override {
    applied.push_back(AppliedDamage{&target, ammo.GetClassName().CStr(), component});
  }

  // The hits hold plain pointers, so a test must keep its targets alive through its own references
  // while they are set.
  std::vector<LightAISphereHit> hits;
  std::vector<AppliedDamage> applied;
  mutable int queries = 0;

 private:
  LightAIDamageWorld* previous_;
};

class LightAICharacterTest : public LightAITest {
 protected:
  // The order matters: the classes come first, then the mesh on the type, and only then the
  // character made from it. The log is emptied last, so that the counts in the tests don't include
  // the agent's creation.
  void SetUp() override {
    UseLightAIClasses();
    TypeOf("Driven").meshObject = Ref<CharacterMeshObject>(new NamedBonesMesh);
    infected_ = Make("Driven");
    infected_->CreateAIAgent();
    brains_.log.clear();
  }
  LightAIAnimFunctionTarget& Calls() { return *infected_; }
  // A sphere on a bone that exists, with ammunition the type has. In most tests only the duration
  // matters, compared with the step of 0.1.
  void OpenJawSphere(float duration) {
    Calls().AddDamageSphereWithAmmo(duration, 0.5f, CalcNameHash("jaw"), CalcNameHash("TestBite"));
  }
  // Only whole lines count, so "event 4" would not be found in "event 42".
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(brains_.log.begin(), brains_.log.end(), line));
  }

  // Declared before the character, so it is destroyed after it and the scripted world stays
  // installed for the character's whole life.
  ScriptedDamageWorld world_;
  Ref<LightAI> infected_;
};

TEST_F(LightAICharacterTest, SpheresOpenOnlyOnNamedBonesAndTheirAmmunitionComesFromTheType) {
  Calls().AddDamageSphere(1.0f, 0.5f, CalcNameHash("tail"));
  Calls().AddDamageSphereWithAmmo(1.0f, 0.5f, CalcNameHash("tail"), CalcNameHash("TestBite"));
  EXPECT_TRUE(infected_->DamageSpheres().Spheres().empty()) << "a point the mesh lacks opens nothing";
  EXPECT_EQ(infected_->DamageAmmo(), nullptr) << "... and keeps the old ammunition";

  OpenJawSphere(1.0f);
  ASSERT_EQ(infected_->DamageSpheres().Spheres().size(), 1u);
  // The name was resolved to the bone's index in the mesh, and "jaw" is 1.
  EXPECT_EQ(infected_->DamageSpheres().Spheres()[0].pointIndex, 1);
  ASSERT_NE(infected_->DamageAmmo(), nullptr);
  EXPECT_EQ(infected_->DamageAmmo()->GetClassName(), RString("TestBite"));

  // The point exists, so this call does open a second sphere. Only the ammunition is lost, and the
  // old one is not kept.
  Calls().AddDamageSphereWithAmmo(1.0f, 0.5f, CalcNameHash("jaw"), CalcNameHash("Missing"));
  EXPECT_EQ(infected_->DamageAmmo(), nullptr) << "a name not among the type's ammunition clears it";

  network_.server = false;
  Calls().AddDamageSphere(1.0f, 0.5f, CalcNameHash("jaw"));
  // Two spheres: the one from OpenJawSphere and the one with the missing ammunition. The call made
  // while not the server added none.
  EXPECT_EQ(infected_->DamageSpheres().Spheres().size(), 2u) << "only the server opens spheres";
}

TEST_F(LightAICharacterTest, ASphereOnAPlayerAppliesTheAmmunitionAndIsConsumed) {
  Ref<man_test::TestMan> player = man_test::MakeTestMan(TypeOf("Standing"));
  // The hit's fields are the object, the place, the component and a flag that rules the hit out
  // when set.
  world_.hits = {LightAISphereHit{player.Get(), Vector3(0.0f, 1.0f, 0.5f), 3, false}};
  OpenJawSphere(1.0f);
  // The step of 0.1 is far shorter than the sphere's duration of 1.0, so the empty list at the end
  // means that the hit used it up and not that it ran out.
  infected_->UpdateDamageSpheres(0.1f);
  ASSERT_EQ(world_.applied.size(), 1u);
  EXPECT_EQ(world_.applied[0].target, player.Get());
  EXPECT_EQ(world_.applied[0].ammo, "TestBite");
  EXPECT_EQ(world_.applied[0].component, 3);
  EXPECT_EQ(Count("attack succeeded"), 1);
  EXPECT_TRUE(infected_->DamageSpheres().Spheres().empty());
}

TEST_F(LightAICharacterTest, WhatASphereDoesNotTake) {
  // The faction is taken when an agent is created, so it has to be set before CreateAIAgent. The
  // friendly one gets the character's own faction and the foe another.
  brains_.nextFaction = infected_->AIFaction();
  Ref<LightAI> friendly = Make("Driven");
  friendly->CreateAIAgent();
  Ref<man_test::TestMan> player = man_test::MakeTestMan(TypeOf("Standing"));
  Ref<LightAI> foe = Make("Driven");
  brains_.nextFaction = infected_->AIFaction() + 1;
  foe->CreateAIAgent();
  Matrix4 behind = kIdentityMatrix4;
  // The foe is of another faction, so its place is the only thing that can spare it in the last
  // case.
  behind.position = Vector3(0.0f, 0.0f, -2.0f);
  foe->SetTransform(behind);
  struct Case {
    const char* what;
    LightAISphereHit hit;
  };
  const Case cases[] = {
      {"a friendly infected", LightAISphereHit{friendly.Get(), Vector3(), 0, false}},
      {"a flagged hit", LightAISphereHit{player.Get(), Vector3(), 0, true}},
      {"a component that is none", LightAISphereHit{player.Get(), Vector3(), -1, false}},
      {"an infected behind", LightAISphereHit{foe.Get(), Vector3(0.0f, 0.0f, -2.0f), 0, false}},
  };
  for (const Case& c : cases) {
    // The case before left its sphere open, since nothing was taken. Without this the count below
    // would grow with each case.
    infected_->ClearDamageSpheres();
    world_.hits = {c.hit};
    OpenJawSphere(1.0f);
    infected_->UpdateDamageSpheres(0.1f);
    // A refused hit doesn't use up the sphere, which stays open and may still meet a proper target
    // in a later step.
    EXPECT_EQ(infected_->DamageSpheres().Spheres().size(), 1u) << c.what;
    EXPECT_TRUE(world_.applied.empty()) << c.what;
  }
}

TEST_F(LightAICharacterTest, TheNearestTargetIsTakenAndABlockedLineHurtsNoOne) {
  Ref<man_test::TestMan> near = man_test::MakeTestMan(TypeOf("Standing"));
  Ref<man_test::TestMan> far = man_test::MakeTestMan(TypeOf("Standing"));
  // The far target is listed first, so taking the first hit found would give the wrong one. The
  // distances are 1.5 m and 0.5 m.
  world_.hits = {LightAISphereHit{far.Get(), Vector3(0.0f, 0.0f, 1.5f), 0, false},
                 LightAISphereHit{near.Get(), Vector3(0.0f, 0.0f, 0.5f), 0, false}};
  OpenJawSphere(1.0f);
  infected_->UpdateDamageSpheres(0.1f);
  ASSERT_EQ(world_.applied.size(), 1u);
  EXPECT_EQ(world_.applied[0].target, near.Get());

  brains_.lineBlocked = true;
  OpenJawSphere(1.0f);
  infected_->UpdateDamageSpheres(0.1f);
  // The count is still 1 from the first sphere. Both hits remain set, so it is the blocked line
  // that keeps the second sphere from hurting anyone.
  EXPECT_EQ(world_.applied.size(), 1u) << "no damage through a wall";
  EXPECT_TRUE(infected_->DamageSpheres().Spheres().empty()) << "the sphere is still used up";
}

TEST_F(LightAICharacterTest, SpheresAgeOnlyOnTheServerWithAnAgent) {
  // Shorter than the step of 0.1, so a single update is enough to run it out.
  OpenJawSphere(0.05f);
  network_.server = false;
  infected_->UpdateDamageSpheres(0.1f);
  // Without the server's role the update neither looks for hits nor ages the sphere, though the
  // step is twice its duration.
  EXPECT_EQ(world_.queries, 0);
  EXPECT_EQ(infected_->DamageSpheres().Spheres().size(), 1u);
  network_.server = true;
  infected_->UpdateDamageSpheres(0.1f);
  // The search comes before the removal. If expired spheres were dropped first, one shorter than a
  // step would never meet anything.
  EXPECT_EQ(world_.queries, 1) << "an expiring sphere still looks once";
  EXPECT_TRUE(infected_->DamageSpheres().Spheres().empty());
}

TEST_F(LightAICharacterTest, StepsMoveAnimationsEventsAndDeath) {
  Calls().Step(CalcNameHash("left"), 0);
  // Left is kept as 2 and right as 1, and the later step replaces the one still pending.
  EXPECT_EQ(infected_->PendingStep(), 2);
  Calls().Step(CalcNameHash("right"), 0);
  EXPECT_EQ(infected_->PendingStep(), 1);
  Calls().OnMoveAnimChange(CalcNameHash("run"));
  EXPECT_EQ(infected_->MoveAnimName(), CalcNameHash("run"));
  Calls().AIAnimationEvent(42);
  EXPECT_EQ(Count("event 42"), 1);
  Calls().OnDeath();
  EXPECT_TRUE(infected_->IsAsleep());
}

TEST_F(LightAICharacterTest, TheMessageTypesOfTheUpdateClasses) {
  // Written as plain numbers on purpose: a shift in the message list would change both sides of a
  // comparison by name and go unnoticed.
  EXPECT_EQ(infected_->GetNMType(NMCCreate), 222);
  EXPECT_EQ(infected_->GetNMType(NMCUpdateGeneric), 223);
  EXPECT_EQ(infected_->GetNMType(NMCUpdatePosition), 224);
  EXPECT_EQ(infected_->GetNMType(NMCUpdateBacktracking), 63);
}

TEST_F(LightAICharacterTest, AnUpdateOfACharacterWithoutAgentCarriesZerosInTheAgentItems) {
  Ref<LightAI> standing = Make("Standing");
  NetworkMessageUpdateLightAI message;
  // Everything is filled with values other than zero first, so that a zero below must have been
  // written by the transfer and an old value shows an item it left alone.
  message.speed = message.dir = message.dstYaw = message.turnSpeed = 1.0f;
  message.lookAtEnabled = message.attackSuccess = message.jump = message.lookAround = true;
  message.graze = message.dead = true;
  message.lookYawDiff = message.lookPitchDiff = message.hitDelta = message.alertInLevel = 1.0f;
  message.attackNameCrc = message.stanceNameCrc = message.randomValue = message.alertLevel = 5;
  message.behaviourAction = message.jumpTypeCrc = 5;
  message.jumpLength = message.jumpHeight = message.jumpOffsetHeight = 2.0f;
  NetworkMessageContext context(&message, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(standing->TransferMsg(context), 1);
  const float zeroedFloats[] = {message.speed, message.dir, message.dstYaw, message.turnSpeed,
                                message.lookYawDiff, message.hitDelta, message.alertInLevel};
  for (const float value : zeroedFloats) EXPECT_EQ(value, 0.0f);
  const int32_t zeroedInts[] = {message.attackNameCrc, message.stanceNameCrc, message.randomValue,
                                message.alertLevel, message.behaviourAction};
  for (const int32_t value : zeroedInts) EXPECT_EQ(value, 0);
  EXPECT_FALSE(message.lookAtEnabled || message.jump || message.lookAround || message.graze || message.dead);
  // The rest keep what the record holds.
  EXPECT_FLOAT_EQ(message.lookPitchDiff, 1.0f);
  EXPECT_TRUE(message.attackSuccess);
  EXPECT_EQ(message.jumpTypeCrc, 5);
  EXPECT_FLOAT_EQ(message.jumpLength, 2.0f);
  EXPECT_FLOAT_EQ(message.jumpHeight, 2.0f);
  EXPECT_FLOAT_EQ(message.jumpOffsetHeight, 2.0f);

  brains_.log.clear();
  // The same call on the character with an agent. The log shows that the items now come from the
  // controller, and that it is asked once per update.
  EXPECT_LE(infected_->TransferMsg(context), 1);
  EXPECT_EQ(Count("controller transfer"), 1) << "with an agent template the controller writes them";
}

TEST_F(LightAICharacterTest, TheServerNeverTakesAClientsCopyBack) {
  NetworkMessageUpdateLightAI update;
  NetworkMessageUpdatePositionLightAI position;
  // Far from where the character stands, so a copy that was taken after all would show in its
  // position.
  position.position = Vector3(100.0f, 0.0f, 100.0f);
  NetworkMessageCreateLightAI create;
  const Vector3 before = infected_->ManState().Position();
  struct Case {
    NetworkMessage* message;
    int32_t updateClass;
  };
  // All three kinds of message are tried, since each has its own path into the character and each
  // must refuse.
  for (const Case c : {Case{&update, NMCUpdateGeneric}, Case{&position, NMCUpdatePosition}, Case{&create, NMCCreate}}) {
    NetworkMessageContext context(c.message, nullptr, c.updateClass, NetworkTransferDirection::RecordToObject);
    EXPECT_EQ(infected_->TransferMsg(context), kNetworkTransferRefused) << c.updateClass;
  }
  EXPECT_EQ(infected_->ManState().Position(), before);
  // The refusal comes before the controller is reached, so nothing of the update gets into it
  // either.
  EXPECT_EQ(Count("controller transfer"), 0);
}

TEST_F(LightAICharacterTest, APositionUpdateCarriesTheHeadingAndTheReferencePosition) {
  Matrix4 placed = kIdentityMatrix4;
  // Facing along +x, which is a heading of pi / 2, measured from +z.
  placed.SetDirectionAndUpAt(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  placed.position = Vector3(10.0f, 2.0f, 20.0f);
  infected_->SetTransform(placed);
  NetworkMessageUpdatePositionLightAI message;
  NetworkMessageContext context(&message, nullptr, NMCUpdatePosition, NetworkTransferDirection::ObjectToRecord);
  EXPECT_LE(infected_->TransferMsg(context), 1);
  EXPECT_NEAR(message.orientation, 1.5707964f, 1e-5f);
  EXPECT_EQ(message.position, infected_->NetworkReferencePosition());
  // A message just written from the character has no error against it, so nothing else adds to the
  // sum checked next.
  EXPECT_NEAR(infected_->CalculateKindError(message, NMCUpdatePosition), 0.0f, 1e-6f);
  message.orientation += 0.5f;
  message.position.x += 2.0f;
  // The errors in heading and position are added up: 0.5 radians and 2 m make 2.5.
  EXPECT_NEAR(infected_->CalculateKindError(message, NMCUpdatePosition), 2.5f, 1e-4f);
}

TEST_F(LightAICharacterTest, ASleepingCharacterWhoseLastUpdateSaysSoHasNothingToSend) {
  // Takes the controller's share out, so that what is left comes from the sleep flags and the
  // character itself.
  brains_.controllers.front()->error = 0.0f;
  NetworkMessageUpdateLightAI message;
  message.simulationIsDisabled = false;
  message.simulationCanBeDisabled = infected_->SimulationSwitchable();
  const float awake = infected_->CalculateKindError(message, NMCUpdateGeneric);
  infected_->FallAsleep();
  EXPECT_GE(infected_->CalculateKindError(message, NMCUpdateGeneric), awake + 10.0f)
      << "asleep, but the last update says awake";
  message.simulationIsDisabled = true;
  // Once the last update has told of the sleep the error is exactly 0, and there is no reason to
  // send again.
  EXPECT_EQ(infected_->CalculateKindError(message, NMCUpdateGeneric), 0.0f);
  message.simulationCanBeDisabled = !message.simulationCanBeDisabled;
  // The other flag still counts for a sleeping character, so a change in whether it can be
  // switched off is sent.
  EXPECT_GT(infected_->CalculateKindError(message, NMCUpdateGeneric), 0.0f);
}

TEST_F(LightAICharacterTest, ASleepingCharacterIsMarkedForOneLastUpdateOnly) {
  // The mask has one bit for each update class, at the position of the class's number.
  const auto generalMarked = [&] { return (infected_->DirtyMask() & (1u << NMCUpdateGeneric)) != 0; };
  infected_->FallAsleep();
  // Falling asleep may have marked something itself. Clearing it makes the next check depend on
  // MarkNetworkDirty alone.
  infected_->ClearAllDirty();
  infected_->MarkNetworkDirty(NMCUpdateGeneric);
  EXPECT_TRUE(generalMarked()) << "no update has said it sleeps yet";

  NetworkMessageUpdateLightAI message;
  NetworkMessageContext context(&message, nullptr, NMCUpdateGeneric, NetworkTransferDirection::ObjectToRecord);
  // Writing the update is what makes the character remember that its sleep has been told. From
  // then on a general mark is dropped, but only for this class.
  ASSERT_LE(infected_->TransferMsg(context), 1);
  ASSERT_TRUE(message.simulationIsDisabled);
  infected_->ClearAllDirty();
  infected_->MarkNetworkDirty(NMCUpdateGeneric);
  EXPECT_FALSE(generalMarked());
  infected_->MarkNetworkDirty(NMCUpdatePosition);
  EXPECT_NE(infected_->DirtyMask() & (1u << NMCUpdatePosition), 0u) << "other classes are not held back";
}

TEST_F(LightAICharacterTest, TheControllersErrorWeighsAHundredfold) {
  NetworkMessageUpdateLightAI message;
  message.simulationCanBeDisabled = infected_->SimulationSwitchable();
  // The first controller made belongs to infected_, whose agent SetUp creates. It is held by
  // reference, so setting the error changes what the character reads.
  RecordingLightAIController& controller = *brains_.controllers.front();
  controller.error = 0.0f;
  const float calm = infected_->CalculateKindError(message, NMCUpdateGeneric);
  controller.error = 0.25f;
  // Measured against the calm value, which takes in every other share: 0.25 times 100 adds 25.
  EXPECT_NEAR(infected_->CalculateKindError(message, NMCUpdateGeneric), calm + 25.0f, 1e-3f);
}

}  // namespace
}  // namespace light_ai_test
