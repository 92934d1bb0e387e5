// A revolver's cylinder spins at most once in 3 s, by a drawn number of
// places; a muzzle that does not revolve never spins.

#include <gtest/gtest.h>

#include "game/characters/man/man.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "entities/person_hands.h"
#include "tests/game/characters/actions/man_actions_fixture.h"

namespace man_weapon_handling_test {
namespace {

// SpinCylinderOf takes the moment and a draw from 0 up to 1, and the draw times the chamber size,
// cut to a whole number, is the count of places turned: 0.5 of 6 gives 3.
TEST(ManCylinderSpin, ARevolverSpinsAtMostOnceInThreeSeconds) {
  Muzzle drum;
  drum.type = Ref<MuzzleType>(new MuzzleType());
  drum.type->ejectType = kEjectRevolving;
  drum.type->chamberSize = 6;
  drum.chamber.revolving = true;
  EXPECT_TRUE(Man::SpinCylinderOf(drum, Time(10000), 0.5f));
  EXPECT_EQ(drum.chamber.cycle, 3) << "half of six places";
  // One millisecond short of 3 s after the first spin. The refused call must leave the cylinder
  // where it was, however large the draw.
  EXPECT_FALSE(Man::SpinCylinderOf(drum, Time(12999), 0.9f)) << "a second spin within 3 s";
  EXPECT_EQ(drum.chamber.cycle, 3);
  // Exactly 3 s after the first spin the next one is allowed. 0.99 of 6 is 5.94, cut to 5 places,
  // and 3 + 5 wraps round the six to place 2.
  EXPECT_TRUE(Man::SpinCylinderOf(drum, Time(13000), 0.99f));
  EXPECT_EQ(drum.chamber.cycle, (3 + 5) % 6);

  // The rifle gets the same moment and draw as the drum's first successful spin, so the refusal
  // can only come from the muzzle itself.
  Muzzle rifle;
  rifle.type = Ref<MuzzleType>(new MuzzleType());
  rifle.type->chamberSize = 1;
  EXPECT_FALSE(Man::SpinCylinderOf(rifle, Time(10000), 0.5f));
  EXPECT_EQ(rifle.drumSpinUntil, Time(-1)) << "nothing changed";
}

}  // namespace
}  // namespace man_weapon_handling_test

namespace man_close_range_test {
namespace {

class ManCloseRangeTest : public man_actions_test::ManActionsTest {};

TEST_F(ManCloseRangeTest, AnAttackCountsAndTakesItsDefinitionAndTheEndReleasesIt) {
  // An effect is planted before each attack state so that its release can be seen.
  man_->closeRangeEffect = Ref<RefCount>(new RefCount());
  man_->meleeLastStart = Vector3(1, 2, 3);
  man_->SetCloseRangeState(2);
  EXPECT_TRUE(man_->closeRangeActive);
  EXPECT_EQ(man_->closeRangeAttacks, 1);
  EXPECT_EQ(man_->meleeDefinition.Get(), man_->Type().melee.Get()) << "bare hands: the character's own";
  EXPECT_FALSE(man_->closeRangeEffect) << "the last attack's effect stopped";
  EXPECT_EQ(man_->meleeLastStart, Vector3()) << "a new attack starts clean";
  man_->closeRangeEffect = Ref<RefCount>(new RefCount());
  // Going from state 2 to state 3 stays active and drops the effect again, but is not a new
  // attack: the count is still 1 at the end.
  man_->SetCloseRangeState(3);
  EXPECT_TRUE(man_->closeRangeActive);
  EXPECT_FALSE(man_->closeRangeEffect);
  man_->SetCloseRangeState(0);
  EXPECT_FALSE(man_->closeRangeActive);
  EXPECT_FALSE(man_->meleeDefinition);
  EXPECT_EQ(man_->closeRangeAttacks, 1);
}

TEST_F(ManCloseRangeTest, ALadderIsTakenFromTheTopDownwardAndFromTheBottomUpward) {
  struct Case {
    bool fromTop;
    float position;
    int32_t direction;
  };
  // Both cases run on the same character without a detach between them, so the second attach must
  // overwrite position and direction from the first.
  for (const Case c : {Case{true, 1.0f, -1}, Case{false, 0.0f, 1}}) {
    man_->AttachToLadder(nullptr, 2, c.fromTop);
    EXPECT_TRUE(man_->onLadder);
    EXPECT_EQ(man_->ladderIndex, 2);
    EXPECT_EQ(man_->ladderPosition, c.position);
    EXPECT_EQ(man_->ladderDirection, c.direction);
  }
}

TEST_F(ManCloseRangeTest, ADoorBeingClosedKeepsTheVehicleFromTheDriversInput) {
  EXPECT_TRUE(man_->CanControlVehicle());
  man_->ManState().gettingOut = true;
  EXPECT_FALSE(man_->CanControlVehicle());
}

TEST_F(ManCloseRangeTest, WithoutAWeaponADrawnStringIsLetGo) {
  // A half drawn string is set by hand on a character without a weapon. One update brings it to
  // exactly zero, not a step of 0.1 s towards it.
  man_->bowDrawLength = 0.5f;
  man_->bowDrawing = true;
  man_->UpdateBowDraw(0.1f);
  EXPECT_EQ(man_->bowDrawLength, 0.0f);
}

}  // namespace
}  // namespace man_close_range_test

namespace man_hands_rules_test {
namespace {

// Installs itself as the hands' inventory for its lifetime and leaves none installed afterwards.
// It says yes to both questions, so a refusal in the test comes from the character's own state.
class TakingInventory final : public PersonHandsInventory {
 public:
  TakingInventory() { InstallPersonHandsInventory(this); }
  ~TakingInventory() override { InstallPersonHandsInventory(nullptr); }
  bool IsInventoryItem(const EntityAI&) const override { return true; }
  bool MayMove(const EntityAI&) const override { return true; }
};

class ManHandsRulesTest : public man_actions_test::ManActionsTest {};

TEST_F(ManHandsRulesTest, NothingGoesIntoTheHandsWhileSwimmingOrDuringABusyGesture) {
  TakingInventory inventory;
  const Ref<EntityAI> can(new EntityAI(nullptr, new EntityAIType(ParamEntryPtr()), CreationRecord{}));
  EXPECT_TRUE(man_->CanAddEntityInHands(can.Get()));
  man_->swimming = true;
  EXPECT_FALSE(man_->CanAddEntityInHands(can.Get()));
  man_->swimming = false;
  // The salute is put straight into the moves layer together with its action context, since the
  // hands' rule looks at that context.
  man_->movesLayer.Reset(Moves(), *man_->Type().moveType, MoveRequest(Id("SaluteMove"), man_->NewPlayActionContext(ManAction::Salute)));
  EXPECT_FALSE(man_->CanAddEntityInHands(can.Get())) << "saluting";
  // Only the context's flag changes here. The salute is still the primary move, so the flag alone
  // frees the hands.
  Moves().primary.context->performed = true;
  EXPECT_TRUE(man_->CanAddEntityInHands(can.Get())) << "the salute is done";
}

}  // namespace
}  // namespace man_hands_rules_test
