// Muzzle state: its start from the type, the reload countdown with its
// holds and the chamber fill at its end, the default test and the archive.

#include "game/weapons/muzzle.h"

#include <gtest/gtest.h>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "entities/view_pars.h"
#include "game/inventory/magazine.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace muzzle_test {

using muzzle_fixture::MuzzleBankTest;

// Drives muzzle state through its start, its reload steps and a save and load, and checks what
// each leaves behind. Ready builds a muzzle on a freshly loaded type and NewMagazine gives it
// rounds; the tests then set the countdown by hand and call SimulateReload with chosen steps. The
// countdown runs from 1 to 0 over the mode's reload time, and at its end a round moves from the
// magazine to the chamber. The classes differ from the base in just the keys that steer this:
// reload time, drum, vision modes and discrete steps.
constexpr const char* kMuzzleClasses = R"(
  class Rifle : MuzzleBase {};
  class Instant : MuzzleBase { reloadTime = 0; };
  class Revolver : MuzzleBase { ejectType = 8; chamberSize = 6; cartridgeCreateTime[] = {0.5}; reloadTime = 1; };
  class Night : MuzzleBase { visionMode[] = {"NVG", "Ti"}; thermalMode[] = {4}; discretefov[] = {0.1, 0.2};
    discreteInitIndex = 1; };
)";

