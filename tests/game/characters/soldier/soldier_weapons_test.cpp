// The soldier's shot rules: firing in water, the cycle of a weapon fired
// empty, the raise a fire attempt keeps, the flash variants and the fire
// blend by ammunition kind, and the item uses a player may ask for.

#include <gtest/gtest.h>

#include <vector>

#include "game/characters/soldier/soldier.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "tests/game/characters/soldier/soldier_pilot_fixture.h"

namespace soldier_weapons_test {
namespace {

using soldier_pilot_test::SoldierPilotTest;

TEST(SoldierShotRules, WaterAllowsAStandingShotUpToTheHipsAndALyingOneBarely) {
  struct Case {
    bool touching;
    float depth;
    bool lying;
    bool fires;
  };
  const Case cases[] = {
      {true, 0.5f, false, true}, {true, 0.5f, true, false}, {true, 0.9f, false, true}, {true, 0.91f, false, false},
      {true, 0.2f, true, true},  {false, 3.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.touching << " " << c.depth << " " << c.lying);
    EXPECT_EQ(Soldier::WaterAllowsFiring(c.touching, c.depth, c.lying), c.fires);
  }
}

TEST(SoldierShotRules, ARevolvingMuzzleFiredEmptyStartsOneCycleAndARunningCycleSwallowsTheNext) {
  Muzzle muzzle;
  muzzle.type = Ref<MuzzleType>(new MuzzleType());
  muzzle.type->ejectType = kEjectRevolving;
  muzzle.type->chamberSize = 6;
  EXPECT_TRUE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.reload, 1.0f);
  EXPECT_EQ(muzzle.chamber.cycle, 1);
  // The cycle runs: the attempt does nothing at all.
  EXPECT_FALSE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.reload, 1.0f);
  EXPECT_EQ(muzzle.chamber.cycle, 1);

  // The cycle wraps at the chamber count.
  muzzle.reload = 0.0f;
  muzzle.chamber.cycle = 5;
  EXPECT_TRUE(Soldier::StepEmptyCycle(muzzle));
  EXPECT_EQ(muzzle.chamber.cycle, 0);

  Muzzle manual;
  manual.type = Ref<MuzzleType>(new MuzzleType());
  manual.type->ejectType = kEjectManualRechamber;
  manual.chamber.revolving = true;
  EXPECT_TRUE(Soldier::StepEmptyCycle(manual));
  EXPECT_EQ(manual.reload, Muzzle::kManualRechamber);
  EXPECT_FALSE(manual.chamber.revolving);
}

TEST(SoldierShotRules, SuccessiveFlashVariantsNeverRepeat) {
  static uint32_t state = 12345u;
  const auto draw = [] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  int32_t previous = -1;
  std::vector<int32_t> seen(3, 0);
  for (int i = 0; i < 300; ++i) {
    const int32_t variant = Soldier::NextFlashVariant(previous, draw);
    ASSERT_GE(variant, 0);
    ASSERT_LE(variant, 2);
    ASSERT_NE(variant, previous);
    ++seen[static_cast<size_t>(variant)];
    previous = variant;
  }
  for (const int32_t count : seen) EXPECT_GT(count, 50);
  // A source that always answers the same still gives another variant.
  EXPECT_NE(Soldier::NextFlashVariant(1, [] { return 0.5f; }), 1);
}

TEST(SoldierShotRules, TheFireBlendStartsForBulletsRocketsAndFastShellsOnly) {
  struct Case {
    AmmoSimulation kind;
    float initSpeed;
    bool fired;
  };
  const Case cases[] = {
      {AmmoSimulation::kBullet, 900.0f, true}, {AmmoSimulation::kSpread, 400.0f, true},
      {AmmoSimulation::kMissile, 0.0f, true},  {AmmoSimulation::kShell, 29.9f, false},
      {AmmoSimulation::kShell, 30.0f, true},   {AmmoSimulation::kSmoke, 10.0f, false},
      {AmmoSimulation::kPipeBomb, 0.0f, false}, {AmmoSimulation::kStroke, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int32_t>(c.kind));
    EXPECT_EQ(Soldier::ShotSetsJustFired(c.kind, c.initSpeed), c.fired);
  }
}

TEST_F(SoldierPilotTest, AFireAttemptKeepsTheWeaponRaisedForFourteenSecondsUnlessRaisedForGood) {
  Ref<Soldier> soldier = MakeSoldier();
  soldier->KeepWeaponRaised();
  EXPECT_EQ(soldier->weaponRaiseTime, 14.0f);
  soldier->weaponRaiseTime = 0.0f;
  soldier->weaponRaised = true;
  soldier->KeepWeaponRaised();
  EXPECT_EQ(soldier->weaponRaiseTime, 0.0f);
  // Without a weapon nothing fires and nothing is raised.
  soldier->weaponRaised = false;
  EXPECT_FALSE(soldier->TryFire(WeaponModePtr()));
  EXPECT_EQ(soldier->weaponRaiseTime, 0.0f);
}

TEST_F(SoldierPilotTest, AnItemUseNeedsAnItemInTheHandsAndAKnownKind) {
  Ref<Soldier> soldier = MakeSoldier();
  for (const int32_t kind : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(soldier->UseItemInHands(kind, 2.0f)) << "empty hands use nothing";
  }
}

TEST_F(SoldierPilotTest, ASuicideKillsTheCharacterOnceAndMarksIt) {
  Ref<Soldier> soldier = MakeSoldier();
  ASSERT_FALSE(soldier->IsDead());
  soldier->CommitSuicide();
  EXPECT_TRUE(soldier->IsDead());
  EXPECT_TRUE(soldier->suicideCommitted);
  // A dead character commits nothing further.
  soldier->suicideCommitted = false;
  soldier->CommitSuicide();
  EXPECT_FALSE(soldier->suicideCommitted);
}

}  // namespace
}  // namespace soldier_weapons_test
