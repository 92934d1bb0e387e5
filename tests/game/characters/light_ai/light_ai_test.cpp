// The light AI character: what it is made with, its link to its agent,
// what it changes of the human character (bounds, hits, death, sounds),
// the scheduler's periods and its graph record.

#include "game/characters/light_ai/light_ai.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace light_ai_test {
namespace {

// The tests make characters through the fixture, whose brains_ hands out controllers and agents
// that write their calls into one log; this helper counts a given line in it. UseLightAIClasses
// has to come before a character is made. "Driven" is a type with an agent template and "Standing"
// one without, and a character has no agent until CreateAIAgent is called. Tests that count calls
// clear the log after their setup, so the count covers just the step in question.
int CountOfLogLine(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

TEST_F(LightAITest, ATypeMakesALightAICharacterThatEveryBaseKindKnows) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Standing");
  ASSERT_TRUE(infected);
  for (NetworkObjectKind kind : {NetworkObjectKind::LightAI, NetworkObjectKind::Man, NetworkObjectKind::Person,
                                 NetworkObjectKind::EntityAI, NetworkObjectKind::Entity, NetworkObjectKind::Object}) {
    EXPECT_TRUE(infected->IsKindOf(kind)) << static_cast<int>(kind);
  }
  EXPECT_EQ(CastToLightAICharacter(infected.Get()), infected.Get());
  // Built from the same type, yet not a light AI character: the kind belongs to the object's class
  // and not to its type.
  Ref<man_test::TestMan> plain = man_test::MakeTestMan(TypeOf("Standing"));
  EXPECT_FALSE(plain->IsKindOf(NetworkObjectKind::LightAI));
  EXPECT_EQ(CastToLightAICharacter(plain.Get()), nullptr);

  // A new character starts with the periods of the nearest band, before any scheduler pass.
  EXPECT_FLOAT_EQ(infected->SimulationPrecision(), 0.1f);
  EXPECT_FLOAT_EQ(infected->SimulationPrecisionAI(), 0.2f);
  // The base's own colour; the infected and the animals have theirs.
  const Ref<LightAI> base(new LightAI(TypeOf("Standing"), true, CreationRecord{}));
  EXPECT_EQ(base->DebugColour(), Color(0.5f, 0.5f, 0.5f, 1.0f));
}

// The inner blocks end the character's life, so the deletions can be counted right after them. The
// controller exists with or without an agent, and is therefore deleted in both halves.
TEST_F(LightAITest, OnlyATypeWithATemplateGetsAnAgentAndBothGoBackOnDestruction) {
  UseLightAIClasses();
  {
    Ref<LightAI> standing = Make("Standing");
    standing->CreateAIAgent();
    EXPECT_EQ(standing->Agent(), nullptr);
    EXPECT_EQ(CountOfLogLine(brains_.log, "agent"), 0);
    // Without an agent there is no faction, which is reported as -1.
    EXPECT_EQ(standing->AIFaction(), -1);
  }
  EXPECT_EQ(CountOfLogLine(brains_.log, "delete agent"), 0);
  EXPECT_EQ(CountOfLogLine(brains_.log, "delete controller"), 1);

  brains_.log.clear();
  {
    Ref<LightAI> driven = Make("Driven");
    driven->CreateAIAgent();
    ASSERT_NE(driven->Agent(), nullptr);
    // Called twice on purpose: a second agent would show as a second line in the log.
    driven->CreateAIAgent();
    EXPECT_EQ(CountOfLogLine(brains_.log, "agent"), 1) << "a second call keeps the agent";
    EXPECT_EQ(driven->AIFaction(), 1);
  }
  EXPECT_EQ(CountOfLogLine(brains_.log, "delete agent"), 1);
  EXPECT_EQ(CountOfLogLine(brains_.log, "delete controller"), 1);
}

TEST_F(LightAITest, TheBodyReachesFourTimesItsSizeInTheLightAIBox) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  Vector3 centre;
  float radius = 0.0f;
  // The sphere starts with radius 0 and is grown to 4 times the size given, 4 * 1.5 = 6, around
  // the character's position.
  infected->ExtendBoundingSphere(0, centre, radius, infected->ManState(), 1.5f);
  EXPECT_FLOAT_EQ(radius, 6.0f);
  EXPECT_EQ(centre, infected->ManState().Position());

  ObjectBox box;
  EXPECT_FLOAT_EQ(infected->GetAnimatedBoundingBox(0, box, infected->ManState(), 0), 4.0f);
  // The corners are the same fixed box for the type with a template, whatever the pose.
  EXPECT_EQ(box[0], Vector3(-1.5f, -0.1f, -3.15f));
  EXPECT_EQ(box[1], Vector3(1.5f, 3.5f, 3.15f));
  EXPECT_FLOAT_EQ(infected->GetBoundingRadius(infected->ManState()), 4.0f);
  Ref<LightAI> standing = Make("Standing");
  EXPECT_FLOAT_EQ(standing->GetBoundingRadius(standing->ManState()), 2.0f) << "without a template the human's";
}

