/*
 * Checks how a wolf pack moves between its life cycle, alerted, eating and scared states, and how
 * its sub-groups hunt, besiege or circle a fire. Most tests build a pack, put prey in the fake
 * perception or enter a state directly, then step the pack and read its public state. Wolves leave
 * and animation events arrive through the AI group, which passes them on to the pack. While
 * alerted, the pack splits its wolves into sub-groups, and a siege marks its inner wolves as bits
 * indexed by their place in the sub-group. Loops that build several packs set them far apart or
 * destroy the target after each case.
 */
#include "ai/behaviours/predators_group.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/fireplace_behaviour.h"
#include "ai/behaviours/hunt_behaviour.h"
#include "ai/behaviours/siege_behaviour.h"
#include "tests/ai/behaviours/predator_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace predator_test {
namespace {

using zrn::BehaviourGroupPredators;
namespace states = zrn::predator_states;

class PredatorsGroupTest : public PredatorBehaviourTest {
 protected:
  // The default pack eats for 20 s, which the eating test counts out. The Timid template adds 100
  // fear for one killed wolf, so a single loss is enough to make it flee.
  PredatorsGroupTest() {
    paths_.straightPaths = true;
    LoadPackTemplates("eatingTime = 20;",
                      "class Timid { type = \"Predators\"; killAddFear = 100; class LifeCycleDayTime {"
                      " class Activity1 { endTimeMin = 24; endTimeMax = 24; zoneType = \"Rest\"; }; }; };");
  }
  // The list is copied because the tests remove wolves from the pack: the copy keeps its indexes,
  // so wolves[2] stays the same wolf after others have gone.
  std::vector<zrn::AIAgent*> WolvesOf(const BehaviourGroupPredators& pack) {
    return {pack.Agents().begin(), pack.Agents().end()};
  }
  // The pack alerted against the target, its one sub-group hunting.
  states::AlertedSubGroup& Alert(BehaviourGroupPredators& pack, ::Entity& target) {
    // Entering the state directly skips perception and the wolves' own alert, so a test starts
    // with a known target. The returned sub-group belongs to the pack and is gone once the alerted
    // state drops it.
    pack.alerted.Enter(target, pack);
    EXPECT_EQ(pack.currentState, &pack.alerted);
    return *pack.alerted.subGroups.front();
  }
};

TEST_F(PredatorsGroupTest, TwoLostWolvesRaiseFearTo100AndThePackFleesOnItsNextUpdate) {
  BehaviourGroupPredators& pack = Pack(4);
  const std::vector<zrn::AIAgent*> wolves = WolvesOf(pack);
  // The two ways out of the group differ: DeleteAgent adds no fear, while RemoveAgent counts as a
  // death. The first death leaves the pack in its life cycle; the second brings fear to 100, and
  // the flight itself waits for the next step.
  GroupOf(pack).DeleteAgent(*wolves[3]);
  EXPECT_EQ(pack.fear, 0) << "a wolf taken away is no loss";
  GroupOf(pack).RemoveAgent(*wolves[0]);
  StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.lifeCycle);
  GroupOf(pack).RemoveAgent(*wolves[1]);
  EXPECT_EQ(pack.fear, 100);
  StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.scared);
  // The zone farthest from the leader is the escape.
  ASSERT_NE(pack.scared.escapeZone, nullptr);
  EXPECT_FLOAT_EQ(pack.scared.escapeZone->centre.x, 300.0f);
  EXPECT_EQ(HLOf(*wolves[2]).Mode(), zrn::AIBehaviourHLPredator::kModeScared);
}

TEST_F(PredatorsGroupTest, FearIsTestedByEveryStateThatCanFlee) {
  for (const char* state : {"eating", "alerted"}) {
    SCOPED_TRACE(state);
    BehaviourGroupPredators& pack = Pack(3, {}, "Timid");
    ::Entity& prey = Creature({40, 0, 0});
    if (std::string(state) == "eating") {
      // The prey must be a carcass for the eating state, while the alerted case below keeps it
      // alive.
      perception_.Body(prey).dead = true;
      pack.eating.Enter(prey, pack);
    } else {
      Alert(pack, prey);
    }
    GroupOf(pack).RemoveAgent(*pack.Agents().front());
    StepPack(pack, 0.1f);
    EXPECT_EQ(pack.currentState, &pack.scared);
    // Fleeing from the alerted state has to drop its sub-groups as well; in the eating case the
    // list is empty anyway.
    EXPECT_TRUE(pack.alerted.subGroups.empty());
  }
}

