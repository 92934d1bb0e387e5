// Muzzle types: the keys they read with their forced and derived values,
// the magazines and piles they take, their optics and vision modes, and
// their fire modes with the shot sound variants.

#include "game/weapons/muzzle_type.h"

#include <gtest/gtest.h>

#include "entities/entity_ai.h"
#include "entities/view_pars.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace muzzle_type_test {

using muzzle_fixture::MuzzleBankTest;

// Loads weapon classes that each change a few keys of the muzzle base and checks the type read
// from them: plain and derived values, accepted magazines and piles, optics and vision modes, and
// fire modes with their sounds. A test calls Load with a class name and then reads the fields or
// asks the type's lookup methods. Log messages gather over a test, so checks that a message is
// absent come before the load that causes it. Magazine and ammo types are compared by pointer,
// since the bank gives the same object for the same name.
constexpr const char* kWeapons = R"(
  class Rifle : MuzzleBase {};
  class OneTime : MuzzleBase { cartridgeCreateTime[] = {0.3}; };
  class Unpreferred : MuzzleBase { primary = 0; showSwitchAction = 0; };
  class UpperModes : MuzzleBase { modes[] = {"THIS", "ThreeRound"};
    class ThreeRound : MuzzleBase { burst = 3; autoFire = 1; }; };
  class FlatNear : MuzzleBase { minRange = 50; midRange = 50; minRangeProbab = 0.2; midRangeProbab = 0.7; };
  class FlatFar : MuzzleBase { midRange = 300; maxRange = 300; maxRangeProbab = 0.2; midRangeProbab = 0.7; };
  class Armoured : MuzzleBase { barrelArmor = 2; };
  class Unarmoured : MuzzleBase { barrelArmor = 0; };
  class OwnSlot : MuzzleBase { magazineSlot = "MagazineTop"; };
  class Chamberless : MuzzleBase { chamberSize = 0; };
  class Magazines : MuzzleBase { magazines[] = {"Nothing", "Pile", "Mag7", "Crate", "Mag30"};
    camberableFrom[] = {"Nothing", "OtherPile"}; };
  class PilesOnly : MuzzleBase { magazines[] = {}; camberableFrom[] = {"Nothing", "OtherPile"}; };
  class Nothing : MuzzleBase { magazines[] = {}; camberableFrom[] = {}; };
  class Thermal : MuzzleBase { visionMode[] = {"Normal", "ti", "Unknown"}; thermalMode[] = {3, 5}; };
  class ThermalBare : MuzzleBase { visionMode[] = {"Ti"}; };
  class Sights : MuzzleBase {
    class OpticsModes {
      class Iron { opticsZoomMin = 0.4; opticsZoomMax = 0.4; opticsZoomInit = 0.4; distanceZoomMin = 50;
        distanceZoomMax = 50; opticsDisablePeripherialVision = 0; opticsFlare = 0; opticsID = 1;
        opticsPPEffects[] = {}; useModelOptics = 0; };
      class Scope { opticsZoomMin = 0.05; opticsZoomMax = 0.1; opticsZoomInit = 0.1; distanceZoomMin = 100;
        distanceZoomMax = 800; opticsDisablePeripherialVision = 1; opticsFlare = 1; opticsID = 2;
        opticsDisplayName = "x8"; discretefov[] = {0.1, 0.05}; discreteInitIndex = 1;
        opticsPPEffects[] = {"Blur"}; visionMode[] = {"NVG", "Ti"}; thermalMode[] = {1}; useModelOptics = 1; };
    };
  };
  class Sounds : MuzzleBase {
    soundSetShot[] = {"rifle_shot", "rifle_tail"}; soundSetShotExt[] = {{"silenced_shot"}, {"other_shot", "x"}};
    recoil = "RifleRecoil"; recoilProne = "ProneRECOIL"; };
  class OldSounds : MuzzleBase { soundBeginExt[] = {{"begin2", 1}}; begin2[] = {"silenced", 1, 1, 100}; };
)";