TEST_F(LightAITest, AHitFromARelatedInfectedIsIgnoredWholeAndAnyOtherReachesTheAgent) {
  UseLightAIClasses();
  // The faction is set before the agents are made: the first two share 7 and are related, the
  // third gets 8 and is a stranger.
  brains_.nextFaction = 7;
  Ref<LightAI> victim = Make("Driven");
  victim->CreateAIAgent();
  Ref<LightAI> friendOfIt = Make("Driven");
  friendOfIt->CreateAIAgent();
  brains_.nextFaction = 8;
  Ref<LightAI> stranger = Make("Driven");
  stranger->CreateAIAgent();
  brains_.log.clear();

  const float before = victim->GetDamage();
  // The hit carries 0.5 damage, so unchanged damage shows that it was dropped before being
  // applied, and not just kept from the agent.
  victim->Hit(friendOfIt.Get(), 0.5f, victim->ManState().Position());
  EXPECT_EQ(CountOfLogLine(brains_.log, "hit"), 0);
  EXPECT_FLOAT_EQ(victim->GetDamage(), before);

  // Even a hit without damage is passed on to the agent when it comes from a stranger.
  victim->Hit(stranger.Get(), 0.0f, victim->ManState().Position());
  EXPECT_EQ(CountOfLogLine(brains_.log, "hit"), 1);
}

TEST_F(LightAITest, AVitalZoneKillsOnlyAbovePointNine) {
  UseLightAIClasses();
  LightAIType& type = TypeOf("Driven");
  // The zones are added to the type before any character is made from it, and their indices are
  // stored where the character looks for its head and body.
  type.hitHeadIndex = type.AddHitPointByName("head", 1.0f, -1);
  type.hitBodyIndex = type.AddHitPointByName("body", 1.0f, -1);
  struct Case {
    float zone;
    bool dies;
  };
  for (const int32_t zone : {type.hitHeadIndex, type.hitBodyIndex}) {
    // The limit itself does not kill: 0.9 leaves the character alive and 0.9001 does not.
    for (const Case c : {Case{0.9f, false}, Case{0.9001f, true}}) {
      // A new character for each case, so no damage or death carries over.
      Ref<LightAI> infected = Make("Driven");
      infected->CreateAIAgent();
      infected->ChangeHit(nullptr, zone, c.zone, false);
      // The zone's damage is set first and the death is looked for afterwards, in this call.
      infected->CheckDestroyed();
      EXPECT_EQ(infected->DeadFlag(), c.dies) << "zone " << zone << " at " << c.zone;
    }
  }
}

TEST_F(LightAITest, KilledWithAnAgentTheCharacterIsMarkedDeadAndTheAgentTold) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  infected->CreateAIAgent();
  brains_.log.clear();
  infected->SetDamage(1.0f, true);
  // This is the step that finds the full damage, marks the character dead and tells the agent. On
  // a character already dead it must not tell the agent again, as the repeat below checks.
  infected->CheckDestroyed();
  EXPECT_TRUE(infected->DeadFlag());
  EXPECT_FALSE(infected->IsAlive());
  EXPECT_EQ(CountOfLogLine(brains_.log, "death"), 1);
  infected->CheckDestroyed();
  EXPECT_EQ(CountOfLogLine(brains_.log, "death"), 1) << "once";
}

// The limit of 150 is compared with the squared distance, so sounds carry about 12.2 m; exactly
// 150 still plays.
TEST_F(LightAITest, SoundsPlayWithinOneHundredFiftySquareMetresWhileAwake) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  struct Case {
    float distance2;
    bool plays;
  };
  for (const Case c : {Case{0.0f, true}, Case{150.0f, true}, Case{150.01f, false}, Case{4000.0f, false}}) {
    infected->UpdateSimulationLOD(c.distance2);
    EXPECT_EQ(infected->SoundsPlay(), c.plays) << c.distance2;
  }
  // Brought back within range first, so that the silence afterwards can come from the sleep alone.
  infected->UpdateSimulationLOD(10.0f);
  infected->FallAsleep();
  EXPECT_TRUE(infected->IsAsleep());
  EXPECT_FALSE(infected->SoundsPlay());
}

TEST_F(LightAITest, TheSchedulerSetsPeriodsByDistanceAndSleepsBeyondOneKilometre) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  struct Case {
    float distance2;
    float simulation;
    float ai;
    bool awake;
  };
  for (const Case c : {Case{100.0f, 0.1f, 0.2f, true}, Case{5625.0f, 0.2f, 0.5f, true},
                       Case{40000.0f, 0.5f, 1.0f, true}, Case{360000.0f, 1.0f, 2.0f, true},
                       Case{1000000.0f, 0.1f, 0.2f, true}, Case{1000000.1f, 0.1f, 0.2f, false}}) {
    // Overwritten before each case because 0.1 and 0.2 are the starting periods as well: without
    // this, a call that set nothing could pass.
    infected->SetSimulationPrecisions(9.0f, 9.0f);
    EXPECT_EQ(infected->UpdateSimulationLOD(c.distance2), c.awake) << c.distance2;
    EXPECT_FLOAT_EQ(infected->SimulationPrecision(), c.simulation) << c.distance2;
    EXPECT_FLOAT_EQ(infected->SimulationPrecisionAI(), c.ai) << c.distance2;
    // The distance is kept even when it puts the character to sleep.
    EXPECT_FLOAT_EQ(infected->ObserverDistance2(), c.distance2);
  }
}