class MuzzleTest : public MuzzleBankTest {
 protected:
  MuzzleTest() { UseWeapons(kMuzzleClasses); }
  // The muzzle keeps using its type after Init, and the fixture's held_ keeps that type alive.
  // Muzzles sit behind unique_ptr so that earlier references survive when the list grows.
  Muzzle& Ready(const char* weapon) {
    muzzles_.emplace_back(std::make_unique<Muzzle>());
    muzzles_.back()->Init(nullptr, 0, &Load(weapon));
    return *muzzles_.back();
  }
  ::Magazine& NewMagazine(const char* name, int32_t rounds) {
    magazines_.emplace_back(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    magazines_.back()->SetAmmoCount(rounds);
    return *magazines_.back();
  }

  // These members are destroyed before the base destructor clears the types and the bank, so
  // muzzles and magazines go before the types they were made from.
  std::vector<std::unique_ptr<Muzzle>> muzzles_;
  std::vector<Ref<::Magazine>> magazines_;
};

TEST_F(MuzzleTest, VisionAndDiscreteStepsStartAsTheOpticsModeGives) {
  const Muzzle& night = Ready("Night");
  // The first name in the class's list is "NVG", so night vision is the start although "Ti" is
  // listed too; the palette is the first of thermalMode.
  EXPECT_EQ(night.visionPars.visionMode, kVisionNight);
  EXPECT_EQ(night.visionPars.flirIndex, 4);
  EXPECT_EQ(night.discreteIndex, 1);
  // Without vision modes both start at 0, which is not the default state.
  const Muzzle& rifle = Ready("Rifle");
  EXPECT_EQ(rifle.visionPars.visionMode, 0);
  EXPECT_EQ(rifle.visionPars.flirIndex, 0);
  EXPECT_FALSE(rifle.visionPars.IsDefault());
  // A drum has all its positions from the start.
  EXPECT_EQ(Ready("Revolver").chamber.Count(), 6);
  EXPECT_EQ(rifle.chamber.Count(), 0);
}

TEST_F(MuzzleTest, TheCountdownEndsByFillingTheChamber) {
  struct Case {
    const char* weapon;
    float reload;
    float phase;
    float dt;
    float reloadAfter;
    int32_t chamberAfter;
  };
  // The columns are weapon, reload, action phase and step, then the expected reload and chamber
  // count. For the Rifle a step of 0.05 s takes 0.05 / 0.1 = 0.5 off the countdown; a step of 0.2
  // s would take 2 off, so the result stops at 0.
  const Case cases[] = {
      // Reload time 0: done in one step.
      {"Instant", 1.0f, 0.0f, 0.01f, 0.0f, 1},
      // 0.1 s reload: half-way after 0.05 s, done after more.
      {"Rifle", 1.0f, 0.0f, 0.05f, 0.5f, 0},
      {"Rifle", 0.5f, 0.0f, 0.2f, 0.0f, 1},
      // A reload action holds the countdown, whatever the step.
      {"Instant", 1.0f, 0.3f, 10.0f, 1.0f, 0},
      // Waiting for a manual re-chamber.
      {"Instant", Muzzle::kManualRechamber, 0.0f, 10.0f, Muzzle::kManualRechamber, 0},
      // Idle.
      {"Instant", 0.0f, 0.0f, 10.0f, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weapon << " " << c.reload << " " << c.phase);
    // A new muzzle and magazine for each case keep a round chambered in one case out of the next.
    Muzzle& muzzle = Ready(c.weapon);
    ::Magazine& magazine = NewMagazine("Mag30", 5);
    muzzle.reload = c.reload;
    muzzle.reloadActionPhase = c.phase;
    const bool changed = muzzle.SimulateReload(&magazine, muzzle.type->Mode(0), c.dt, Time(0));
    EXPECT_NEAR(muzzle.reload, c.reloadAfter, 1e-5f);
    EXPECT_EQ(muzzle.chamber.Count(), c.chamberAfter);
    EXPECT_EQ(magazine.GetAmmoCount(), 5 - c.chamberAfter);
    // The result reports a round moved, not a countdown advanced: the half-way Rifle case goes
    // from 1 to 0.5 and still returns false.
    EXPECT_EQ(changed, c.chamberAfter > 0);
  }
}

TEST_F(MuzzleTest, ASpentCaseIsDroppedBeforeTheRefill) {
  Muzzle& muzzle = Ready("Instant");
  ::Magazine& magazine = NewMagazine("Mag30", 3);
  // A value of -1 marks a spent case. It still takes up the one place of the chamber, so the next
  // round is refused.
  ASSERT_TRUE(muzzle.AddToChamber(Round("Round", -1.0f)));
  EXPECT_FALSE(muzzle.AddToChamber(Round("Round", 0.0f)));
  // The spent case is counted with the magazine's rounds: 3 + 1 = 4.
  EXPECT_EQ(muzzle.GetAmmoCount(&magazine), 4);
  muzzle.reload = 1.0f;
  muzzle.SimulateReload(&magazine, muzzle.type->Mode(0), 0.1f, Time(0));
  ASSERT_EQ(muzzle.chamber.Count(), 1);
  // The value 0 shows that the entry is the new round and not the old case of -1.
  EXPECT_EQ(muzzle.chamber.items[0].value, 0.0f);
  EXPECT_EQ(magazine.GetAmmoCount(), 2);
}

TEST_F(MuzzleTest, AMagazinesOwnTimerRunsFirst) {
  Muzzle& muzzle = Ready("Instant");
  ::Magazine& magazine = NewMagazine("Mag30", 3);
  magazine.reloadMagazine = 0.5f;
  muzzle.reload = 1.0f;
  muzzle.SimulateReload(&magazine, muzzle.type->Mode(0), 0.2f, Time(0));
  // The magazine's timer is in seconds, so 0.5 - 0.2 leaves 0.3, and the muzzle's countdown does
  // not move meanwhile.
  EXPECT_NEAR(magazine.reloadMagazine, 0.3f, 1e-5f);
  EXPECT_EQ(muzzle.reload, 1.0f);
  muzzle.SimulateReload(&magazine, muzzle.type->Mode(0), 1.0f, Time(0));
  EXPECT_EQ(magazine.reloadMagazine, 0.0f);
  // The step of 1 s is longer than the 0.3 s left, but the rest is not passed on to the muzzle;
  // its countdown starts with the next call.
  EXPECT_EQ(muzzle.reload, 1.0f);
  muzzle.SimulateReload(&magazine, muzzle.type->Mode(0), 0.1f, Time(0));
  EXPECT_EQ(muzzle.reload, 0.0f);
  EXPECT_EQ(muzzle.chamber.Count(), 1);
}

TEST_F(MuzzleTest, ATurningDrumWaitsWhereTheCaseLeaves) {
  Muzzle& drum = Ready("Revolver");
  ::Magazine& magazine = NewMagazine("Mag30", 6);
  const WeaponModeType* const mode = drum.type->Mode(0);
  drum.chamber.revolving = true;
  drum.reload = 1.0f;
  drum.SimulateReload(&magazine, mode, 0.8f, Time(0));
  // With a reload time of 1 s the step would lead to 0.2, past the cartridgeCreateTime of 0.5, so
  // the countdown stops at 0.5 first.
  EXPECT_FLOAT_EQ(drum.reload, 0.5f);
  // At the point exactly: the reload ends there.
  drum.SimulateReload(&magazine, mode, 0.01f, Time(0));
  EXPECT_EQ(drum.reload, 0.0f);

  // While the drum spins nothing moves.
  drum.reload = 1.0f;
  drum.drumSpinUntil = Time(3000);
  drum.SimulateReload(&magazine, mode, 0.8f, Time(1000));
  EXPECT_EQ(drum.reload, 1.0f);
  // The end time itself no longer holds the drum: at 3000 the step counts, and 1 - 0.2 gives 0.8.
  drum.SimulateReload(&magazine, mode, 0.2f, Time(3000));
  EXPECT_FLOAT_EQ(drum.reload, 0.8f);
}

TEST_F(MuzzleTest, TheArchiveKeepsTheStateAndLeavesOutTheDefault) {
  Muzzle& saved = Ready("Night");
  ParamArchive unused;
  // A muzzle fresh from Init is not in the default state, so it would be written even if nothing
  // had happened to it.
  EXPECT_FALSE(saved.IsDefaultValue(unused));
  saved.currentMode = 1;
  saved.burstLeft = 2;
  saved.reload = 0.25f;
  saved.reloadDuration = 1.5f;
  saved.opticsMode = 0;
  saved.discreteDistanceIndex = 3;
  saved.visionPars.visionMode = kVisionThermal;
  saved.visionPars.flirIndex = 4;

  ParamArchiveSave save(1);
  ParamArchive child;
  ASSERT_TRUE(save.OpenSubclass("muzzle", child));
  ASSERT_EQ(saved.Serialize(child), LSOK);
  save.CloseSubclass(child);
  ParamClass& root = entities_test::SavedRoot(save);
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ParamArchive read;
  ASSERT_TRUE(load.OpenSubclass("muzzle", read));
  // Loading into a muzzle of another class shows that the values come from the archive: a Rifle
  // starts with vision mode 0 and palette 0, not thermal and 4.
  Muzzle& loaded = Ready("Rifle");
  // Loading takes two passes over the same archive, in this order, and the values are checked
  // after both.
  for (const int32_t pass : {1, 2}) {
    read.SetPass(pass);
    ASSERT_EQ(loaded.Serialize(read), LSOK);
  }
  EXPECT_EQ(loaded.currentMode, 1);
  EXPECT_EQ(loaded.burstLeft, 2);
  EXPECT_FLOAT_EQ(loaded.reload, 0.25f);
  EXPECT_FLOAT_EQ(loaded.reloadDuration, 1.5f);
  // The test never sets this index; the 1 was given by the Night class at Init and went through
  // the archive.
  EXPECT_EQ(loaded.discreteIndex, 1);
  EXPECT_EQ(loaded.discreteDistanceIndex, 3);
  EXPECT_EQ(loaded.visionPars.visionMode, kVisionThermal);
  EXPECT_EQ(loaded.visionPars.flirIndex, 4);
  EXPECT_EQ(loaded.magazineWanted, nullptr);

  // Mode 0 differs from the default -1 and is kept.
  Muzzle& reset = Ready("Rifle");
  // Init does not give the default state, so it has to be loaded before the comparison.
  reset.LoadDefaultValues(read);
  EXPECT_TRUE(reset.IsDefaultValue(read));
  reset.currentMode = 0;
  EXPECT_FALSE(reset.IsDefaultValue(read));
}

TEST(MuzzleMessageTypeTest, UpdateClassesNameTheirMessages) {
  EXPECT_EQ(MuzzleMessageType(0), kMessageUpdateMuzzle);
  EXPECT_EQ(MuzzleMessageType(2), kMessageUpdatePositionMuzzle);
  // Class 1 has no message of its own and falls back to the general update; just class 2 selects
  // the position message.
  EXPECT_EQ(MuzzleMessageType(1), kMessageUpdateMuzzle);
}

}  // namespace muzzle_test