class MuzzleTypeTest : public MuzzleBankTest {
 protected:
  MuzzleTypeTest() {
    // The added text closes CfgWeapons and opens CfgOpticsEffect, which is left open for the
    // closing brace that UseWeapons appends. The Scope class needs Blur from there to resolve its
    // effect.
    UseWeapons(std::string(kWeapons) +
               "};\nclass CfgOpticsEffect { class Blur { type = \"blur\"; priority = 2; params[] = {0.5}; }; ");
  }
};

TEST_F(MuzzleTypeTest, TheKeysReadWithTheirForcedAndDerivedValues) {
  const MuzzleType& rifle = Load("Rifle");
  EXPECT_EQ(rifle.chamberSize, 1);
  EXPECT_FLOAT_EQ(rifle.cartridgeCreateTime[0], 0.2f);
  EXPECT_FLOAT_EQ(rifle.cartridgeCreateTime[1], 0.6f);
  EXPECT_STREQ(rifle.drySound.name.CStr(), "dry.wss");
  EXPECT_STREQ(rifle.reloadAction.CStr(), "ReloadRifle");
  ASSERT_EQ(rifle.reloadSkips.Size(), 1);
  EXPECT_FALSE(rifle.showSwitchAction);
  // The wear factor is 1 / barrelArmor: the base's 4 gives 0.25, and Armoured's 2 gives 0.5.
  EXPECT_FLOAT_EQ(rifle.barrelWearFactor, 0.25f);
  EXPECT_EQ(rifle.reloadSoundLength, 0.0f);
  // The base has no magazineSlot key, so this is the built-in default; OwnSlot below replaces it.
  EXPECT_STREQ(rifle.magazineSlot.CStr(), "magazineRifle");
  EXPECT_EQ(rifle.cartridgeOutPosIndex, -1);
  EXPECT_EQ(rifle.muzzleDir, Vector3(0.0f, 0.0f, 1.0f));
  ASSERT_EQ(rifle.ModeCount(), 1);
  // "this" in modes reads the weapon class itself as the mode, which therefore carries the
  // weapon's name.
  EXPECT_STREQ(rifle.Mode(0)->name.CStr(), "Rifle");
  EXPECT_EQ(rifle.Mode(1), nullptr);

  // A single create time leaves the second one at -1, which stands for none.
  EXPECT_FLOAT_EQ(Load("OneTime").cartridgeCreateTime[1], -1.0f);
  // The key says 0, but a primary of 0 forces the switch action on; the base's primary of 10
  // leaves the key's value alone.
  EXPECT_TRUE(Load("Unpreferred").showSwitchAction);
  EXPECT_STREQ(Load("OwnSlot").magazineSlot.CStr(), "MagazineTop");
  EXPECT_FLOAT_EQ(Load("Armoured").barrelWearFactor, 0.5f);
  // This must come before Unarmoured is loaded, whose message contains the same key name.
  EXPECT_FALSE(Logged("barrelArmor"));
  EXPECT_FALSE(Logged("No entry"));

  // No armour would wear the barrel out infinitely at once.
  EXPECT_FLOAT_EQ(Load("Unarmoured").barrelWearFactor, 1.0f);
  EXPECT_TRUE(Logged("Unarmoured"));
  EXPECT_TRUE(Logged("\"barrelArmor\" must be above 0"));
}

TEST_F(MuzzleTypeTest, ModesNameThisClassInAnyCaseOrAMemberClass) {
  const MuzzleType& muzzle = Load("UpperModes");
  ASSERT_EQ(muzzle.ModeCount(), 2);
  // "THIS" matches despite its case, so mode 0 is the weapon class with the base's burst of 1, and
  // ThreeRound is looked up as a class inside it.
  EXPECT_STREQ(muzzle.Mode(0)->name.CStr(), "UpperModes");
  EXPECT_EQ(muzzle.Mode(0)->burst, 1);
  EXPECT_FALSE(muzzle.Mode(0)->autoFire);
  EXPECT_STREQ(muzzle.Mode(1)->name.CStr(), "ThreeRound");
  EXPECT_EQ(muzzle.Mode(1)->burst, 3);
  EXPECT_TRUE(muzzle.Mode(1)->autoFire);
}

