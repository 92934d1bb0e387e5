// Ammunition types of "CfgAmmo" as the type bank makes them: the values
// they derive from their keys, the simulation kinds, the impact effects,
// what a hit reads of them, and the reports of bad or missing keys.

#include "game/weapons/ammunition/ammo_type.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "config/global_config.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_values_source.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "sound/definitions/sound_params.h"
#include "tests/entities/entity_fixtures.h"

namespace ammo_type_test {

// Every key the type reads, so that a class names only what it tests.
constexpr const char* kAmmoBase = R"(
  class Default { model = ""; simulation = ""; cost = 0; hit = 0; indirectHit = 0; indirectHitRange = 0;
    maxControlRange = 0; maneuvrability = 0; trackOversteer = 1; trackLead = 1; thrust = 0; thrustTime = 0;
    initTime = 0; explosionTime = 0; fuseDistance = 0; maxSpeed = 0; sideAirFriction = 1; simulationStep = 0.05;
    initSpeed = 0; maxLeadSpeed = 0; blindingHitRange = 0; typicalSpeed = 0; visibleFire = 0; audibleFire = 0;
    visibleFireTime = 0; irLock = 0; laserLock = 0; nvLock = 0; airLock = 0; manualControl = 0; explosive = 0;
    caliber = 0; deflecting = 0; explosionEffects = ""; craterEffects = ""; class HitEffects {};
    effectsMissile = ""; effectsSmoke = ""; decalClass = ""; timeToLive = 10; soundFly[] = {"", 1, 1};
    soundEngine[] = {"", 1, 1}; supersonicCrackNear[] = {"", 1, 1}; supersonicCrackFar[] = {"", 1, 1};
    whistleDist = 0; whistleOnFire = 0; damageBarrel = 0; damageBarrelDestroyed = 0; jamChance = 0;
    jamChanceDestroyed = 0; cartridge = ""; proxyShape = ""; decalModel = ""; };
)";

// Each test gives UseAmmo its own classes and then asks for them by name through Ammo. Two hooks
// outside the fixture are replaced for its lifetime, the maker of ammunition types and the source
// of ammunition values, and both are put back at the end so that later tests start from what was
// there before.
class AmmoTypeTest : public entities_test::BankTest {
 protected:
  // Installing null hands back the maker in force, which is the way to keep it for the destructor
  // before InstallAmmunition sets up the ammunition's own.
  AmmoTypeTest() : previousMaker_(InstallAmmoTypeMaker(nullptr)) {
    InstallAmmunition();
    // This comes after InstallAmmunition so that the source in force is the one bound to this
    // fixture's bank. That order is also why previousValues_ is filled here and not in the
    // initializer list.
    previousValues_ = InstallAmmoValues(&values_);
  }
  ~AmmoTypeTest() override {
    // The types go first, while the hooks they were made under are still installed. The values
    // source must be taken out here too, because values_ is destroyed as soon as this body ends
    // and the installed pointer would dangle.
    bank_.Clear();
    InstallAmmoValues(previousValues_);
    InstallAmmoTypeMaker(previousMaker_);
  }

  // The "CfgAmmo" classes after the base.
  void UseAmmo(const std::string& classes) {
    // The base class opens CfgAmmo so that the classes after it can derive from Default. Crate is
    // there as a type the bank can make that is no ammunition.
    UseConfig("class CfgVehicles { class Crate { scope = 2; model = \"\"; }; };\nclass CfgAmmo {" +
              std::string(kAmmoBase) + classes + "};");
  }
  // The cast turns a type of another kind into null as well as passing on a null from the bank, so
  // tests assert on the result before they read it.
  AmmoType* Ammo(const char* name) { return dynamic_cast<AmmoType*>(bank_.New(name)); }

  AmmoTypeMaker previousMaker_;
  // It keeps the address of bank_, which belongs to the base class and is therefore constructed
  // earlier and destroyed later than this member.
  AmmoTypeValues values_{&bank_};
  AmmoValuesSource* previousValues_ = nullptr;
};

