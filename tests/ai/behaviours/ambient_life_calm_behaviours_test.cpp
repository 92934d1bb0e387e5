/*
 * Checks three low-level behaviours of calm animals: the calm one that draws walking or one of
 * three idle states by weight, the one that goes to a target, and the idle one that strolls now
 * and then. Hens from the ambient life fixture serve for the first and the last, and their state,
 * time left and running activity are read after each step. The go-to-target tests put a counting
 * high-level behaviour above the walker instead, so that requests for a target can be counted and
 * none is answered. Time passes only through Step, so the step lengths are chosen to fall before
 * or after a limit.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_names.h"
#include "ai/behaviours/ambient_life_behaviour_hl.h"
#include "ai/behaviours/ambient_life_calm_behaviour.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/go_to_target_behaviour.h"
#include "ai/behaviours/idle_behaviour.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// Compares the address of the factory entry, and answers false when the agent has no activity.
bool Runs(const zrn::AIAgent& agent, const zrn::AIActivity::Entry& entry) {
  const zrn::AIActivity* const current = agent.CurrentActivity();
  return current != nullptr && current->GetFactoryEntry() == &entry;
}

class AmbientLifeCalmTest : public AmbientLifeTest {
 protected:
  // Valid while the hen runs its calm behaviour, as the cast is not checked.
  zrn::AIBehaviourAmbientLifeCalm& CalmOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourAmbientLifeCalm&>(*agent.CurrentBehaviour());
  }
};

TEST_F(AmbientLifeCalmTest, TheDefaultWeightsDrawEveryStateAboutEquallyAndTheNextStateDiffers) {
  zrn::AIAgent& hen = Hen(HenTemplate(), {});
  const zrn::AIBehaviourAmbientLifeCalm& calm = CalmOf(hen);
  std::array<int, 4> drawn{};
  // DrawState only draws and does not enter the state, so it can be called thousands of times on
  // one hen.
  for (int i = 0; i < 4000; ++i) ++drawn[static_cast<size_t>(calm.DrawState())];
  // Four equal weights give 1000 of 4000 draws each. The standard deviation is about 27, so 120
  // leaves more than four of them as room.
  for (const int count : drawn) EXPECT_NEAR(count, 1000, 120);

  int entered = 0;
  int repeated = 0;
  int32_t state = calm.CalmState();
  float left = calm.StateTimeLeft();
  for (int i = 0; i < 400; ++i) {
    // Half-second steps add up to 200 s, and within a state each of them lowers the time left.
    Step(hen, 0.5f);
    // A state was entered when its time jumped up.
    if (calm.StateTimeLeft() > left) {
      ++entered;
      // With equal weights a single draw would repeat the state one time in four; five in a row do
      // so about once in a thousand.
      if (calm.CalmState() == state) ++repeated;
    }
    state = calm.CalmState();
    left = calm.StateTimeLeft();
  }
  EXPECT_GT(entered, 15);
  EXPECT_EQ(repeated, 0) << "five draws in a row rarely repeat the state";
}

// Every state takes its weight's share of the draws: a draw falls into the
// first state whose running sum of weights exceeds it.
TEST_F(AmbientLifeCalmTest, EachStateIsDrawnInProportionToItsWeight) {
  struct Case {
    const char* lines;
    std::array<double, 4> shares;
  };
  // For weights 3, 0, 1, 0 the running sums are 3, 3, 4, 4. A draw of 2.9 falls to state 0 and one
  // of 3.5 to state 2, while states 1 and 3 add nothing to the sum and get no draws.
  const Case cases[] = {
      {"walkWeight = 1; idle1Weight = 1; idle2Weight = 0; idle3Weight = 0;", {0.5, 0.5, 0.0, 0.0}},
      {"walkWeight = 0; idle1Weight = 0; idle2Weight = 0; idle3Weight = 1;", {0.0, 0.0, 0.0, 1.0}},
      {"walkWeight = 3; idle1Weight = 0; idle2Weight = 1; idle3Weight = 0;", {0.75, 0.0, 0.25, 0.0}},
  };
  for (const Case& row : cases) {
    zrn::AIAgent& hen = Hen(HenTemplate({.calm = row.lines}), {});
    const zrn::AIBehaviourAmbientLifeCalm& calm = CalmOf(hen);
    std::array<int, 4> drawn{};
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) ++drawn[static_cast<size_t>(calm.DrawState())];
    for (size_t state = 0; state < 4; ++state) {
      // With 4000 draws a share of one half has a standard deviation of about 0.008, so 0.03 is
      // wide enough for chance and still tells the rows apart.
      EXPECT_NEAR(static_cast<double>(drawn[state]) / kDraws, row.shares[state], 0.03) << row.lines << " " << state;
    }
  }
}

TEST_F(AmbientLifeCalmTest, WeightsAndDurationsChooseTheStateAndItsTime) {
  struct Case {
    const char* lines;
    int32_t state;
    float min;
    float max;
  };
  const Case cases[] = {
      {"walkWeight = 0; idle1Weight = 0; idle2Weight = 5; idle3Weight = 0; idle2DurationMin = 2; "
       "idle2DurationMax = 3;",
       2, 2.0f, 3.0f},
      {"walkWeight = 0; idle1Weight = 1; idle2Weight = 0; idle3Weight = 0; idle1DurationMin = 7; "
       "idle1DurationMax = 7;",
       1, 7.0f, 7.0f},
      // No positive weight: walking.
      {"walkWeight = 0; idle1Weight = 0; idle2Weight = 0; idle3Weight = 0; walkingDurationMin = 1; "
       "walkingDurationMax = 2;",
       0, 1.0f, 2.0f},
  };
  for (const Case& row : cases) {
    zrn::AIAgent& hen = Hen(HenTemplate({.calm = row.lines}), {});
    // One step enters the state without yet taking time off it: the row with both limits at 7 must
    // still show 7 afterwards.
    Step(hen, 0.1f);
    const zrn::AIBehaviourAmbientLifeCalm& calm = CalmOf(hen);
    EXPECT_EQ(calm.CalmState(), row.state) << row.lines;
    EXPECT_GE(calm.StateTimeLeft(), row.min) << row.lines;
    EXPECT_LE(calm.StateTimeLeft(), row.max) << row.lines;
    // State 0 is walking and runs a path, while the idle states share the standing activity.
    EXPECT_TRUE(Runs(hen, row.state == 0 ? zrn::AIActivityPath::FactoryEntry()
                                         : zrn::AIActivityIdleStand::FactoryEntry()))
        << row.lines;
  }
}

TEST_F(AmbientLifeCalmTest, ATargetReceivedWhileIdlingWaitsForTheNextWalk) {
  zrn::AIAgent& hen = Hen(HenTemplate({.calm = "walkWeight = 1; idle1Weight = 1; idle2Weight = 0; idle3Weight = 0; "
                                               "walkingDurationMin = 4; walkingDurationMax = 4; "
                                               "idle1DurationMin = 4; idle1DurationMax = 4;"}),
                          {});
  zrn::AIBehaviourAmbientLifeCalm& calm = CalmOf(hen);
  // The zone is far away: the high-level behaviour's targets are seen.
  hen.SendToHL(zrn::AIBehaviourHLAmbientLife::AIMsgSetZone([] {
    Ref<Territory::Zone> zone(new Territory::Zone);
    // A tiny zone 40 m away keeps the high-level behaviour's own targets clearly apart from the
    // (10, 0, 10) sent below.
    zone->centre = Vector3(40.0f, 0.0f, 0.0f);
    zone->radius = 0.5f;
    return zone;
  }()));
  // Until it is idling.
  for (int i = 0; i < 20 && calm.CalmState() != 1; ++i) Step(hen, 4.1f);
  ASSERT_EQ(calm.CalmState(), 1);
  const zrn::PathGraphAgent* const nav = NavOf(hen);
  ASSERT_NE(nav, nullptr);
  const Vector3 before = nav->TargetPosition();
  const Vector3 target(10.0f, 0.0f, 10.0f);
  // Handed straight to the calm behaviour, past the high-level one. The target is stored, but the
  // path agent must keep its old one until a walk begins.
  calm.HandleMessage(zrn::AIMsgSetTarget(target));
  EXPECT_EQ(calm.Target().x, target.x);
  EXPECT_EQ(nav->TargetPosition().x, before.x) << "no walk started while idling";
  EXPECT_TRUE(Runs(hen, zrn::AIActivityIdleStand::FactoryEntry()));

  for (int i = 0; i < 20 && calm.CalmState() != 0; ++i) Step(hen, 4.1f);
  ASSERT_EQ(calm.CalmState(), 0);
  // Compared with the behaviour's current target and not with the point sent above, since the
  // high-level behaviour may have sent another during the steps.
  EXPECT_EQ(nav->TargetPosition().x, calm.Target().x) << "the walk heads for the last target";
}

// A high-level behaviour that counts the requests for a target and whose
// only slot "Calm" holds "GoToTarget".
class CountingHL final : public zrn::AIBehaviourHL {
 public:
  class Data final : public zrn::AIBehaviourHLData {
   public:
    // Loads the one slot that Start fills; the template text has to name it SlotCalm.
    void Load(const ParamEntry& hlClass, zrn::AIWorld& world, zrn::AIAgentTemplate& agentTemplate) override {
      LoadSlot("Calm", hlClass, world, agentTemplate);
    }
  };
  static const Entry& FactoryEntry() {
    // A single static entry, because classes are told apart by its address.
    static const Entry entry =
        Entry::Init("Counting", zrn::MakeAIClass<zrn::AIBehaviourHLData, Data>, zrn::MakeAIClass<zrn::AIBehaviourHL, CountingHL>);
    return entry;
  }
  const Entry* GetFactoryEntry() const override { return &FactoryEntry(); }
  void Start() override {
    // The behaviour is set and switched to at once, so a walker already has its go-to-target
    // behaviour before the first step and GoOf can be used right away.
    agent_->SetNextBehaviour(CreateBehaviourForSlot(zrn::AINameId("Calm")));
    agent_->SwitchBehaviourNow();
  }
  void HandleMessage(const zrn::AIMessage& message) override {
    // Requests are counted and not answered, so the walker stays without a target until a test
    // sends one.
    if (message.GetId() == zrn::TheAINames().messages.hlNeedsTarget) ++asked;
  }
  int asked = 0;
};

class GoToTargetTest : public AmbientLifeTest {
 protected:
  // Has to happen before Walker loads its template, whose text names the behaviour as
  // BehaviourHLCounting.
  GoToTargetTest() { world_->HighLevelBehaviours().Register(CountingHL::FactoryEntry()); }
  zrn::AIAgent& Walker(const Vector3& at = {}) {
    const std::string text =
        "class WalkerType { class AIAgentTemplate { name = \"Walker\"; teamName = \"Animals\"; "
        "HeadLookBoneName = \"\"; class BehaviourHLCounting { class SlotCalm { class BehaviourGoToTarget { "
        "class Movement { maxSpeed = 2; optimalSpeed = 2; }; }; }; }; class TargetSystemSimple {}; }; };\n";
    const std::string path = dir_.Write("walker.cpp", text).string();
    // The parsed file is kept by the fixture, so it outlives this call along with the template
    // made from it.
    auto& config = *configs_.emplace_back(std::make_unique<ParamFile>());
    EXPECT_EQ(config.Parse(path.c_str()), LSOK);
    zrn::AIAgentTemplate* const made =
        world_->Templates().FromConfig(*config.FindClassByPath("WalkerType/AIAgentTemplate"));
    return Hen(*made, at);
  }
  static CountingHL& HLOf(const zrn::AIAgent& agent) { return static_cast<CountingHL&>(*agent.HighLevelBehaviour()); }
  static zrn::AIBehaviourGoToTarget& GoOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourGoToTarget&>(*agent.CurrentBehaviour());
  }
};

TEST_F(GoToTargetTest, WithoutATargetItAsksEveryStep) {
  zrn::AIAgent& walker = Walker();
  for (int i = 0; i < 5; ++i) Step(walker, 0.1f);
  // One request per step, five in all, as none of them is answered.
  EXPECT_EQ(HLOf(walker).asked, 5);
}

TEST_F(GoToTargetTest, ArrivalIsATenthOfTheWayWithinTenToTwentyMetres) {
  struct Case {
    float distance;
    float arrival;
  };
  // A tenth of 50 m is 5, raised to 10; a tenth of 150 m is 15 and stays; a tenth of 300 m is 30,
  // cut to 20.
  for (const Case row : {Case{50.0f, 10.0f}, Case{150.0f, 15.0f}, Case{300.0f, 20.0f}}) {
    zrn::AIAgent& walker = Walker();
    zrn::AIBehaviourGoToTarget& go = GoOf(walker);
    const Vector3 target(row.distance, 0.0f, 0.0f);
    go.HandleMessage(zrn::AIMsgSetTarget(target));
    EXPECT_FLOAT_EQ(go.ArrivalDistance(), row.arrival) << row.distance;
    EXPECT_TRUE(go.Going());
    ASSERT_NE(NavOf(walker), nullptr);
    EXPECT_EQ(NavOf(walker)->TargetPosition().x, target.x);
    Step(walker, 0.1f);
    EXPECT_EQ(HLOf(walker).asked, 0) << "still far: " << row.distance;
    // Moves the body to one centimetre inside the arrival distance: for 50 m it stands at 40.01,
    // which leaves 9.99 of the allowed 10.
    StandInOf(walker).position = Vector3(row.distance - row.arrival + 0.01f, 0.0f, 0.0f);
    Step(walker, 0.1f);
    // Arriving ends the walk and asks for the next target, once for this step.
    EXPECT_EQ(HLOf(walker).asked, 1) << "arrived: " << row.distance;
    EXPECT_FALSE(go.Going());
  }
}

class IdleTest : public AmbientLifeTest {};

TEST_F(IdleTest, AnIdleAnimalStrollsAboutFourMetresAheadSlowlyThenStandsAgain) {
  const Vector3 at(10.0f, 0.0f, 10.0f);
  zrn::AIAgent& hen = Hen(HenTemplate({.calmClass = "Idle"}), at);
  Step(hen, 0.1f);
  ASSERT_TRUE(Runs(hen, zrn::AIActivityIdleStand::FactoryEntry()));
  // 1.1 s have passed here and 2.1 s after the next step, so the two checks lie on either side of
  // the 2 s wait.
  Step(hen, 1.0f);
  EXPECT_TRUE(Runs(hen, zrn::AIActivityIdleStand::FactoryEntry())) << "the first stroll comes after 2 s";
  Step(hen, 1.0f);
  ASSERT_TRUE(Runs(hen, zrn::AIActivityPath::FactoryEntry()));
  const auto& path = static_cast<const zrn::AIActivityPath&>(*hen.CurrentActivity());
  // The stroll has its own low speed limit, read from the path activity that carries it.
  EXPECT_FLOAT_EQ(path.MaxSpeed(), 0.7f);
  const Vector3 target = NavOf(hen)->TargetPosition();
  EXPECT_NEAR(target.x, at.x, 1.0f);
  EXPECT_NEAR(target.z, at.z + 4.0f, 1.0f) << "ahead is +z";
  // The point varies by up to a metre each way but is never nearer than 3 m.
  EXPECT_GE(HorizontalDistance(target, at), 3.0f);

  // After these steps the stroll is 4 s old, and the last step brings it to 5.1 s, just past its
  // end.
  for (int i = 0; i < 4; ++i) Step(hen, 1.0f);
  EXPECT_TRUE(Runs(hen, zrn::AIActivityPath::FactoryEntry())) << "walking for 5 s";
  Step(hen, 1.1f);
  EXPECT_TRUE(Runs(hen, zrn::AIActivityIdleStand::FactoryEntry()));
}

}  // namespace
}  // namespace ambient_life_test
