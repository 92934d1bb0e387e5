// The animal's command controller: what it writes into the graph each step
// from the entity controller's wishes, and what it reports of the graph's
// tags and events.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/name_hash_crc.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/animal_command_controller.h"
#include "game/characters/light_ai/light_ai_brain.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"

namespace {

// The entity controller's answers, set by the test.
class WishesController final : public ILightAIController {
 public:
  // The inputs are stubbed out: updates, messages and movement calls change nothing here, so what
  // a step sees is exactly what the test put into the fields below.
  void BindGraph(void*) override {}
  void Update(float) override {}
  int32_t TransferMsg(NetworkMessageContext&) override { return 0; }
  float CalculateError(const NetworkMessage&) const override { return 0.0f; }
  void SetMovement(float, float) override {}
  void SetTurn(float, float) override {}
  // The getters hand back the public fields at the moment of the call, so a test can change a wish
  // between two steps and the command controller reads the new value in the next one.
  float Speed() const override { return speed; }
  float TurnRate() const override { return turnRate; }
  float TurnStep() const override { return turnStep; }
  bool LookAtEnabled() const override { return lookAt; }
  float LookYawDifference() const override { return lookYaw; }
  float LookPitchDifference() const override { return lookPitch; }
  int32_t AlertLevel() const override { return alertLevel; }
  uint32_t BehaviourActionHash() const override { return action; }
  uint32_t AttackNameHash() const override { return attack; }
  bool AttackSucceeded() const override { return attackSucceeded; }
  bool Jumping() const override { return false; }
  float JumpValue() const override { return 0.0f; }
  bool Dead() const override { return dead; }
  uint32_t StanceHash() const override { return 0; }

  float speed = 0.0f;
  float turnRate = 0.0f;
  float turnStep = 0.0f;
  bool lookAt = false;
  float lookYaw = 0.0f;
  float lookPitch = 0.0f;
  int32_t alertLevel = 0;
  uint32_t action = 0;
  uint32_t attack = 0;
  bool attackSucceeded = false;
  bool dead = false;
};

// Keeps every write in order, in one list for each kind. Order can be checked within a list, but
// not between a float and a command.
class RecordingGraph final : public AnimalGraphInputs {
 public:
  void SetFloat(uint16_t index, float value) override { floats.emplace_back(index, value); }
  void SetInt(uint16_t index, int32_t value) override { ints.emplace_back(index, value); }
  void QueueCommand(int32_t id, int32_t value) override { commands.emplace_back(id, value); }
  int Queued(int32_t id) const {
    int count = 0;
    for (const auto& [queued, value] : commands) count += queued == id ? 1 : 0;
    return count;
  }
  // The result is NAN while the index has not been written. NAN compares equal to nothing, so a
  // missing write fails the float checks and cannot pass for a 0.
  float LastFloat(uint16_t index) const {
    float last = NAN;
    for (const auto& [written, value] : floats) {
      if (written == index) last = value;
    }
    return last;
  }
  void Clear() {
    floats.clear();
    ints.clear();
    commands.clear();
  }