// Each class sets just the keys under test, so the other columns of its row show what Default's
// values turn into: a life of 10, for example, or an explosion time of 0 that becomes FLT_MAX.
TEST_F(AmmoTypeTest, DerivedValuesFollowTheirKeys) {
  UseAmmo(R"(
    class Still : Default { initSpeed = 0; };
    class Backwards : Default { initSpeed = -5; };
    class Fast : Default { initSpeed = 800; typicalSpeed = 300; deflecting = 90; };
    class Flat : Default { deflecting = -4; };
    class Forever : Default { timeToLive = -1; explosionTime = 0; };
    class Instant : Default { timeToLive = 0; explosionTime = 3; };)");
  struct Case {
    const char* name;
    // The reciprocal of initSpeed, 1/800 for Fast. At zero or a negative speed it is 1e10, so that
    // nothing divides by zero and no negative reciprocal appears.
    float invInitSpeed;
    float typicalSpeedSquared;
    // The key is an angle in degrees and the type holds its sine: 90 becomes 1. An angle of zero
    // or less is kept as it stands, so -4 stays -4.
    float deflecting;
    // A negative life means no end and becomes FLT_MAX, while 0 is a real value and stays 0.
    float timeToLive;
    // Here zero is the value that means never: 0 becomes FLT_MAX and 3 stays 3. The rule differs
    // from that of timeToLive, where 0 is kept.
    float explosionTime;
  };
  const Case cases[] = {
      {"Still", 1e10f, 0.0f, 0.0f, 10.0f, FLT_MAX},
      {"Backwards", 1e10f, 0.0f, 0.0f, 10.0f, FLT_MAX},
      {"Fast", 1.0f / 800.0f, 90000.0f, 1.0f, 10.0f, FLT_MAX},
      {"Flat", 1e10f, 0.0f, -4.0f, 10.0f, FLT_MAX},  // no sine at or below 0
      {"Forever", 1e10f, 0.0f, 0.0f, FLT_MAX, FLT_MAX},
      {"Instant", 1e10f, 0.0f, 0.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    const AmmoType* const ammo = Ammo(c.name);
    ASSERT_NE(ammo, nullptr) << c.name;
    EXPECT_FLOAT_EQ(ammo->invInitSpeed, c.invInitSpeed) << c.name;
    EXPECT_FLOAT_EQ(ammo->typicalSpeedSquared, c.typicalSpeedSquared) << c.name;
    EXPECT_NEAR(ammo->deflecting, c.deflecting, 1e-6f) << c.name;
    EXPECT_EQ(ammo->timeToLive, c.timeToLive) << c.name;
    EXPECT_EQ(ammo->explosionTime, c.explosionTime) << c.name;
  }
  const AmmoType* const fast = Ammo("Fast");
  // Neither Fast nor the base names the next four keys, so these are the type's built-in defaults.
  // The check for "No entry" below also shows that leaving such a key out is not reported.
  EXPECT_FLOAT_EQ(fast->airFriction, -0.0005f) << "optional keys keep their defaults";
  EXPECT_FLOAT_EQ(fast->coefGravity, 1.0f);
  EXPECT_FLOAT_EQ(fast->deflectionSlowDown, 0.8f);
  EXPECT_FLOAT_EQ(fast->tracerEndTime, 4.0f);
  EXPECT_TRUE(fast->ShapeReversed()) << "the models always load reversed";
  EXPECT_GT(fast->GetScope(), 0) << "scope 1 when absent";
  EXPECT_FALSE(Logged("No entry")) << "the base has every key";
}

// Two names may share a kind: shotRocket and shotMissile both give kMissile. An unknown name and
// an empty one both give kNone, and just the log tells them apart.
TEST_F(AmmoTypeTest, TheSimulationNamesItsKindWithoutRegardToCase) {
  UseAmmo(R"(
    class Upper : Default { simulation = "SHOTBULLET"; };
    class Rocket : Default { simulation = "shotRocket"; };
    class Missile : Default { simulation = "shotMissile"; };
    class Stroke : Default { simulation = "shotStroke"; };
    class Melee : Default { simulation = ""; };
    class Odd : Default { simulation = "shotLaser"; };)");
  struct Case {
    const char* name;
    AmmoSimulation kind;
  };
  const Case cases[] = {{"Upper", AmmoSimulation::kBullet},   {"Rocket", AmmoSimulation::kMissile},
                        {"Missile", AmmoSimulation::kMissile}, {"Stroke", AmmoSimulation::kStroke},
                        {"Melee", AmmoSimulation::kNone},      {"Odd", AmmoSimulation::kNone}};
  for (const Case& c : cases) {
    const AmmoType* const ammo = Ammo(c.name);
    ASSERT_NE(ammo, nullptr) << c.name;
    EXPECT_EQ(ammo->simulationKind, c.kind) << c.name;
  }
  EXPECT_TRUE(Logged("Odd: Bad ammo simulation shotLaser"));
  EXPECT_FALSE(Logged("Melee: Bad ammo simulation")) << "an empty simulation is silent";
  // The numbers themselves are pinned, so inserting or reordering enumerators fails here even
  // though the comparisons by name above would still pass.
  EXPECT_EQ(static_cast<int32_t>(AmmoSimulation::kMissile), 2);
  EXPECT_EQ(static_cast<int32_t>(AmmoSimulation::kBullet), 4);
}

// A shot's speeds and life are what the physics and the replication carry:
// no hostile value of them may get there.
TEST_F(AmmoTypeTest, HostileSpeedsAndTimesTakeTheirDefaultsWithALineNamingEach) {
  struct Case {
    const char* key;
    // The text is pasted into the configuration as it stands, so a value with its own quotes
    // arrives as a string and one without them as a bare number.
    const char* value;
    // A part of the expected log line. Some rows give the whole sentence, others stop early; the
    // typicalSpeed row ends at the equals sign and so leaves open how the overflowing number is
    // printed.
    const char* line;
  };
  // The rows cover text that parses to no finite number, a literal too large for a float, values
  // below and above the range, and a word that is no number at all.
  const Case cases[] = {
      {"initSpeed", "\"nan\"",
       "/CfgAmmo/Hostile0.initSpeed = nan is no finite number (0 to 20000), 0 is used"},
      {"typicalSpeed", "1e999", "/CfgAmmo/Hostile1.typicalSpeed = "},
      {"timeToLive", "\"-1e999\"", "/CfgAmmo/Hostile2.timeToLive = -1e999 is no finite number"},
      {"maxSpeed", "-5",
       "/CfgAmmo/Hostile3.maxSpeed = -5 is out of bounds (0 to 20000), 0 is used"},
      {"initSpeed", "\"fast\"",
       "/CfgAmmo/Hostile4.initSpeed = fast is no number (0 to 20000), 0 is used"},
      {"initSpeed", "4294967296000",
       "/CfgAmmo/Hostile5.initSpeed = 4294967296000 is out of bounds"},
  };
  std::string classes;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The row number goes into the class name, so a path such as /CfgAmmo/Hostile4 in the log
    // belongs to one row, although initSpeed is tested by three of them.
    classes += "class Hostile" + std::to_string(i) + " : Default { " + cases[i].key + " = " +
               cases[i].value + "; };";
  }
  UseAmmo(classes);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    const AmmoType* const ammo = Ammo(("Hostile" + std::to_string(i)).c_str());
    ASSERT_NE(ammo, nullptr);
    EXPECT_TRUE(Logged(c.line)) << ::testing::PrintToString(
        recorder_.Texts(vorn::test::Slot::LstF));
    // The same checks fit all rows: a speed the row leaves alone is Default's 0, and a refused one
    // is replaced by 0. The life is 10 in most rows, so it is just required to be finite, and
    // invInitSpeed must be 1e10 rather than infinity.
    EXPECT_EQ(ammo->initSpeed, 0.0f);
    EXPECT_EQ(ammo->maxSpeed, 0.0f);
    EXPECT_EQ(ammo->typicalSpeedSquared, 0.0f);
    EXPECT_TRUE(std::isfinite(ammo->timeToLive));
    EXPECT_TRUE(std::isfinite(ammo->invInitSpeed));
  }
}

