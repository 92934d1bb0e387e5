// Switching a character's move at once, and the moves of user actions.

#include <gtest/gtest.h>

#include "entities/entity_user_actions.h"
#include "tests/game/characters/actions/man_switch_fixture.h"

namespace man_switch_test {
namespace {

// Checks that a switch changes the playing move at once, and that user actions queue the move that
// belongs to them. Switch tests therefore read the primary layer, while user action tests read the
// last queued request. A counting context handed over with a move shows whether it was performed
// and how often. Turned gives the rotations nonzero values, so that a reset can be told from a
// value that was kept.
void Turned(Man& man) {
  man.gunXRot = man.gunYRot = man.gunXRotWanted = man.gunYRotWanted = 0.3f;
  man.headXRot = man.headYRot = man.headXRotWanted = man.headYRotWanted = 0.2f;
  man.lookXRot = man.lookYRot = man.lookXRotWanted = man.lookYRotWanted = 0.1f;
  man.leanZRot = man.leanZRotWanted = 0.4f;
  man.aimPitch = 0.5f;
  man.aimYaw = 0.6f;
  man.recoilOffsetZ = 0.7f;
}

TEST_F(ManSwitchTest, ASwitchPlaysAtOnceAndResetsTheOldMovesRotations) {
  Turned(*man_);
  man_->SwitchMoveByName(RString("Other"));
  EXPECT_EQ(Playing(), Id("Other"));
  EXPECT_EQ(man_->moveWanted, Id("Other"));
  for (const float rotation :
       {man_->gunXRot, man_->gunYRot, man_->gunXRotWanted, man_->gunYRotWanted, man_->headXRot, man_->headYRot,
        man_->headXRotWanted, man_->headYRotWanted, man_->lookXRot, man_->lookYRot, man_->lookXRotWanted,
        man_->lookYRotWanted, man_->leanZRot, man_->leanZRotWanted}) {
    EXPECT_EQ(rotation, 0.0f);
  }
  // These three belong to the aim and not to the old move. Their different values, 0.5, 0.6 and
  // 0.7, would also show one being written into another.
  EXPECT_EQ(man_->aimPitch, 0.5f);
  EXPECT_EQ(man_->aimYaw, 0.6f);
  EXPECT_EQ(man_->recoilOffsetZ, 0.7f);
}

TEST_F(ManSwitchTest, AMissingMovePlaysTheDefaultAndAFinishedContextIsPerformedFirst) {
  struct Case {
    const char* name;
    bool finish;
    int32_t performed;
    bool contextKept;
  };
  for (const Case& c : {Case{"with the finish flag", true, 1, false}, Case{"without it", false, 0, true}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from "Other", so that finding "Stand" afterwards proves the fallback to the
    // default move.
    man_->SwitchMoveByName(RString("Other"));
    Ref<CountedContext> context(new CountedContext());
    // The -1 names no move and the 0 selects the primary layer. With the finish flag the context
    // is performed and dropped; without it the context travels on with the default move, still
    // unperformed.
    man_->SwitchMove(ActionMapEntry{-1, 0}, context, c.finish);
    EXPECT_EQ(Playing(), Id("Stand"));
    EXPECT_EQ(context->performed, c.performed);
    EXPECT_EQ(Moves().primary.context.Get() == context.Get(), c.contextKept);
  }
}

TEST_F(ManSwitchTest, TheContextOfTheRunningMoveIsPerformedOnceBeforeTheSwitch) {
  Ref<CountedContext> running(new CountedContext());
  man_->SwitchMoveByNameWithContext(RString("Other"), running);
  ASSERT_EQ(Moves().primary.context.Get(), running.Get());
  // This switch ends "Other" and performs its context. The next one finds the context gone, which
  // keeps the count at 1, and Salute leads back to "Other".
  man_->SwitchActionNumber(ManAction::Stop, Ref<ActionContextBase>());
  man_->SwitchAction(RString("Salute"));
  EXPECT_EQ(running->performed, 1);
  EXPECT_EQ(Playing(), Id("Other"));
}

TEST_F(ManSwitchTest, AGestureLayerEntryChangesNothing) {
  // The second number picks the layer. A 1 is reported and ignored, even though the move itself
  // exists.
  man_->SwitchMove(ActionMapEntry{Id("Other"), 1}, Ref<ActionContextBase>(), true);
  EXPECT_EQ(Playing(), Id("Stand"));
  EXPECT_TRUE(Reported("Not implemented"));
}

TEST_F(ManSwitchTest, AMoveIndexTheConfigurationLacksIsNoMove) {
  // An index beyond the configured moves has to be treated like -1 and not used for a lookup.
  man_->SwitchMove(ActionMapEntry{100000, 0}, Ref<ActionContextBase>(), true);
  EXPECT_EQ(Playing(), Id("Stand"));
}

TEST_F(ManSwitchTest, AReceivedMoveIsSwitchedToAtOnce) {
  man_->pendingNetMove = Id("Other");
  EXPECT_TRUE(man_->SwitchToReceivedMove());
  EXPECT_EQ(Playing(), Id("Other"));
  EXPECT_EQ(man_->pendingNetMove, -1);
  // The first call consumed the received move by setting it back to -1, so there is nothing left
  // to switch to.
  EXPECT_FALSE(man_->SwitchToReceivedMove());
}

TEST_F(ManSwitchTest, UserActionsPlayTheirMoves) {
  struct Case {
    const char* name;
    int32_t action;
    bool flagCarrier;
    const char* move;
    bool performedAtOnce;
  };
  // The carrier flag decides the flag actions: 19 with a carrier plays "TakeFlagMove", while the
  // same number without one plays "PutDownMove" in the table of the last test. Only leaving the
  // ladder performs its context without waiting for the move.
  const Case cases[] = {
      {"take flag on the dedicated server", 19, true, "TakeFlagMove", false},
      {"return flag of no carrier", 20, false, "PutDownMove", false},
      {"repair", 6, false, "PutDownMove", false},
      {"put magazine", 108, false, "PutDownMove", false},
      {"gear", 69, false, "GearMove", false},
      {"ladder off", 49, false, "LadderOffMove", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stand();
    Ref<CountedContext> context(new CountedContext());
    EXPECT_TRUE(man_->PlayUserActionMove(c.action, context, true, c.flagCarrier));
    EXPECT_EQ(Queued(), Id(c.move));
    EXPECT_EQ(context->performed, c.performedAtOnce ? 1 : 0);
  }
}

TEST_F(ManSwitchTest, AGearActionOfAUnitThatCannotActPlaysNothing) {
  man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  EXPECT_FALSE(man_->PlayUserActionMove(69, Ref<ActionContextBase>(new CountedContext()), false, false));
  EXPECT_EQ(Queued(), -1);
}

TEST_F(ManSwitchTest, AUserActionMakesItsContextAndTheGearItsActivity) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t lifeState;
    bool played;
    const char* move;
    int32_t activities;
  };
  const Case cases[] = {
      {"take flag of no carrier", 19, 0, true, "PutDownMove", 1},
      {"gear", 69, 0, true, "GearMove", 1},
      {"gear of an unconscious unit", 69, 3, false, nullptr, 0},
      {"an action of its own", 1000, 0, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stand();
    // Activities would pile up over the cases, and the expected counts of 1 and 0 hold only from
    // an empty list.
    man_->ClearActivities();
    man_->Brain()->lifeState = c.lifeState;
    // The null target means there is no flag carrier, which is why 19 ends in "PutDownMove" here.
    const Ref<Action> action(new ActionBasic(c.type, nullptr));
    EXPECT_EQ(man_->PlayUserAction(*action, false), c.played);
    EXPECT_EQ(Queued(), c.move != nullptr ? Id(c.move) : -1);
    EXPECT_EQ(man_->ActivityCount(), c.activities);
  }
  man_->ClearActivities();
}

}  // namespace
}  // namespace man_switch_test
