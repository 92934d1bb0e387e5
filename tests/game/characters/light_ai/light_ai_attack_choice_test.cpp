// A light AI character's attack choice: the tests an attack must pass, the
// weights that favour the shortest reach, and what the choice remembers.

#include "game/characters/light_ai/light_ai_attack_choice.h"

#include <random>

#include <gtest/gtest.h>

#include "core/name_hash_crc.h"

namespace light_ai_attack_choice_test {

// A target 2 m straight ahead of a character at the origin facing +z; the
// attack reaches it as configured.
struct AttackFixture {
  // The starting point that each case changes in one respect. Damage of 0.2 leaves a health of
  // 0.8, well above the 0.5 that the attack asks for.
  AttackFixture() {
    situation.position = Vector3(0.0f, 0.0f, 0.0f);
    situation.forward = Vector3(0.0f, 0.0f, 1.0f);
    situation.origin = Vector3(0.0f, 1.0f, 0.0f);
    situation.aimPoint = Vector3(0.0f, 1.5f, 2.0f);
    situation.targetPosition = Vector3(0.0f, 0.0f, 2.0f);
    situation.stance = CalcNameHash("erect");
    situation.moveAnimName = CalcNameHash("run");
    situation.totalDamage = 0.2f;
  }
  // Builds an attack that passes every test for this target as long as the distance given is at
  // least the target's 2 m.
  static LightAIAttackAction Reaching(const char* name, float distance) {
    LightAIAttackAction action;
    action.attackName = CalcNameHash(name);
    action.stanceName = CalcNameHash("erect");
    // The character's move is "run", the second entry, so a match on the first name alone would
    // not be enough.
    action.moveAnimNames.Add(CalcNameHash("walk"));
    action.moveAnimNames.Add(CalcNameHash("run"));
    action.distance = distance;
    action.minDistance = 0.5f;
    action.attackWidth = 0.5f;
    // The reach at 2.2 m over tan(45°) = 1 from 1 m up: 3 m, above the aim
    // point's 1.75 m: the pitch chosen below keeps it between.
    action.pitchAngle = 80.0f;
    action.health = 0.5f;
    return action;
  }
  LightAIAttackSituation situation;
};

TEST(LightAIAttackCandidates, AnAttackIsACandidateOnlyWhenEveryTestHolds) {
  // The change gets the attack, the situation and the last attack's name. It is a plain function
  // pointer, so the lambdas can't capture anything and work only on what they are handed.
  struct Case {
    const char* what;
    void (*change)(LightAIAttackAction&, LightAIAttackSituation&, uint32_t&);
    bool candidate;
  };
  // The limits are inclusive: damage of 0.5 leaves exactly the 0.5 needed, while 0.51 leaves 0.49
  // and fails; a reach of 2.0 takes the target at 2 m, and 1.99 does not. With a width of 0.5, a
  // target 0.4 m to the side still counts and one at 0.6 m is out.
  const Case cases[] = {
      {"as configured", [](LightAIAttackAction&, LightAIAttackSituation&, uint32_t&) {}, true},
      {"another stance", [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.stance = 1; }, false},
      {"another move", [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.moveAnimName = 7; }, false},
      {"no moves at all",
       [](LightAIAttackAction& a, LightAIAttackSituation& s, uint32_t&) {
         // Both the list is emptied and the current move set to 0, so that an empty list can't
         // pass by matching a character without a move.
         a.moveAnimNames.Clear();
         s.moveAnimName = 0;
       },
       false},
      {"health just enough", [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.totalDamage = 0.5f; },
       true},
      {"too hurt", [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.totalDamage = 0.51f; }, false},
      {"damage above 1 counts as 1",
       [](LightAIAttackAction& a, LightAIAttackSituation& s, uint32_t&) {
         // Damage of 5 is held to 1, which leaves a health of 0, just what this attack asks for.
         // Without the limit it would be 1 - 5 = -4, and the attack would fail.
         a.health = 0.0f;
         s.totalDamage = 5.0f;
       },
       true},
      {"repeatable after itself",
       [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t& last) { last = a.attackName; }, true},
      {"not repeatable after itself",
       [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t& last) {
         // It takes both: the attack may not repeat and it was the last one. The cases before and
         // after this one each change only one of the two and pass.
         a.repeatable = false;
         last = a.attackName;
       },
       false},
      {"not repeatable after another",
       [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t& last) {
         a.repeatable = false;
         last = 99;
       },
       true},
      {"at the longest reach", [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t&) { a.distance = 2.0f; },
       true},
      {"beyond the reach", [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t&) { a.distance = 1.99f; },
       false},
      {"nearer than the least",
       [](LightAIAttackAction& a, LightAIAttackSituation&, uint32_t&) { a.minDistance = 2.01f; }, false},
      {"beside the line",
       [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.targetPosition.x = 0.6f; }, false},
      {"beside the line, within its width",
       [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.targetPosition.x = 0.4f; }, true},
      {"the line turned towards the target",
       [](LightAIAttackAction& a, LightAIAttackSituation& s, uint32_t&) {
         // The target is moved to the character's side, along +x. A yaw of 90 degrees turns the
         // attack's line from +z onto it, so the width is measured from the turned line and not
         // from the character's forward.
         s.targetPosition = Vector3(2.0f, 0.0f, 0.0f);
         a.yawAngle = 90.0f;
       },
       true},
      {"an unnormalised forward",
       [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.forward = Vector3(0.0f, 3.0f, 4.0f); },
       true},
      {"a target above the reach",
       [](LightAIAttackAction&, LightAIAttackSituation& s, uint32_t&) { s.targetPosition.y = 3.0f; }, false},
      {"no pitch: the reach below the origin",
       [](LightAIAttackAction& a, LightAIAttackSituation& s, uint32_t&) {
         a.pitchAngle = 0.0f;
         s.targetPosition.y = 0.9f;
       },
       false},
  };
  for (const Case& c : cases) {
    // A new fixture and attack for each case, since the change writes into them and would
    // otherwise carry over to the next.
    AttackFixture fixture;
    LightAIAttackAction action = AttackFixture::Reaching("bite", 3.0f);
    uint32_t last = 0;
    c.change(action, fixture.situation, last);
    EXPECT_EQ(IsLightAIAttackCandidate(action, fixture.situation, last), c.candidate) << c.what;
  }
}

TEST(LightAIAttackCandidates, TheWeightsFavourTheShortestReach) {
  // A single candidate is picked whatever the draw. It stands outside the loop because the
  // weights' total, 3n(n - 1)/2, is 0 for n = 1.
  EXPECT_EQ(PickLightAIAttackCandidate(1, 0.99f), 0);
  // Counted over a fine grid of draws: the first weighs n(n - 1), c >= 1
  // weighs n - c, of 3n(n - 1)/2.
  for (const int32_t count : {2, 3, 5}) {
    std::vector<int32_t> seen(static_cast<size_t>(count), 0);
    const int32_t draws = 300000;
    for (int32_t i = 0; i < draws; ++i) {
      // The half step puts each draw in the middle of its cell, so the grid covers the range
      // evenly and touches neither 0 nor 1.
      const float random = (static_cast<float>(i) + 0.5f) / static_cast<float>(draws);
      const int32_t picked = PickLightAIAttackCandidate(count, random);
      // These are ASSERTs because the pick is used as an index right after.
      ASSERT_GE(picked, 0);
      ASSERT_LT(picked, count);
      ++seen[static_cast<size_t>(picked)];
    }
    // For three candidates the total is 9 and the weights are 6, 2 and 1. The first one's share is
    // two thirds for every count above 1, since n(n - 1) divided by 3n(n - 1)/2 is 2/3.
    const double total = 3.0 * count * (count - 1) / 2.0;
    EXPECT_NEAR(seen[0] / static_cast<double>(draws), count * (count - 1) / total, 0.001) << count;
    for (int32_t c = 1; c < count; ++c) {
      EXPECT_NEAR(seen[static_cast<size_t>(c)] / static_cast<double>(draws), (count - c) / total, 0.001)
          << count << " candidate " << c;
    }
  }
  // Draws at and beyond the ends stay within the candidates.
  for (const float random : {0.0f, 1.0f, -3.0f, 7.0f}) {
    // A draw of 1.0 or more lies past the last weight and a negative one before the first. Either
    // must still give an index from 0 to 3, as it goes on to choose an element.
    const int32_t picked = PickLightAIAttackCandidate(4, random);
    EXPECT_GE(picked, 0);
    EXPECT_LT(picked, 4);
  }
}

TEST(LightAIAttackChoosing, WithTwoCandidatesTheShorterIsChosenTwiceAsOften) {
  AttackFixture fixture;
  AutoArray<LightAIAttackAction> actions;
  actions.Add(AttackFixture::Reaching("bite", 2.5f));
  actions.Add(AttackFixture::Reaching("lunge", 4.0f));
  // A fixed seed, so the run gives the same draws each time.
  std::mt19937 generator(269);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  int32_t shorter = 0;
  const int32_t draws = 10000;
  for (int32_t i = 0; i < draws; ++i) {
    // A new memory for each draw, so that no choice depends on the one before.
    LightAIAttackMemory memory;
    const LightAIAttackChoice choice = ChooseLightAIAttack(actions, fixture.situation, memory, uniform(generator));
    ASSERT_TRUE(choice.found);
    if (choice.attackName == CalcNameHash("bite")) ++shorter;
  }
  // With two candidates the weights are 2 and 1. Over 10000 draws the share strays by about 0.005,
  // so 0.03 leaves ample room for chance and still tells two thirds from an even split.
  EXPECT_NEAR(shorter / static_cast<double>(draws), 2.0 / 3.0, 0.03);
}

TEST(LightAIAttackChoosing, TheChoiceIsRememberedWithItsAmmunitionAndANonRepeatableOneWaitsATurn) {
  AttackFixture fixture;
  AutoArray<LightAIAttackAction> actions;
  actions.Add(AttackFixture::Reaching("bite", 2.5f));
  actions[0].repeatable = false;
  actions[0].cooldown = 2.0f;
  actions[0].ammoType = Ref<AmmoType>();
  LightAIAttackMemory memory;
  const LightAIAttackChoice first = ChooseLightAIAttack(actions, fixture.situation, memory, 0.5f);
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.attackName, CalcNameHash("bite"));
  EXPECT_FLOAT_EQ(first.cooldown, 2.0f);
  // The index refers to the caller's list of attacks, which lets the caller find the chosen entry
  // again.
  EXPECT_EQ(first.actionIndex, 0);
  EXPECT_EQ(first.targetPoint, fixture.situation.targetPosition);
  EXPECT_EQ(memory.lastAttackName, CalcNameHash("bite"));
  EXPECT_FALSE(memory.damageAmmo);