// Bare does not derive from Default and UseConfig is called directly, so nearly all keys are
// absent. The type is still made: hit keeps its 7, and timeToLive reads as 0, not as the 10 of the
// usual base.
TEST_F(AmmoTypeTest, AMissingRequiredKeyIsReportedAndReadsAsZero) {
  UseConfig(R"(class CfgAmmo { class Bare { hit = 7; simulation = ""; model = ""; }; };)");
  const AmmoType* const bare = Ammo("Bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_FLOAT_EQ(bare->hit, 7.0f);
  EXPECT_FLOAT_EQ(bare->caliber, 0.0f);
  EXPECT_FLOAT_EQ(bare->timeToLive, 0.0f);
  EXPECT_TRUE(Logged("No entry")) << "the configuration tree reports each";
  EXPECT_TRUE(Logged("caliber"));
  EXPECT_EQ(bare->FindHitEffect("hitMetal"), RString("ImpactEffectsSmall")) << "no HitEffects";
}

// The configuration keeps one member per name whatever its letter case (a
// derived class's member replaces the base's), so the match is by name alone.
TEST_F(AmmoTypeTest, HitEffectsMatchTheirMemberWithoutRegardToCase) {
  UseAmmo(R"(
    class Sparky : Default { class HitEffects { hitMetal = "Sparks"; hitWood = "Chips"; }; };
    class Sparkier : Sparky { class HitEffects : HitEffects { HITMETAL = "Later"; }; };)");
  const AmmoType* const ammo = Ammo("Sparky");
  ASSERT_NE(ammo, nullptr);
  EXPECT_EQ(ammo->FindHitEffect("HitMetal"), RString("Sparks"));
  EXPECT_EQ(ammo->FindHitEffect("hitwood"), RString("Chips"));
  // The class has HitEffects but no member for glass, and the lookup still answers with the
  // general small effect, so its caller gets a usable name.
  EXPECT_EQ(ammo->FindHitEffect("hitGlass"), RString("ImpactEffectsSmall"));
  const AmmoType* const derived = Ammo("Sparkier");
  ASSERT_NE(derived, nullptr);
  // HITMETAL replaces the inherited hitMetal instead of standing beside it, so a lookup in either
  // spelling finds "Later".
  EXPECT_EQ(derived->FindHitEffect("hitMetal"), RString("Later"));
  // The values a hit reads keep an exact match and answer none otherwise.
  const AmmoValues* const values = values_.Find(*ammo);
  ASSERT_NE(values, nullptr);
  ASSERT_NE(values->HitEffectsFor("hitMetal"), nullptr);
  EXPECT_EQ(*values->HitEffectsFor("hitMetal"), "Sparks");
  // FindHitEffect answers "ImpactEffectsSmall" for this same name. Here null says that nothing is
  // configured, and the caller has to provide for that.
  EXPECT_EQ(values->HitEffectsFor("hitGlass"), nullptr);
}

// One bullet is followed through three views: the plain values found for its type, the type itself
// with its derived numbers and loaded sounds, and a HitInfo built from a cartridge of it.
TEST_F(AmmoTypeTest, AHitReadsTheConfiguredValuesOfTheSampleBullet) {
  UseAmmo(R"(
    class SampleBullet : Default { simulation = "shotBullet"; hit = 10; indirectHit = 0; initSpeed = 900;
      typicalSpeed = 900; caliber = 1; timeToLive = 6; deflecting = 10; explosive = 0.25; indirectHitRange = 1.5;
      blindingHitRange = 4; explosionEffects = "BulletExplosion"; craterEffects = "BulletCrater";
      decalClass = "BulletHole"; decalModel = "decals\hole"; soundSetExplosion[] = {"bulletBoom", "other"};
      hitMetal[] = {"ricochet1", 0.5, "ricochet2", 0.5}; ricochet1[] = {"sounds\r1", 1, 1, 50};
      ricochet2[] = {"sounds\r2", 1, 1, 50}; };)");
  const Ref<ObjectType> type = values_.FindType("SampleBullet");
  ASSERT_NE(type, nullptr);
  // Both ways of looking the name up must end at one object, since cartridges and shots compare
  // types by pointer.
  EXPECT_EQ(type.Get(), static_cast<ObjectType*>(bank_.New("SampleBullet"))) << "the bank's type";
  const AmmoValues* const values = values_.Find(*type);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->className, "SampleBullet");
  EXPECT_FLOAT_EQ(values->hit, 10.0f);
  EXPECT_FLOAT_EQ(values->indirectHit, 0.0f);
  EXPECT_FLOAT_EQ(values->indirectHitRange, 1.5f);
  EXPECT_FLOAT_EQ(values->explosive, 0.25f);
  EXPECT_FLOAT_EQ(values->blindingHitRange, 4.0f);
  EXPECT_EQ(values->explosionEffects, "BulletExplosion");
  EXPECT_EQ(values->craterEffects, "BulletCrater");
  EXPECT_EQ(values->decalClass, "BulletHole");
  // The key holds no extension; the values carry the full shape name with .p3d added.
  EXPECT_EQ(values->decalShape, "decals\\hole.p3d");
  // The key lists two sets and the values keep the first name. It is kept even though no such set
  // is defined, whereas the type's own list, checked further down, stays empty.
  EXPECT_EQ(values->soundSetExplosion, "bulletBoom");
  // The key alternates names and weights, and the values keep the names alone: four elements
  // become two strings.
  EXPECT_EQ(values->hitSounds[14], (std::vector<std::string>{"ricochet1", "ricochet2"})) << "hitMetal is kind 14";
  EXPECT_TRUE(values->hitSounds[0].empty());

  const AmmoType* const bullet = Ammo("SampleBullet");
  EXPECT_EQ(bullet->simulationKind, AmmoSimulation::kBullet);
  EXPECT_NEAR(bullet->deflecting, 0.17364818f, 1e-6f) << "sin 10 degrees";
  ASSERT_EQ(bullet->hitSounds[14].sounds.Size(), 2);
  EXPECT_STREQ(bullet->hitSounds[14].sounds[1].first.name.CStr(), "sounds\\r2.wss");
  // The argument picks by accumulated weight. With 0.5 for each sound, 0.25 falls in the first
  // half and 0.75 in the second.
  EXPECT_EQ(bullet->hitSounds[14].SelectRandom(0.25f), &bullet->hitSounds[14].sounds[0].first);
  EXPECT_EQ(bullet->hitSounds[14].SelectRandom(0.75f), &bullet->hitSounds[14].sounds[1].first);
  EXPECT_EQ(bullet->SelectBulletFlySound(0.5f), nullptr) << "no bulletFly";
  EXPECT_TRUE(bullet->GetSoundSetExplosion().Empty()) << "no such sound set";

  const HitInfo hit(Cartridge{1.0f, type}, {}, {}, {}, {});
  EXPECT_FLOAT_EQ(hit.hit, 10.0f);
}