// Each slope is a probability difference over a range difference. Where the two ranges are equal
// the division would be by zero, so the difference is multiplied by kSteepSlope instead, negative
// on the far side.
TEST_F(MuzzleTypeTest, HitProbabilitySlopesAreSteepWhereRangesMeet) {
  struct Case {
    const char* weapon;
    float nearSlope;
    float farSlope;
  };
  // The base: near (0.5 - 0.1) / 100, far (0.5 - 0.1) / (100 - 300).
  const Case cases[] = {{"Rifle", 0.004f, -0.002f},
                        {"FlatNear", 0.5f * WeaponModeType::kSteepSlope, 0.6f / (50.0f - 300.0f)},
                        {"FlatFar", (0.7f - 0.1f) / 300.0f, 0.5f * -WeaponModeType::kSteepSlope}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    const WeaponModeType& mode = *Load(c.weapon).Mode(0);
    // The tolerance is relative, because the steep slopes and the ordinary ones of a few
    // thousandths are far apart in size.
    EXPECT_NEAR(mode.probabSlopeNear, c.nearSlope, std::abs(c.nearSlope) * 1e-5f);
    EXPECT_NEAR(mode.probabSlopeFar, c.farSlope, std::abs(c.farSlope) * 1e-5f);
  }
}

TEST_F(MuzzleTypeTest, MagazinesAreAcceptedInOrderAndPilesOnlyForChambering) {
  const MuzzleType& muzzle = Load("Magazines");
  // The list keeps the length of the configuration's array. Accepted magazines move to the front
  // in their order, and the three refused names leave empty places at the end.
  ASSERT_EQ(muzzle.magazines.size(), 5u);
  EXPECT_EQ(muzzle.magazines[0].Get(), Magazine("Mag7"));
  EXPECT_EQ(muzzle.magazines[1].Get(), Magazine("Mag30"));
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(muzzle.magazines[i].Get(), nullptr);
  EXPECT_TRUE(Logged("unable to create magazine Nothing"));
  EXPECT_TRUE(Logged("unable to create magazine Crate"));
  EXPECT_TRUE(Logged("magazine Pile with \"simpleHeap\" can be only used in \"camberableFrom\" not in \"magazines\""));
  EXPECT_TRUE(muzzle.IsMagazineAccepted(Magazine("Mag30")));
  EXPECT_FALSE(muzzle.IsMagazineAccepted(Magazine("Pile")));
  EXPECT_FALSE(muzzle.IsMagazineAccepted(Magazine("Mag0")));
  // The list holds three empty places, so a plain search would find null in it; null has to be
  // refused on its own.
  EXPECT_FALSE(muzzle.IsMagazineAccepted(nullptr));
  ASSERT_EQ(muzzle.camberableFrom.size(), 2u);
  // Unlike the magazines, the piles are not moved up: a name that gives no type leaves an empty
  // place at its own index, which readers of this list must allow for.
  EXPECT_EQ(muzzle.camberableFrom[0].Get(), nullptr);
  EXPECT_EQ(muzzle.camberableFrom[1].Get(), Magazine("OtherPile"));

  EXPECT_EQ(muzzle.GetDefaultAmmo(), Ammo("Round"));
  // With no magazines the ammo comes from the piles, and the empty first place is passed over to
  // reach OtherPile. With neither list there is no default ammo, as the next check shows.
  EXPECT_EQ(Load("PilesOnly").GetDefaultAmmo(), Ammo("Other"));
  EXPECT_EQ(Load("Nothing").GetDefaultAmmo(), nullptr);
}