  std::vector<std::pair<uint16_t, float>> floats;
  std::vector<std::pair<uint16_t, int32_t>> ints;
  std::vector<std::pair<int32_t, int32_t>> commands;
};

// Gives every name its own number, with variables at 0 to 5 and commands at 10 to 13, so that one
// can't be mistaken for the other. The tests below quote these numbers directly, so a change here
// must be carried over to them.
AnimalGraphBindings EveryName() {
  AnimalGraphBindings bindings;
  bindings.speed = 0;
  bindings.turn = 1;
  bindings.lookXAngle = 2;
  bindings.lookYAngle = 3;
  bindings.alertLevel = 4;
  bindings.behaviorAction = 5;
  bindings.lookAtCommand = 10;
  bindings.deathCommand = 11;
  bindings.attackCommand = 12;
  bindings.attackSuccessCommand = 13;
  return bindings;
}

// The tag and event handles are all different as well. ReadStep is given the same numbers in its
// context: 100 to 102 as tags, 103 and 104 as events.
AnimalGraphTags Handles() {
  AnimalGraphTags tags;
  tags.attacking = 100;
  tags.jumping = 101;
  tags.animatedTurn = 102;
  tags.aiEvent = 103;
  tags.stepEvent = 104;
  return tags;
}

// --- the speed, behaviour and attack tables ----------------------------------------------------

struct SpeedCase {
  std::vector<float> mapping;
  bool used;
  float speed;
  float written;
};

class AnimalSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

// With {0, 2, 5}, a speed of 3.5 lies between entries 1 and 2: (3.5 - 2) / (5 - 2) = 0.5, so 1 +
// 0.5 = 1.5 is written.
TEST_P(AnimalSpeedTest, TheGraphSpeedIsTheIndexAndFractionAlongTheMapping) {
  const SpeedCase& c = GetParam();
  EXPECT_FLOAT_EQ(MappedAnimalSpeed(c.mapping, c.used, c.speed), c.written);
}

// The edges: 7 is past the end and stops at the last index, 2, while -1 is carried on below the
// first entry as -1 / 2 = -0.5. A mapping of one entry or none gives 0, and an unused one passes
// the speed through. In {1, 1, 3} the first two entries have no width between them, and a speed of
// 1 must still give index 1 and not a division by zero.
INSTANTIATE_TEST_SUITE_P(Mappings, AnimalSpeedTest,
                         ::testing::Values(SpeedCase{{0, 2, 5}, true, 3.5f, 1.5f}, SpeedCase{{0, 2, 5}, true, 7.0f, 2.0f},
                                           SpeedCase{{0, 2, 5}, true, -1.0f, -0.5f},
                                           SpeedCase{{0, 2, 5}, true, 2.0f, 1.0f}, SpeedCase{{4}, true, 3.0f, 0.0f},
                                           SpeedCase{{}, true, 3.0f, 0.0f}, SpeedCase{{0, 2, 5}, false, 3.5f, 3.5f},
                                           SpeedCase{{1, 1, 3}, true, 1.0f, 1.0f}));

struct HashCase {
  uint32_t hash;
  int32_t value;
};

TEST(AnimalTablesTest, BehaviourActionsAndAttacksMapToTheGraphsValuesAndAnyOtherHashStays) {
  // Several hashes may share one value, such as the two that give 1. The last hash is in no table
  // and comes back as its own bits.
  for (const HashCase c : {HashCase{0x76944CE1u, 0}, HashCase{0x28784458u, 1}, HashCase{0xCACCA12Au, 1},
                           HashCase{0xC2148ECDu, 2}, HashCase{0xCACCA129u, 2}, HashCase{0xA8C27D96u, 3},
                           HashCase{0xCACCA128u, 3}, HashCase{0x516D30BEu, 4}, HashCase{0x79AD6941u, 4},
                           HashCase{0xAFBD6D8Bu, 5}, HashCase{0xCFF37AF3u, 6}, HashCase{0xAAEE68B6u, 7},
                           HashCase{0x59C760DDu, 8}, HashCase{0x12345678u, 0x12345678}}) {
    EXPECT_EQ(AnimalBehaviourActionValue(c.hash), c.value) << std::hex << c.hash;
  }
  // The tables are separate: 0x76944CE1 is behaviour 0 above, but no attack, so here it is
  // returned unchanged.
  for (const HashCase c : {HashCase{0x316871B1u, 0}, HashCase{0x42FBB1D2u, 1}, HashCase{0xB39F0DFFu, 2},
                           HashCase{0x7344C93Au, 3}, HashCase{0x234605F1u, 4}, HashCase{0x27C1C1CEu, 5},
                           HashCase{0xA4749C75u, 6}, HashCase{0x76944CE1u, static_cast<int32_t>(0x76944CE1u)}}) {
    EXPECT_EQ(AnimalAttackValue(c.hash), c.value) << std::hex << c.hash;
  }
}

TEST(AnimalLookFilterTest, WithoutAPositiveTimeoutOrSpeedTheFilterStaysAFiniteNumber) {
  // With no positive time to smooth over, the step lands on its target of 0.7 at once. A plain
  // division by the zero time would bring infinity or NAN, which the comparison rejects.
  for (const float timeout : {0.0f, -1.0f}) {
    AnimalLookFilter filter;
    filter.smoothingTime = timeout;
    EXPECT_FLOAT_EQ(filter.Step(0.7f, 0.1f), 0.7f) << timeout;
  }
  AnimalLookFilter limited;
  limited.smoothingTime = 0.2f;
  limited.maximumSpeed = -3.0f;
  // Starts the filter at 0.5, away from the target of 1.0, so that a step without any change can
  // be told from one that arrived.
  limited.Reset(0.5f);
  EXPECT_FLOAT_EQ(limited.Step(1.0f, 0.1f), 0.5f) << "a negative speed allows no change";
}

// --- the step's transfer -----------------------------------------------------------------------

class AnimalCommandTest : public ::testing::Test {
 protected:
  // With the mapping off the speed is passed through as it is. The test that needs a mapping turns
  // it on before it makes the controller.
  AnimalCommandTest() { config_.useSpeedMapping = false; }
  // The controller goes on reading wishes_ after it is made, so the fixture owns the wishes and
  // they outlive the controller of each test.
  AIAnimalCommandInputController Make(const AnimalGraphBindings& bindings = EveryName()) {
    return AIAnimalCommandInputController(wishes_, &config_, bindings, Handles());
  }