  // The same memory is passed again. It names "bite" as the last attack, and the only entry may
  // not repeat, so there is no candidate. A choice that found nothing has no cooldown and the
  // index -1.
  const LightAIAttackChoice again = ChooseLightAIAttack(actions, fixture.situation, memory, 0.5f);
  EXPECT_FALSE(again.found) << "not twice in a row";
  EXPECT_FLOAT_EQ(again.cooldown, 0.0f);
  EXPECT_EQ(again.actionIndex, -1);

  // Stands in for another attack made in between. Only the last name is remembered, so that is
  // enough to free "bite" again.
  memory.lastAttackName = CalcNameHash("swipe");
  EXPECT_TRUE(ChooseLightAIAttack(actions, fixture.situation, memory, 0.5f).found) << "after another one";
}

TEST(LightAIAttackChoosing, NoCandidateChoosesNothingAndKeepsTheMemory) {
  AttackFixture fixture;
  AutoArray<LightAIAttackAction> actions;
  actions.Add(AttackFixture::Reaching("bite", 2.5f));
  actions[0].moveAnimNames.Clear();
  LightAIAttackMemory memory;
  // A value that no attack here has, so an overwrite or a reset by the failed choice would show.
  memory.lastAttackName = 5;
  EXPECT_FALSE(ChooseLightAIAttack(actions, fixture.situation, memory, 0.1f).found);
  EXPECT_EQ(memory.lastAttackName, 5u);
  EXPECT_FALSE(ChooseLightAIAttack(AutoArray<LightAIAttackAction>(), fixture.situation, memory, 0.1f).found);
}

}  // namespace light_ai_attack_choice_test