TEST_F(MuzzleTypeTest, SingleRoundsChamberOnlyFromListedPilesIntoAChamber) {
  const Ref<EntityAI> pile(dynamic_cast<EntityAI*>(Magazine("Pile")->CreateEntity(false)));
  const Ref<EntityAI> otherPile(dynamic_cast<EntityAI*>(Magazine("OtherPile")->CreateEntity(false)));
  const Ref<EntityAI> magazine(dynamic_cast<EntityAI*>(Magazine("Mag30")->CreateEntity(false)));
  ASSERT_TRUE(pile && otherPile && magazine);
  EXPECT_TRUE(Load("Rifle").CanChamberFrom(*pile));
  EXPECT_FALSE(Load("Rifle").CanChamberFrom(*otherPile));
  // Mag30 is an accepted magazine of the Rifle, yet single rounds are not taken from it; the
  // source has to be a listed pile.
  EXPECT_FALSE(Load("Rifle").CanChamberFrom(*magazine));
  // The pile is on the list inherited from the base, so the refusal comes from the chamber size of
  // 0 alone.
  EXPECT_FALSE(Load("Chamberless").CanChamberFrom(*pile));
}

TEST_F(MuzzleTypeTest, AMuzzleWithoutOpticsClassesHasItsOwnOneMode) {
  const MuzzleType& rifle = Load("Rifle");
  ASSERT_EQ(rifle.opticsModes.size(), 1u);
  EXPECT_FLOAT_EQ(rifle.opticsModes[0].opticsZoomInit, 0.5f);
  EXPECT_EQ(rifle.opticsModes[0].opticsID, 1);
  EXPECT_TRUE(rifle.opticsModes[0].discretefov.empty());
  EXPECT_FALSE(rifle.hasThermalMode);
  // Neither 7 is a possible result here, so the checks show that both outputs are written even
  // when no vision mode is configured.
  int32_t vision = 7;
  int32_t flir = 7;
  rifle.GetInitialVisionPars(0, vision, flir);
  EXPECT_EQ(vision, 0);
  EXPECT_EQ(flir, -1);

  const MuzzleType& sights = Load("Sights");
  ASSERT_EQ(sights.opticsModes.size(), 2u);
  EXPECT_FLOAT_EQ(sights.opticsModes[0].opticsZoomInit, 0.4f);
  const OpticsModeRecord& scope = sights.opticsModes[1];
  EXPECT_STREQ(scope.opticsDisplayName.CStr(), "x8");
  ASSERT_EQ(scope.discretefov.size(), 2u);
  EXPECT_EQ(scope.discreteInitIndex, 1);
  ASSERT_EQ(scope.opticsPPEffects.size(), 1u);
  EXPECT_STREQ(scope.opticsPPEffects[0].type.CStr(), "blur");
  // One optics mode with "Ti" is enough for the whole muzzle; Iron has no vision modes at all.
  EXPECT_TRUE(sights.hasThermalMode);
  sights.GetInitialVisionPars(1, vision, flir);
  // The start is the first listed mode, night, and the first palette is handed out with it
  // although night vision is not thermal.
  EXPECT_EQ(vision, kVisionNight);
  EXPECT_EQ(flir, 1);
  // Out of range: the plain view.
  sights.GetInitialVisionPars(2, vision, flir);
  EXPECT_EQ(vision, 0);
  EXPECT_EQ(flir, -1);
}