  WishesController wishes_;
  AnimalCommandConfig config_;
  RecordingGraph graph_;
};

TEST_F(AnimalCommandTest, TurningLookAtOffAndOnQueuesItEachTimeAndRestartsTheFiltersAtTheTargets) {
  AIAnimalCommandInputController command = Make();
  wishes_.lookAt = true;
  wishes_.lookYaw = 1.0f;
  wishes_.lookPitch = -0.5f;
  // First step with look-at on: it queues command 10 with 1 and sets the filter to the target, so
  // the value is 1.0 at once with no velocity.
  command.WriteInputs(graph_, 0.1f);
  EXPECT_FLOAT_EQ(command.LookX().value, 1.0f) << "restarted at the target";
  EXPECT_FLOAT_EQ(command.LookX().velocity, 0.0f);
  // The wish is in radians and the graph gets degrees. 0.31830987 is 1 / pi, so 1.0 becomes about
  // 57.3.
  EXPECT_NEAR(graph_.LastFloat(2), 1.0f * 180.0f * 0.31830987f, 1e-3f);
  // The target moves: the spring follows, slower than the jump.
  wishes_.lookYaw = 0.0f;
  command.WriteInputs(graph_, 0.1f);
  EXPECT_LT(command.LookX().value, 1.0f);
  EXPECT_GT(command.LookX().value, 0.0f);
  wishes_.lookAt = false;
  command.WriteInputs(graph_, 0.1f);
  wishes_.lookAt = true;
  wishes_.lookYaw = 0.25f;
  // Look-at comes on again with another target. Landing on exactly 0.25 shows that the filter was
  // restarted and did not carry on from its old value.
  command.WriteInputs(graph_, 0.1f);
  EXPECT_FLOAT_EQ(command.LookX().value, 0.25f);
  // Four steps give three commands, because the second step left look-at on and queued nothing.
  // This has to be an ASSERT, since the next lines index the list and would read past its end if
  // it were shorter.
  ASSERT_EQ(graph_.Queued(10), 3);
  EXPECT_EQ(graph_.commands[0], std::make_pair(10, 1));
  EXPECT_EQ(graph_.commands[1], std::make_pair(10, 0));
  EXPECT_EQ(graph_.commands[2], std::make_pair(10, 1));
}

TEST_F(AnimalCommandTest, AnAttackIsQueuedOnceWhileItsHashStaysAndOneShotsOnTheirRisingEdge) {
  AIAnimalCommandInputController command = Make();
  wishes_.attack = 0x42FBB1D2u;
  command.WriteInputs(graph_, 0.1f);
  // The hash is the same as in the step before, so nothing is queued. Without that memory the
  // attack would start again in every step.
  command.WriteInputs(graph_, 0.1f);
  EXPECT_EQ(graph_.Queued(12), 1);
  EXPECT_EQ(graph_.commands.back(), std::make_pair(12, 1));
  // This hash stands for no attack. It queues nothing itself, but it makes the controller forget
  // the last attack, so the same one counts as new in the step after.
  wishes_.attack = 0xFFFFFFFFu;
  command.WriteInputs(graph_, 0.1f);
  wishes_.attack = 0x42FBB1D2u;
  command.WriteInputs(graph_, 0.1f);
  EXPECT_EQ(graph_.Queued(12), 2) << "the same attack again after none";

  // Success is wished in all three steps and death from the second on. Each flag rises once and
  // then stays up, so each command is queued once and not once per step.
  for (int step = 0; step < 3; ++step) {
    wishes_.attackSucceeded = true;
    wishes_.dead = step > 0;
    command.WriteInputs(graph_, 0.1f);
  }
  EXPECT_EQ(graph_.Queued(13), 1);
  EXPECT_EQ(graph_.Queued(11), 1);
}

TEST_F(AnimalCommandTest, SpeedTurnAlertAndBehaviourAreWrittenAndUnboundNamesNever) {
  // Replaces the fixture's setting: 3.5 along this mapping is written as 1.5.
  config_.movementSpeedMapping = {0, 2, 5};
  config_.useSpeedMapping = true;
  AIAnimalCommandInputController command = Make();
  wishes_.speed = 3.5f;
  wishes_.turnRate = 0.5f;
  wishes_.alertLevel = 2;
  wishes_.action = 0xCFF37AF3u;
  command.WriteInputs(graph_, 0.1f);
  EXPECT_FLOAT_EQ(graph_.LastFloat(0), 1.5f);
  // The turn rate is converted like the look angles: 0.5 radians become about 28.65 degrees.
  EXPECT_NEAR(graph_.LastFloat(1), 0.5f * 180.0f * 0.31830987f, 1e-4f);
  // The whole list is compared, so the order counts too: the alert level at index 4, then the
  // behaviour at 5, whose hash maps to 6.
  EXPECT_EQ(graph_.ints, (std::vector<std::pair<uint16_t, int32_t>>{{4, 2}, {5, 6}}));
  graph_.Clear();
  // A hash of 0 means no behaviour. Only the alert level is written, which makes one entry.
  wishes_.action = 0;
  command.WriteInputs(graph_, 0.1f);
  EXPECT_EQ(graph_.ints.size(), 1u) << "no behaviour: the variable keeps what it had";

  // A graph that lacks "lookXAngle": it and everything bound after it stay
  // unbound and are never written.
  AnimalGraphBindings partial;
  partial.speed = 0;
  partial.turn = 1;
  AIAnimalCommandInputController partialCommand = Make(partial);
  graph_.Clear();
  // Look-at, an attack and death are all wished, and the alert level is still 2 from before. The
  // silence below therefore comes from the missing bindings and not from a lack of wishes.
  wishes_.lookAt = true;
  wishes_.attack = 0x316871B1u;
  wishes_.dead = true;
  partialCommand.WriteInputs(graph_, 0.1f);
  EXPECT_EQ(graph_.floats.size(), 2u);
  EXPECT_TRUE(graph_.ints.empty());
  EXPECT_TRUE(graph_.commands.empty());
}

// --- the step's tags and events ----------------------------------------------------------------

struct TagRecord {
  // Each pair holds the new state first and the old one second, in the order of the callback's
  // arguments.
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  std::vector<std::string> events;
};

// The listeners are plain functions, so the record travels as an untyped pointer. The cast is
// unchecked: whoever registers this function must pass a TagRecord as its user.
void RecordTags(void* user, uint32_t newState, uint32_t oldState) {
  static_cast<TagRecord*>(user)->changes.emplace_back(newState, oldState);
}
void RecordEvent(void* user, const char* argument, int32_t value) {
  static_cast<TagRecord*>(user)->events.push_back(std::string(argument) + "=" + std::to_string(value));
}

TEST_F(AnimalCommandTest, TagChangesReachTheListenersAndTheTurnIsTheRootRotationUnlessTheGraphTurns) {
  AIAnimalCommandInputController command = Make();
  TagRecord record;
  command.AddTagStateListener(&record, &RecordTags);
  command.AddAIEventListener(&record, &RecordEvent);
  // The turn of this step in radians. A rotation about the y axis holds half the angle, hence
  // sin(0.25) and cos(0.25) below.
  wishes_.turnStep = 0.5f;
  const int32_t jumping[] = {101};
  // The first event has the step handle, not the AI one, and is passed over. Of the two with
  // handle 103 only "bite" is reported, and "late" is dropped.
  const zrn::AnimFiredEvent events[] = {{104, 0.0f, "step", 1}, {103, 0.5f, "bite", 7}, {103, 0.7f, "late", 8}};
  // The context takes pointers and counts, so the arrays above must live as long as it is read.
  gamelib::AnimPhysPrePhysContext context;
  context.tags = jumping;
  context.tagCount = 1;
  context.events = events;
  context.eventCount = 3;
  command.ReadStep(context);
  EXPECT_NEAR(context.rootRotation.y, std::sin(0.25f), 1e-6f);
  EXPECT_NEAR(context.rootRotation.w, std::cos(0.25f), 1e-6f);
  // A jump ending as an attack starts is one change.
  const int32_t attackingAndTurning[] = {100, 102};
  gamelib::AnimPhysPrePhysContext next;
  next.tags = attackingAndTurning;
  next.tagCount = 2;
  // Tag 101 is gone and 100 is there, so the state goes from 1 to 2 in a single report. Tag 102
  // says that the graph turns the animal, and turnStep is left out even though it is still 0.5.
  command.ReadStep(next);
  EXPECT_FALSE(next.HasRootRotation()) << "the graph turns the animal itself";
  // The same tags once more: the state stays 2 and the listener hears nothing, so the list below
  // has two entries.
  command.ReadStep(next);
  EXPECT_EQ(record.changes, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}, {2, 1}}));
  EXPECT_EQ(record.events, (std::vector<std::string>{"bite=7"})) << "the first matching event only";
  // A listener is taken off by the same pair of user and function it was added with.
  command.RemoveTagStateListener(&record, &RecordTags);
  // This step brings the jumping tag back, a change from 2 to 1 that would be a third entry if the
  // listener were still there.
  command.ReadStep(context);
  EXPECT_EQ(record.changes.size(), 2u);
}