TEST_F(AmmoTypeTest, SoundSetKeysHoldTheSetsThatLoadInTheirOrder) {
  // The sound classes go into the global configuration, not the fixture's, and must be there
  // before the first type is made, because the type looks up its sets as it loads.
  entities_test::ParseConfig(GlobalConfig(), R"(
    class CfgSoundShaders { class Crack { samples[] = {{"crack", 1}}; }; class Silent { samples[] = {}; }; };
    class CfgSoundSets { class Near { soundShaders[] = {"Crack"}; }; class Far { soundShaders[] = {"Crack"}; };
      class Hollow { soundShaders[] = {"Silent"}; }; };)");
  UseAmmo(R"(
    class Round : Default { soundSetSuperSonic[] = {"Far", "Missing", "Hollow", "Near"}; soundSetBulletFly = "Near"; };
    class Heavier : Round { soundSetExplosion[] = {"Near"}; };)");
  const AmmoType* const round = Ammo("Round");
  ASSERT_NE(round, nullptr);
  // Four names leave two sets. Missing has no class and Hollow's one shader has no samples, so
  // both drop out and the rest keep the order of the key: Far, then Near.
  ASSERT_EQ(round->GetSoundSetSuperSonic().Size(), 2);
  EXPECT_STREQ(round->GetSoundSetSuperSonic()[0]->GetName().CStr(), "Far");
  EXPECT_STREQ(round->GetSoundSetSuperSonic()[1]->GetName().CStr(), "Near");
  EXPECT_EQ(round->GetSoundSetBulletFly().Size(), 1);
  EXPECT_TRUE(round->GetSoundSetExplosion().Empty());
  const AmmoType* const heavier = Ammo("Heavier");
  ASSERT_NE(heavier, nullptr);
  EXPECT_EQ(heavier->GetSoundSetSuperSonic().Size(), 2) << "the base class's key";
  ASSERT_EQ(heavier->GetSoundSetExplosion().Size(), 1);
  // Comparing pointers shows that the two types share one loaded set, reached through different
  // keys, one of them a plain string and the other an array.
  EXPECT_EQ(heavier->GetSoundSetExplosion()[0], round->GetSoundSetBulletFly()[0])
      << "one set per name";
  // The types hold references to the sets, so they go first, then the sets, then the classes these
  // were read from. The last two outlive the fixture and would otherwise be seen by later tests.
  bank_.Clear();
  Sound::SoundParamsBank::GetInstance().Clear();
  GlobalConfig().Clear();
}