TEST_F(PredatorsGroupTest, TheNextWolfLeadsWhenTheLeaderGoesAndAnEmptyPackHasNoLeader) {
  BehaviourGroupPredators& pack = Pack(3);
  const std::vector<zrn::AIAgent*> wolves = WolvesOf(pack);
  EXPECT_EQ(pack.Leader(), wolves[0]);
  GroupOf(pack).RemoveAgent(*wolves[1]);
  EXPECT_EQ(pack.Leader(), wolves[0]) << "another wolf's death leaves the leader";
  // The leader leaves by deletion and the last wolf by death, so both ways out must pass the lead
  // on. Wolf 1 is already gone, which makes wolf 2 the next in line.
  GroupOf(pack).DeleteAgent(*wolves[0]);
  EXPECT_EQ(pack.Leader(), wolves[2]);
  GroupOf(pack).RemoveAgent(*wolves[2]);
  EXPECT_EQ(pack.Leader(), nullptr);
}

TEST_F(PredatorsGroupTest, AGroupTargetWithNoGroundWithin20MetresChangesNothing) {
  BehaviourGroupPredators& pack = Pack(2);
  pack.SetGroupTarget({50, 0, 0});
  ASSERT_TRUE(pack.hasGroupTarget);
  // The stored point is the reference, so the check holds whatever ground was chosen for the first
  // target. With no mesh under the second one, both the target and the path end must keep their
  // old values.
  const Vector3 before = pack.groupTarget;
  paths_.meshUnderAttacks = false;
  pack.SetGroupTarget({900, 0, 0});
  EXPECT_TRUE(pack.hasGroupTarget);
  EXPECT_FLOAT_EQ(pack.groupTarget.x, before.x);
  EXPECT_FLOAT_EQ(pack.pathEnd.x, before.x);
}

TEST_F(PredatorsGroupTest, TheInnerCircleTakesTheRatiosShareAndAtLeastOne) {
  struct Case {
    size_t wolves;
    int inner;
  };
  // The expected counts fit half the pack rounded down: 5 wolves give 2 and 4 give 2. Half of a
  // single wolf would round to none, so the minimum of one applies.
  for (const Case row : {Case{5, 2}, Case{1, 1}, Case{4, 2}}) {
    // The packs of the three cases stand at z 5000, 1000 and 4000, too far apart to disturb one
    // another.
    BehaviourGroupPredators& pack = Pack(row.wolves, {0, 0, 1000.0f * static_cast<float>(row.wolves)});
    ::Entity& prey = Player(pack.Agents().front()->GetPosition() + Vector3(0, 0, 30));
    states::AlertedSubGroup& subGroup = Alert(pack, prey);
    subGroup.StartSiege(pack);
    EXPECT_EQ(std::popcount(subGroup.siege.innerMask), row.inner) << row.wolves;
    // Every wolf was told its circle; the outer ones their places.
    StepPack(pack, 0.1f);
    int outer = 0;
    for (zrn::AIAgent* const wolf : pack.Agents()) {
      const auto* const siege = RunningAs<zrn::AIBehaviourSiege>(*wolf);
      ASSERT_NE(siege, nullptr);
      if (siege->Outer()) {
        // Outer wolves get places one metre apart in pack order: with 5 wolves and 2 inside, the
        // radii are 8, 9 and 10. The macro evaluates its argument once, so the increment is sound
        // there.
        EXPECT_FLOAT_EQ(siege->CircleRadius(), 8.0f + static_cast<float>(outer++));
      }
    }
    EXPECT_EQ(outer, static_cast<int>(row.wolves) - row.inner);
    Destroy(prey);
  }
}