// --- the animal's reading of the tag state -----------------------------------------------------

using light_ai_test::LightAITest;

TEST_F(LightAITest, AJumpEndingAsAnAttackStartsTellsTheAgentJumpEndedOnceAndNoAttackEnd) {
  UseLightAIClasses(R"(class Wolf : ManBase { simulation = "animal"; class AIAgentTemplate { name = "Pack"; }; };)");
  const Ref<LightAI> made = Make("Wolf");
  auto* const wolf = dynamic_cast<Animal*>(made.Get());
  ASSERT_NE(wolf, nullptr);
  // The agent must exist before the states are fed in, since its brain writes the log that the
  // cases compare.
  wolf->CreateAIAgent();
  const auto jumpEnded = "event " + std::to_string(CalcNameHash("jumpEnded"));
  const auto jumpStarted = "event " + std::to_string(CalcNameHash("jumpStarted"));
  const auto attackEnded = "event " + std::to_string(Animal::kAttackEndedEvent);
  struct Case {
    uint32_t newState;
    uint32_t oldState;
    std::vector<std::string> told;
  };
  // The lists are compared whole, so an extra event or another order fails. State 2 after 1 tells
  // only the end of the jump; 0 after 2 tells jumpEnded and then the attack's end; 3 after 2 tells
  // a jump's start and no attack end.
  for (const Case& c : {Case{2, 1, {jumpEnded}}, Case{1, 0, {jumpStarted}}, Case{0, 2, {jumpEnded, attackEnded}},
                        Case{3, 2, {jumpStarted}}}) {
    // Each case starts with an empty log; otherwise it would also hold what the agent's creation
    // and the earlier cases left there.
    brains_.log.clear();
    wolf->OnTagStateChanged(c.newState, c.oldState);
    EXPECT_EQ(brains_.log, c.told) << c.newState << " after " << c.oldState;
  }
}

}  // namespace