TEST_F(MuzzleTypeTest, VisionModesCycleThroughThermalPalettes) {
  const MuzzleType& thermal = Load("Thermal");
  ASSERT_EQ(thermal.opticsModes.size(), 1u);
  const OpticsModeRecord& mode = thermal.opticsModes[0];
  ASSERT_EQ(mode.visionMode.Size(), 3);
  EXPECT_EQ(mode.visionMode[1], kVisionThermal);
  // An unknown name is read as normal vision and keeps its place, so the list stays at three
  // entries. The lower-case "ti" above is recognised.
  EXPECT_EQ(mode.visionMode[2], kVisionNormal);
  EXPECT_TRUE(thermal.hasThermalMode);
  // The muzzle steps through the lists of the optics mode it is asked of.
  int32_t vision = 0;
  int32_t flir = -1;
  int32_t plainVision = 0;
  int32_t plainFlir = -1;
  bool reachedPalette = false;
  for (int step = 0; step < 6; ++step) {
    // The muzzle's method is stepped beside the free function on the same lists with separate
    // state, so a difference shows at the step where it arises.
    thermal.CycleVisionMode(0, vision, flir);
    ::CycleVisionMode(mode.visionMode, mode.thermalMode, plainVision, plainFlir);
    EXPECT_EQ(vision, plainVision);
    EXPECT_EQ(flir, plainFlir);
    reachedPalette = reachedPalette || flir == 5;
  }
  // Without this the loop would also pass if both sides stood still; palette 5 is the second one,
  // so the cycle has moved beyond the first.
  EXPECT_TRUE(reachedPalette);
  // The Rifle has one optics mode, so index 3 is out of range and the values are left as they
  // were. GetInitialVisionPars differs here: it resets them to the plain view.
  Load("Rifle").CycleVisionMode(3, vision, flir);
  EXPECT_EQ(vision, plainVision);
  EXPECT_EQ(flir, plainFlir);
  EXPECT_FALSE(Logged("Thermal vision mode defined"));

  const MuzzleType& bare = Load("ThermalBare");
  EXPECT_EQ(bare.opticsModes[0].thermalMode.Size(), 0);
  // Thermal vision without palettes is accepted with a warning, and the palette list stays empty.
  EXPECT_TRUE(Logged("Warning: Thermal vision mode defined, but modes not. WeaponType: ThermalBare"));
}

TEST_F(MuzzleTypeTest, ShotSoundsGiveOneVariantPerSuppressorIndex) {
  const WeaponModeType& sets = *Load("Sounds").Mode(0);
  // Variant 0 is the class's own soundSetShot, and the two lists of soundSetShotExt follow as 1
  // and 2.
  ASSERT_EQ(sets.soundSetShot.size(), 3u);
  // The base does give soundBegin, but sound sets take its place, so the old list is not filled.
  EXPECT_TRUE(sets.soundBegin.empty());
  EXPECT_EQ(sets.soundSetShot[0].Size(), 2);
  EXPECT_STREQ((*sets.GetSoundSetShotVariant(1))[0].CStr(), "silenced_shot");
  // An index past the end gives the last variant and a negative one the first; null comes back
  // just when there are no variants, as for soundBegin below.
  EXPECT_EQ(sets.GetSoundSetShotVariant(9), &sets.soundSetShot[2]);
  EXPECT_EQ(sets.GetSoundSetShotVariant(-1), &sets.soundSetShot[0]);
  EXPECT_EQ(sets.GetSoundBeginVariant(0), nullptr);
  // Recoil names are stored in lower case, whatever case the class uses.
  EXPECT_STREQ(sets.recoil.CStr(), "riflerecoil");
  EXPECT_STREQ(sets.recoilProne.CStr(), "pronerecoil");

  const WeaponModeType& old = *Load("OldSounds").Mode(0);
  ASSERT_EQ(old.soundBegin.size(), 2u);
  EXPECT_STREQ(old.GetSoundBeginVariant(0)->sounds[0].first.name.CStr(), "shot.wss");
  // Two variants exist, the base's begin1 and the added begin2, so index 5 is held to the last
  // one.
  EXPECT_STREQ(old.GetSoundBeginVariant(5)->sounds[0].first.name.CStr(), "silenced.wss");
  // An empty prone recoil is the standing one.
  EXPECT_STREQ(old.recoilProne.CStr(), "riflerecoil");
}

}  // namespace muzzle_type_test