TEST_F(LightAITest, ADeadCharacterSleepsWithItsPeriodsAsTheyWere) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  // 50000 lies between 40000 and 360000, which gives periods of 0.5 and 1.0.
  infected->UpdateSimulationLOD(50000.0f);
  infected->SetDead(true);
  // For a dead character the call returns false before it looks at the distance: at 10 the periods
  // would become 0.1 and 0.2 and the stored distance 10, but all three stay.
  EXPECT_FALSE(infected->UpdateSimulationLOD(10.0f));
  EXPECT_FLOAT_EQ(infected->SimulationPrecision(), 0.5f);
  EXPECT_FLOAT_EQ(infected->SimulationPrecisionAI(), 1.0f);
  EXPECT_FLOAT_EQ(infected->ObserverDistance2(), 50000.0f);
}

TEST_F(LightAITest, AGraphRecordBeyondFiveHundredTwelveBytesMarksDirtyButStaysOut) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  ManVisualState state(infected->ManState());
  // The pose is filled with a known byte and marked ready, so a refused record can be seen to have
  // touched neither.
  state.packedPose.fill(7);
  state.poseFormat = ManVisualState::kPoseReady;
  const std::vector<uint8_t> tooLong(513, 1);
  // Cleared so that the generic update's bit, found further down, can only come from this call.
  // The bit's position is the number of the update class.
  infected->ClearAllDirty();
  infected->TakeGraphRecord(tooLong, state);
  EXPECT_EQ(state.packedPose[0], 7);
  EXPECT_EQ(state.poseFormat, ManVisualState::kPoseReady);
  EXPECT_NE(infected->DirtyMask() & (1u << NMCUpdateGeneric), 0u);

  // Exactly 512 bytes still fit, up to the last index 511, and the pose is then marked as waiting
  // to be decoded.
  const std::vector<uint8_t> fits(512, 3);
  infected->TakeGraphRecord(fits, state);
  EXPECT_EQ(state.packedPose[511], 3);
  EXPECT_EQ(state.poseFormat, ManVisualState::kPoseToDecode);

  // A shorter record leaves nothing of the longer one behind it.
  const std::vector<uint8_t> shorter(10, 9);
  // The 502 bytes after the new record have to become 0; otherwise the 3s of the longer one would
  // be decoded along with it.
  infected->TakeGraphRecord(shorter, state);
  EXPECT_EQ(state.packedPose[9], 9);
  for (size_t i = 10; i < state.packedPose.size(); ++i) ASSERT_EQ(state.packedPose[i], 0) << i;
}

TEST_F(LightAITest, WithoutAGraphNothingAnimatesAndTheStepStillRuns) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  ASSERT_FALSE(infected->animGraphInstance) << "the test type has no graph";
  ManVisualState state(infected->ManState());
  const Vector3 before = state.Position();
  // False tells the caller that nothing was animated, and the state passed in keeps its position.
  EXPECT_FALSE(infected->StepAnimation(0.1f, state));
  EXPECT_EQ(state.Position(), before);
  // The whole step has to get through without a graph instance, leaving the character where it
  // stood.
  infected->Simulate(0.1f, 0);
  EXPECT_EQ(infected->ManState().Position(), before);
}

TEST_F(LightAITest, ASleepingCharacterNeitherStepsNorThinks) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  infected->CreateAIAgent();
  infected->FallAsleep();
  // Cleared once the agent exists and the character sleeps, so one line from either step would
  // fail the test.
  brains_.log.clear();
  infected->SimulateAI(0.2f, 0);
  infected->Simulate(0.1f, 0);
  EXPECT_TRUE(brains_.log.empty());
  infected->SetSimulationDisabled(false);
}

TEST_F(LightAITest, TheAgentThinksEveryAIStep) {
  UseLightAIClasses();
  Ref<LightAI> infected = Make("Driven");
  infected->CreateAIAgent();
  brains_.log.clear();
  // The waking counterpart of the test before: one AI step reaches the agent exactly once.
  infected->SimulateAI(0.2f, 0);
  EXPECT_EQ(CountOfLogLine(brains_.log, "simulate"), 1);
}

TEST_F(LightAITest, TheBoneQueriesOfTheCharacterItself) {
  UseLightAIClasses();
  // The base's queries (an infected exchanges two axes of each).
  const Ref<LightAI> infected(new LightAI(TypeOf("Driven"), true, CreationRecord{}));
  // A bone index of -1 means no bone: the transform falls back to the character's own frame, the
  // position to the zero vector.
  EXPECT_EQ(infected->GetBoneTransform(-1), infected->GetTransform());
  EXPECT_EQ(infected->GetBonePosition(-1), Vector3());
  // Beyond the pose: the character's own frame, never a read past it.
  EXPECT_EQ(infected->GetBoneTransform(ManVisualState::kMaxPoseBones + 5), infected->GetTransform());
}

}  // namespace
}  // namespace light_ai_test