TEST_F(AmmoTypeTest, ANameThatIsNoAmmunitionGivesNoneSilently) {
  UseAmmo("class Known : Default {};");
  // One character over the longest name allowed. The string is declared outside the loop because
  // the list there holds just a pointer into it.
  const std::string tooLong(AmmoType::kMaxAmmoName + 1, 'a');
  for (const char* const name : {"Unknown", "Crate", "", tooLong.c_str()}) {
    EXPECT_EQ(values_.FindType(name), nullptr) << name;
  }
  // A positive control: the same source does find a real class, so the nulls above come from the
  // names and not from an empty configuration.
  EXPECT_NE(values_.FindType("Known"), nullptr);
  EXPECT_FALSE(Logged("Known")) << "nothing reported";
  const Ref<EntityType> crate(bank_.New("Crate"));
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(values_.Find(*crate), nullptr) << "a type that is no ammunition has no values";
}

TEST_F(AmmoTypeTest, TheBlindingScriptIsCompiledOnceAndABrokenOneRunsNothing) {
  UseAmmo(R"(
    class Flash : Default { blindingScript = "blinded = true"; };
    class Broken : Default { blindingScript = "blinded = = ("; };
    class Plain : Default {};)");
  EXPECT_GT(Ammo("Flash")->BlindingScriptCode().Size(), 0);
  // A script that fails to compile leaves the code empty, just as an absent script does, so
  // whoever runs it needs no separate error case. The log line is what tells the two apart.
  EXPECT_EQ(Ammo("Broken")->BlindingScriptCode().Size(), 0);
  EXPECT_TRUE(Logged("blindingScript of Broken")) << "reported with its class";
  EXPECT_EQ(Ammo("Plain")->BlindingScriptCode().Size(), 0);
  EXPECT_TRUE(Ammo("Plain")->blindingScript.IsEmpty());
}

TEST_F(AmmoTypeTest, ACartridgeThatIsNoInventoryTypeIsReported) {
  UseAmmo(R"(class Shelled : Default { cartridge = "NoSuchCartridge"; }; )");
  AmmoType* const ammo = Ammo("Shelled");
  ASSERT_NE(ammo, nullptr);
  // The warning is looked for after the shape is set up, and the failed lookup leaves
  // cartridgeType null without stopping the set-up. DeinitShape below pairs with this call.
  ammo->InitShape();
  EXPECT_TRUE(Logged("Warning: unable to create ammo cartridge: NoSuchCartridge"));
  EXPECT_EQ(ammo->cartridgeType, nullptr);
  ammo->DeinitShape();
}

}  // namespace ammo_type_test