TEST_F(PredatorsGroupTest, TheAttackersEndOfAttackSwapsItWithTheFirstOuterWolf) {
  BehaviourGroupPredators& pack = Pack(3);
  ::Entity& prey = Player({3, 0, 30});
  states::AlertedSubGroup& subGroup = Alert(pack, prey);
  subGroup.StartSiege(pack);
  StepPack(pack, 0.1f);
  const std::vector<zrn::AIAgent*> wolves = WolvesOf(pack);
  // Both searches need a wolf of their kind to end. A pack of three has them: at least one wolf is
  // inside and not the whole pack is. The indexes serve for the siege's bits and the wolves list
  // alike, as the single sub-group keeps pack order.
  size_t attacker = 0;
  while (!subGroup.siege.Inner(attacker)) ++attacker;
  size_t firstOuter = 0;
  while (subGroup.siege.Inner(firstOuter)) ++firstOuter;
  // The swap happens inside the event, without another step: the mask and the running siege
  // behaviours are read straight afterwards. The former attacker takes over the first outer place,
  // at radius 8.
  GroupOf(pack).OnAnimEvent(*wolves[attacker], BehaviourGroupPredators::kAttackEndedEvent);
  EXPECT_FALSE(subGroup.siege.Inner(attacker));
  EXPECT_TRUE(subGroup.siege.Inner(firstOuter));
  EXPECT_TRUE(RunningAs<zrn::AIBehaviourSiege>(*wolves[attacker])->Outer());
  EXPECT_FALSE(RunningAs<zrn::AIBehaviourSiege>(*wolves[firstOuter])->Outer());
  EXPECT_FLOAT_EQ(RunningAs<zrn::AIBehaviourSiege>(*wolves[attacker])->CircleRadius(), 8.0f);
  // Another event id is not an attack's end.
  const uint32_t mask = subGroup.siege.innerMask;
  // The wolf now inside sends this event, so a handler that ignored the id would swap again and
  // change the mask.
  GroupOf(pack).OnAnimEvent(*wolves[firstOuter], 7);
  EXPECT_EQ(subGroup.siege.innerMask, mask);
}

TEST_F(PredatorsGroupTest, ALeavingWolfsBitGoesAndTheHigherBitsMoveDown) {
  BehaviourGroupPredators& pack = Pack(4);
  ::Entity& prey = Player({3, 0, 30});
  states::AlertedSubGroup& subGroup = Alert(pack, prey);
  subGroup.StartSiege(pack);
  // The mask is set by hand to mark wolves 1 and 3, so that a marked wolf stands above the one
  // that leaves. Wolf 0 joining gives 1011; taking out bit 1 and moving the higher bits down gives
  // 101.
  subGroup.siege.innerMask = 0b1010;
  GroupOf(pack).RemoveAgent(*pack.Agents()[1]);
  // The first outer wolf (0) joined; wolf 1's bit went; wolf 3 is now 2.
  EXPECT_EQ(subGroup.siege.innerMask, 0b101u);
  EXPECT_EQ(subGroup.agents.size(), 3u);
}

TEST_F(PredatorsGroupTest, ASlowTargetNearByIsBesiegedAndOneRunningAwayIsHunted) {
  struct Case {
    float speed;
    bool besieged;
  };
  for (const Case row : {Case{0.5f, true}, Case{2.0f, false}}) {
    // The speed also sets the place, z 1000 and z 4000, which keeps the two packs apart.
    BehaviourGroupPredators& pack = Pack(3, {0, 0, 2000.0f * row.speed});
    const Vector3 start = pack.Agents().front()->GetPosition() + Vector3(0, 0, 60);
    ::Entity& prey = Player(start);
    states::AlertedSubGroup& subGroup = Alert(pack, prey);
    subGroup.StartSiege(pack);
    for (int step = 1; step <= 35; ++step) {
      // The position is worked out from the start, and nothing else of the prey changes. After 35
      // steps, or 3.5 s, the slow prey has moved 1.75 m and the fast one 7 m away from the wolves,
      // and that alone decides between siege and hunt.
      perception_.Body(prey).position = start + Vector3(0, 0, row.speed * 0.1f * static_cast<float>(step));
      StepPack(pack, 0.1f);
    }
    EXPECT_EQ(subGroup.currentSubState == &subGroup.siege, row.besieged) << row.speed;
    EXPECT_EQ(subGroup.currentSubState == &subGroup.hunting, !row.besieged) << row.speed;
    Destroy(prey);
  }
}

