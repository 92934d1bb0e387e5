/*
 * Checks how the calm behaviour of a herd animal picks a mode by weight, runs it on a timer and
 * breaks off for a watch or a catch-up. Each test makes an agent from a template, takes a
 * reference to its running behaviour and drives it in two ways: a message handed to the behaviour
 * acts at once, while time passes only through Step. The first step enters a mode, so tests that
 * need one make a short step first. The mode and the special state are separate values, which lets
 * an interruption end and leave the mode as it was.
 */
#include "ai/behaviours/graze_rest_behaviour.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_names.h"
#include "ai/behaviours/animal_messages.h"
#include "tests/ai/behaviours/ambient_life_fixture.h"

namespace ambient_life_test {
namespace {

// A pending activity is asked first and decides alone, so a switch that a message has requested
// shows before the next step makes it current. With neither activity present the answer is false.
bool RunsActivity(const zrn::AIAgent& agent, const zrn::AIActivity::Entry& entry) {
  for (const zrn::AIActivity* activity : {agent.PendingActivity(), agent.CurrentActivity()}) {
    if (activity != nullptr) return activity->GetFactoryEntry() == &entry;
  }
  return false;
}

// A herd animal stands in as a hen whose calm slot is "Calm".
class GrazeRestTest : public AmbientLifeTest {
 protected:
  zrn::AIAgent& Grazer(const std::string& lines) {
    return Hen(HenTemplate({.calmClass = "Calm", .calm = lines}), {});
  }
  // The cast is unchecked: it holds only while the calm slot is the running behaviour, which is so
  // as soon as the hen is made.
  static zrn::AIBehaviourGrazeRest& CalmOf(const zrn::AIAgent& agent) {
    return static_cast<zrn::AIBehaviourGrazeRest&>(*agent.CurrentBehaviour());
  }
};

TEST_F(GrazeRestTest, WeightsChooseTheModes) {
  struct Case {
    const char* lines;
    std::set<int32_t> modes;
  };
  const Case cases[] = {
      {"", {1, 2, 3}},
      {"grazeOnSpotWeight = 0; grazeWalkingWeight = 0; restWeight = 0; travelWeight = 1;", {6}},
      {"grazeOnSpotWeight = 0; grazeWalkingWeight = 0; restWeight = 0; eatingWeight = 1; drinkingWeight = 1;",
       {4, 5}},
      {"grazeOnSpotWeight = 0; grazeWalkingWeight = 0; restWeight = 0;", {0}},
  };
  for (const Case& row : cases) {
    zrn::AIAgent& grazer = Grazer(row.lines);
    const zrn::AIBehaviourGrazeRest& calm = CalmOf(grazer);
    std::set<int32_t> drawn;
    // Drawing is const and needs no step. The set shows both that the weighted modes turn up in
    // 600 draws and that no other does; without a positive weight the draw gives 0.
    for (int i = 0; i < 600; ++i) drawn.insert(calm.DrawMode());
    EXPECT_EQ(drawn, row.modes) << row.lines;
  }
}

TEST_F(GrazeRestTest, ModesFollowEachOtherOnTheTimerAndAModeWithoutWeightsStays) {
  zrn::AIAgent& grazer = Grazer("grazeOnSpotDurationMin = 2; grazeOnSpotDurationMax = 2; "
                                "grazeWalkingDurationMin = 2; grazeWalkingDurationMax = 2; "
                                "restingDurationMin = 2; restingDurationMax = 2;");
  zrn::AIBehaviourGrazeRest& calm = CalmOf(grazer);
  Step(grazer, 0.1f);
  ASSERT_NE(calm.Mode(), zrn::AIBehaviourGrazeRest::kNone);
  // The step that enters a mode takes nothing off its time: 2.0 s are left, not 1.9.
  EXPECT_FLOAT_EQ(calm.ModeTimeLeft(), 2.0f);
  int changes = 0;
  int32_t mode = calm.Mode();
  for (int i = 0; i < 20; ++i) {
    // 2.1 s outlasts the 2 s given to each of the three modes, so every step ends one and draws
    // the next. 19 changes in 20 steps leave room for a single repeat.
    Step(grazer, 2.1f);
    if (calm.Mode() != mode) ++changes;
    mode = calm.Mode();
  }
  EXPECT_GE(changes, 19) << "five draws rarely all repeat the mode";

  // Only grazing on the spot: it stays, with its time renewed.
  zrn::AIAgent& still = Grazer("grazeWalkingWeight = 0; restWeight = 0; grazeOnSpotDurationMin = 3; "
                               "grazeOnSpotDurationMax = 3;");
  zrn::AIBehaviourGrazeRest& spot = CalmOf(still);
  for (int i = 0; i < 4; ++i) {
    Step(still, 3.1f);
    EXPECT_EQ(spot.Mode(), zrn::AIBehaviourGrazeRest::kGrazeOnSpot);
    // The overrun of 0.1 s is not carried over, or 2.9 s would be left.
    EXPECT_FLOAT_EQ(spot.ModeTimeLeft(), 3.0f);
    EXPECT_TRUE(RunsActivity(still, zrn::AIActivityIdleStand::FactoryEntry()));
  }

  // No positive weight: no mode is ever entered.
  zrn::AIAgent& none = Grazer("grazeOnSpotWeight = 0; grazeWalkingWeight = 0; restWeight = 0;");
  for (int i = 0; i < 5; ++i) Step(none, 1.0f);
  EXPECT_EQ(CalmOf(none).Mode(), zrn::AIBehaviourGrazeRest::kNone);
}

// A herd animal alone: nobody sends it a target.
TEST_F(GrazeRestTest, WithoutATargetAGrazingWalkStaysWhereTheAnimalStands) {
  const Vector3 at(420.0f, 0.0f, 180.0f);
  zrn::AIAgent& alone = Hen(HerbivoreTemplate(), at);
  const auto& calm = CalmOf(alone);
  // The mode comes by chance, so the loop steps until walking is drawn and stops in that very
  // step. The limit of 200 keeps it from running for ever.
  for (int i = 0; i < 200 && calm.Mode() != zrn::AIBehaviourGrazeRest::kGrazeWalking; ++i) Step(alone, 1.0f);
  ASSERT_EQ(calm.Mode(), zrn::AIBehaviourGrazeRest::kGrazeWalking);
  ASSERT_NE(NavOf(alone), nullptr);
  // The animal stands about 457 m from the origin, so a target left at the zero vector could not
  // pass for its own place.
  EXPECT_LE(HorizontalDistance(NavOf(alone)->TargetPosition(), at), 0.01f)
      << "not towards the world's origin";
}

TEST_F(GrazeRestTest, SafetyModeKeepsWatchThenResumesTheModeWithItsTime) {
  zrn::AIAgent& grazer = Grazer("grazeWalkingWeight = 0; restWeight = 0; grazeOnSpotDurationMin = 8; "
                                "grazeOnSpotDurationMax = 8; safetyDurationMin = 2; safetyDurationMax = 2;");
  zrn::AIBehaviourGrazeRest& calm = CalmOf(grazer);
  Step(grazer, 0.1f);
  Step(grazer, 1.0f);
  const float left = calm.ModeTimeLeft();
  calm.HandleMessage(zrn::AIMsgStartSafeMode());
  EXPECT_EQ(calm.Special(), zrn::AIBehaviourGrazeRest::kSafety);
  std::vector<std::string> lines;
  calm.GetDebugText(lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Behaviour mode: Safety Mode");
  Step(grazer, 1.0f);
  EXPECT_EQ(calm.Special(), zrn::AIBehaviourGrazeRest::kSafety);
  EXPECT_FLOAT_EQ(calm.ModeTimeLeft(), left) << "the mode's time stands still";
  // 1.0 s and 1.1 s make 2.1 s, just past the watch of 2 s. The step that ends the watch takes
  // nothing off the mode's time either.
  Step(grazer, 1.1f);
  EXPECT_EQ(calm.Special(), zrn::AIBehaviourGrazeRest::kNormal);
  EXPECT_FLOAT_EQ(calm.ModeTimeLeft(), left);
  EXPECT_EQ(calm.Mode(), zrn::AIBehaviourGrazeRest::kGrazeOnSpot);
}

TEST_F(GrazeRestTest, ACatchUpGoesToThePointAndTheNextTargetReturnsToWhatWasBefore) {
  zrn::AIAgent& grazer = Grazer("grazeWalkingWeight = 0; restWeight = 0; drinkingWeight = 0;");
  zrn::AIBehaviourGrazeRest& calm = CalmOf(grazer);
  Step(grazer, 0.1f);
  // The watch starts first so that the state to return to differs from the normal one; otherwise a
  // plain reset would pass as well.
  calm.HandleMessage(zrn::AIMsgStartSafeMode());
  const Vector3 leader(30.0f, 0.0f, 5.0f);
  calm.HandleMessage(zrn::AIMsgAgentCatchUpGroup(leader));
  EXPECT_EQ(calm.Special(), zrn::AIBehaviourGrazeRest::kCatchingUp);
  EXPECT_TRUE(RunsActivity(grazer, zrn::AIActivityPath::FactoryEntry()));
  ASSERT_NE(NavOf(grazer), nullptr);
  EXPECT_EQ(NavOf(grazer)->TargetPosition().x, leader.x);
  calm.HandleMessage(zrn::AIMsgSetTarget({31.0f, 0.0f, 6.0f}));
  EXPECT_EQ(calm.Special(), zrn::AIBehaviourGrazeRest::kSafety) << "the watch it kept before";
}

// Drinking, asked while catching up, answers false; the direction to face
// is kept for the arrival.
TEST_F(GrazeRestTest, QueriesAnswerTheModeAndDrinkingFacesItsDirectionOnArrival) {
  zrn::AIAgent& grazer = Grazer("grazeOnSpotWeight = 0; grazeWalkingWeight = 0; restWeight = 0; drinkingWeight = 1;");
  zrn::AIBehaviourGrazeRest& calm = CalmOf(grazer);
  Step(grazer, 0.1f);
  ASSERT_EQ(calm.Mode(), zrn::AIBehaviourGrazeRest::kDrinking);
  // The answer is written into the message object, so the test keeps the message in a variable to
  // read it after the call.
  zrn::AIMsgIsDrinking drinking;
  zrn::AIMsgIsEating eating;
  calm.HandleMessage(drinking);
  calm.HandleMessage(eating);
  EXPECT_TRUE(drinking.reply);
  EXPECT_FALSE(eating.reply);

  const Vector3 towardsWater(0.0f, 0.0f, -1.0f);
  calm.HandleMessage(zrn::AIMsgSetDirection(towardsWater));
  calm.HandleMessage(zrn::AIMsgTargetReached());
  // The stand becomes the current activity only in a step, and the cast below looks at the current
  // one, not at a pending one.
  Step(grazer, 0.1f);
  const auto* const stand = dynamic_cast<const zrn::AIActivityIdleStand*>(grazer.CurrentActivity());
  ASSERT_NE(stand, nullptr);
  EXPECT_TRUE(stand->LookAtEnabled());
  // The point to look at is the animal's position plus the direction, hence a z lower by 1.
  EXPECT_FLOAT_EQ(stand->LookAtPoint().z, grazer.GetPosition().z - 1.0f);

  calm.HandleMessage(zrn::AIMsgAgentCatchUpGroup({10.0f, 0.0f, 0.0f}));
  zrn::AIMsgIsDrinking whileCatchingUp;
  calm.HandleMessage(whileCatchingUp);
  EXPECT_FALSE(whileCatchingUp.reply);
}

}  // namespace
}  // namespace ambient_life_test