TEST_F(PredatorsGroupTest, EatingEndsAfterTheEatingTimeEvenWhileTheWolvesStillWalk) {
  BehaviourGroupPredators& pack = Pack(3);
  ::Entity& carcass = Player({80, 0, 0});
  perception_.Body(carcass).dead = true;
  // This short step makes the pack find the carcass and enter the eating state. The 20 one-second
  // steps after it reach the eating time without passing it, and the next one ends the meal,
  // although the carcass lies 80 m from where the pack began.
  StepPack(pack, 0.1f);
  ASSERT_EQ(pack.currentState, &pack.eating) << "a carcass within reach draws the pack";
  for (int second = 0; second < 20; ++second) StepPack(pack, 1.0f);
  EXPECT_EQ(pack.currentState, &pack.eating);
  StepPack(pack, 1.0f);
  EXPECT_EQ(pack.currentState, &pack.lifeCycle);
  EXPECT_GT(pack.lifeCycle.huntingCooldown, 100.0f);
  // Hiding the body is what stops the pack from eating it again on the following step.
  EXPECT_TRUE(perception_.Body(carcass).hidden) << "an eaten body is hidden";
  StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.lifeCycle) << "a hidden body is no carcass";
}

TEST_F(PredatorsGroupTest, KillingTheOnlyPreyEndsTheHuntWithBothCooldownsAndTheCarcassIsEatenNext) {
  BehaviourGroupPredators& pack = Pack(3);
  ::Entity& deer = Creature({0, 0, 40});
  states::AlertedSubGroup& subGroup = Alert(pack, deer);
  (void)subGroup;
  perception_.Body(deer).dead = true;
  // The pack does not go straight from the hunt to the meal: this step ends the hunt in the life
  // cycle, and the next finds the carcass there. Neither cooldown may keep it from eating.
  StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.lifeCycle);
  EXPECT_TRUE(pack.alerted.subGroups.empty());
  EXPECT_GT(pack.lifeCycle.huntingCooldown, 0.0f);
  EXPECT_GT(pack.lifeCycle.attractionCooldown, 0.0f);
  StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.eating);
}

TEST_F(PredatorsGroupTest, SubGroupsFarApartMergeAtTheNextSpacingCheck) {
  BehaviourGroupPredators& pack = Pack(4);
  ::Entity& near = Player({0, 0, 40});
  ::Entity& far = Player({600, 0, 40});
  states::AlertedSubGroup& first = Alert(pack, near);
  std::vector<zrn::AIAgent*> moving{first.agents[2], first.agents[3]};
  // The wolves leave the first sub-group before the second is made from them, so none belongs to
  // two at once.
  first.RemoveAgents(moving, pack);
  pack.alerted.CreateSubGroup(moving, pack).Start(far, pack);
  StandInOf(*moving[0]).position = {600, 0, 0};
  StandInOf(*moving[1]).position = {603, 0, 0};
  ASSERT_EQ(pack.alerted.subGroups.size(), 2u);
  // Nine seconds bring no merge and 10.5 do, so the spacing check falls between them. The second
  // sub-group is moved 600 m away first, which is what the check reacts to.
  for (int step = 0; step < 9; ++step) StepPack(pack, 1.0f);
  EXPECT_EQ(pack.alerted.subGroups.size(), 2u);
  StepPack(pack, 1.5f);
  ASSERT_EQ(pack.alerted.subGroups.size(), 1u);
  EXPECT_EQ(pack.alerted.subGroups.front()->agents.size(), 4u);
}

TEST_F(PredatorsGroupTest, DuringTheHuntingCooldownOnlyAHumanProvokesThePack) {
  struct Case {
    bool human;
    bool alerted;
  };
  for (const Case row : {Case{false, false}, Case{true, true}}) {
    BehaviourGroupPredators& pack = Pack(2, {0, 0, row.human ? 3000.0f : 0.0f});
    pack.lifeCycle.huntingCooldown = 60.0f;
    const Vector3 at = pack.Agents().front()->GetPosition() + Vector3(0, 0, 20);
    ::Entity& target = row.human ? Player(at) : Creature(at);
    pack.Agents().front()->OnDamage(0.05f, &target);
    StepPack(pack, 0.1f);
    // The hit alerts the wolf itself in both cases. This assertion shows that the cooldown holds
    // back the pack's answer to an animal and not the wolf's own alert.
    ASSERT_TRUE(HLOf(*pack.Agents().front()).IsAlerted());
    EXPECT_EQ(pack.currentState == &pack.alerted, row.alerted) << row.human;
    Destroy(target);
  }
}

TEST_F(PredatorsGroupTest, AFullPackTakesNoMoreAnimalsAndSaysSoOnce) {
  BehaviourGroupPredators& small = Pack(2);
  EXPECT_TRUE(small.GetSpawnPosition().has_value());
  BehaviourGroupPredators& full = Pack(BehaviourGroupPredators::kMaxPackSize, {0, 0, 500});
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  // A full pack answers with no position, and the second call must add no second report line. The
  // recorder is set up beforehand so that it catches the first.
  EXPECT_FALSE(full.GetSpawnPosition().has_value());
  EXPECT_FALSE(full.GetSpawnPosition().has_value());
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("takes no more animals"), std::string::npos) << lines[0];
  // Its siege still marks at most 32 wolves, whoever joins later.
  ::Entity& prey = Player({0, 0, 530});
  states::AlertedSubGroup& subGroup = Alert(full, prey);
  subGroup.StartSiege(full);
  // Half of the 32 wolves are inside; the mask has one bit for each wolf, so 32 is also the most
  // it can mark.
  EXPECT_EQ(std::popcount(subGroup.siege.innerMask), 16);
}

TEST_F(PredatorsGroupTest, AnOverfullPacksSubGroupsStayWithinTheSiegesMaskAndSaySo) {
  // More wolves than a pack spawns, joined by other means.
  BehaviourGroupPredators& pack = Pack(40);
  ::Entity& near = Player({0, 0, 40});
  ::Entity& other = Player({600, 0, 40});
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  states::AlertedSubGroup& first = Alert(pack, near);
  EXPECT_EQ(first.agents.size(), BehaviourGroupPredators::kMaxPackSize);
  // The first sub-group took 32 of the 40 wolves, so the remaining 8 are the pack's last ones and
  // need a sub-group of their own.
  const std::vector<zrn::AIAgent*> rest(pack.Agents().begin() + 32, pack.Agents().end());
  states::AlertedSubGroup& second = pack.alerted.CreateSubGroup(rest, pack);
  second.Start(other, pack);
  // A merge would make 40 wolves, more than the mask can mark, so it is refused and the 8 stay
  // where they are.
  EXPECT_FALSE(pack.alerted.MergeIntoNearest(second, pack));
  EXPECT_EQ(second.agents.size(), 8u);
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines.front().find("takes no more animals"), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find("stay apart"), std::string::npos) << lines.back();
}

TEST_F(PredatorsGroupTest, APlayerBesideAFireIsBesiegedFromTheFireNotAttackedAndThePackLeaves) {
  BehaviourGroupPredators& pack = Pack(3);
  ::Entity& fire = Creature({5, 0, 45});
  // The assignment replaces the whole body, so the position has to be given again or the fire
  // would move to the origin.
  perception_.Body(fire) = {.position = {5, 0, 45}, .team = -1, .fireplace = true};
  // The wolves know the fire.
  for (int step = 0; step < 30; ++step) StepPack(pack, 0.1f);
  ::Entity& camper = Player({5, 0, 40});
  states::AlertedSubGroup& subGroup = Alert(pack, camper);
  int attacks = 0;
  for (int step = 0; step < 200 && pack.currentState == &pack.alerted; ++step) {
    StepPack(pack, 0.1f);
    for (zrn::AIAgent* const wolf : pack.Agents()) attacks += HLOf(*wolf).AttackInProgress() ? 1 : 0;
    // About two seconds into the alert, the sub-group must have chosen the fire state and its
    // wolves must circle this very fire, which burns 5 m from the camper.
    if (step == 20) {
      ASSERT_EQ(subGroup.currentSubState, &subGroup.fireplaceState);
      for (zrn::AIAgent* const wolf : pack.Agents()) {
        const auto* const circling = RunningAs<zrn::AIBehaviourFireplace>(*wolf);
        ASSERT_NE(circling, nullptr);
        EXPECT_EQ(circling->Fireplace(), &fire);
      }
    }
  }
  EXPECT_EQ(attacks, 0) << "no wolf is sent to attack the player at the fire";
  // After the siege at the fire, with nothing to eat there, the pack goes.
  for (int step = 0; step < 300 && pack.currentState == &pack.alerted; ++step) StepPack(pack, 0.1f);
  EXPECT_EQ(pack.currentState, &pack.lifeCycle);
}

}  // namespace
}  // namespace predator_test
