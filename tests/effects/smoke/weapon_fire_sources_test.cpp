// A weapons state's fire effects: each source read from its class of the
// owner type, and the four kept through a save and a load.

#include "effects/smoke/weapon_fire_sources.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "tests/effects/effects_test_support.h"

namespace weapon_fire_sources_test {
namespace {

using effects_test::EffectsTest;

// Only GunClouds is defined, so the other three sources have no class to read and must fall back
// on their defaults. Its duration of 0.4 and size of 0.25 differ from the defaults the tests
// expect elsewhere, which tells a value read from one left alone.
constexpr const char* kSoldierClass =
    "class CfgVehicles { class Soldier { scope = 1;\n"
    "  class GunClouds { interval = 0.07; cloudletDuration = 0.4; cloudletAnimPeriod = 1; cloudletSize = 1;\n"
    "    cloudletAlpha = 0.6; cloudletGrowUp = 0.1; cloudletFadeIn = 0.01; cloudletFadeOut = 0.3; cloudletAccY = 0.4;\n"
    "    cloudletMinYSpeed = 0.2; cloudletMaxYSpeed = 0.8; cloudletColor[] = {1, 1, 1, 0}; initT = 0; deltaT = 0;\n"
    "    cloudletShape = \"\"; size = 0.25; sourceSize = 0.1; };\n"
    "}; };\n";

// The sources as the archive's object, as the weapons state saves them.
class SourcesObject final : public SerializeClass {
 public:
  // Keeps a reference, so the sources must outlive this object; a load through it fills the
  // caller's sources directly.
  explicit SourcesObject(WeaponFireSources& sources) : sources_(sources) {}
  LSError Serialize(ParamArchive& archive) override { return sources_.Serialize(archive); }

 private:
  WeaponFireSources& sources_;
};

class WeaponFireSourcesTest : public EffectsTest {
 protected:
  // The config has to be in place before a test calls Soldier(), which dereferences both lookups
  // without checking them.
  WeaponFireSourcesTest() { UseGlobalConfig(kSoldierClass); }
  static const ParamEntry& Soldier() { return *GlobalConfig().GetEntry("CfgVehicles")->GetEntry("Soldier"); }
};

// Loading covers both outcomes: gunClouds takes its numbers from the config, while mGunClouds and
// gunFire, whose classes are absent, keep kSourceParameter as interval and their own defaults for
// the rest. A missing class is therefore no error.
TEST_F(WeaponFireSourcesTest, EachSourceReadsItsClassOfTheOwnerAndAMissingOneKeepsItsDefaults) {
  WeaponFireSources sources;
  sources.Load(Soldier());
  EXPECT_FLOAT_EQ(sources.gunClouds.interval, 0.07f);
  EXPECT_FLOAT_EQ(sources.gunClouds.size, 0.25f);
  EXPECT_FLOAT_EQ(sources.gunClouds.cloudletDuration, 0.4f);
  EXPECT_FLOAT_EQ(sources.mGunClouds.interval, WeaponFireEffects::kSourceParameter);
  EXPECT_FLOAT_EQ(sources.mGunClouds.cloudletDuration, 0.3f);
  EXPECT_FLOAT_EQ(sources.gunFire.interval, WeaponFireEffects::kSourceParameter);
  EXPECT_FLOAT_EQ(sources.gunFire.size, 0.5f);
}

TEST_F(WeaponFireSourcesTest, ASaveAndALoadKeepTheFourSources) {
  WeaponFireSources saved;
  saved.Load(Soldier());
  // Each source gets a different time, 0.1, 0.5, 0.2 and 0.25, so two sources swapped in the
  // archive would show up after the load.
  saved.gunFire.Start(0.1f, 1.0f, false);
  saved.gunClouds.Start(0.5f);
  saved.mGunFire.Start(0.2f, 3.0f, false, false);
  saved.mGunClouds.Start(0.25f);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  // Each source is saved under its own name, and those names are what a load looks for.
  for (const char* name : {"gunFire", "gunClouds", "mGunFire", "mGunClouds"}) EXPECT_TRUE(root.FindEntry(name)) << name;

  // Load is not called on this one, so the interval of 0.07 checked below can only come from the
  // archive and not from the config.
  WeaponFireSources loaded;
  SourcesObject into(loaded);
  ASSERT_EQ(effects_test::LoadEffectInto(root, into), LSOK);
  EXPECT_FLOAT_EQ(loaded.gunFire.timeToLive, 0.1f);
  // A fire's light lasts three times as long as the fire: 3 * 0.1 = 0.3 here, and 3 * 0.2 = 0.6
  // for mGunFire below. The times are saved as already worked out.
  EXPECT_FLOAT_EQ(loaded.gunFire.lightSource.timeToLight, 0.3f);
  EXPECT_FLOAT_EQ(loaded.gunClouds.timeToLive, 0.5f);
  EXPECT_FLOAT_EQ(loaded.gunClouds.interval, 0.07f);
  EXPECT_FLOAT_EQ(loaded.mGunFire.timeToLight, 0.6f);
  EXPECT_FLOAT_EQ(loaded.mGunFire.lightIntensity, 3.0f);
  EXPECT_FLOAT_EQ(loaded.mGunClouds.timeToLive, 0.25f);
}

// The clouds depend on the smoke time alone, while the muzzle light needs both a light time and an
// intensity. The last two cases set one of these to zero in turn, and either is enough to keep the
// light off.
TEST_F(WeaponFireSourcesTest, AShotRunsTheGunCloudsAndTheFlickeringMuzzleLightUntilBothEnd) {
  struct Case {
    const char* what;
    float smoke, light, intensity;
    bool clouds, muzzleLight;
  };
  const Case cases[] = {
      {"smoke and light", 0.1f, 0.05f, 0.012f, true, true},
      {"no smoke", 0.0f, 0.05f, 0.012f, false, true},
      {"no light time", 0.1f, 0.0f, 0.012f, true, false},
      {"no light intensity", 0.1f, 0.05f, 0.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WeaponFireSources sources;
    sources.Load(Soldier());
    EXPECT_FALSE(sources.IsActive()) << "nothing runs before a shot";
    // The last argument is false for a person's shot, which uses gunClouds and mGunFire and leaves
    // the other two sources idle.
    sources.StartAfterShot(c.smoke, c.light, c.intensity, false);
    EXPECT_EQ(sources.gunClouds.IsActive(), c.clouds);
    EXPECT_EQ(sources.mGunFire.IsActive(), c.muzzleLight);
    if (c.muzzleLight) {
      // A light time of 0.05 gives 0.15 s of light, so in the first case the light outlasts the
      // smoke of 0.1 s.
      EXPECT_FLOAT_EQ(sources.mGunFire.timeToLight, 3.0f * c.light);
      EXPECT_TRUE(sources.mGunFire.flicker);
    }
    if (c.clouds) {
      EXPECT_FLOAT_EQ(sources.gunClouds.timeToLive, c.smoke);
    }
    EXPECT_FALSE(sources.gunFire.IsActive() || sources.mGunClouds.IsActive()) << "a person's shot starts only these two";
    int steps = 0;
    // The cap of 100 steps turns a source that never ends into a failed check instead of an
    // endless loop.
    while (sources.IsActive() && steps < 100) {
      sources.Simulate(Vector3(10.0f, 1.5f, 20.0f), Vector3(), 0.02f);
      ++steps;
    }
    EXPECT_FALSE(sources.IsActive()) << "stepped " << steps << " times";
    // The longer of the smoke and three times the light, in 0.02 s steps,
    // and the step that lets the light go.
    const float longest = std::max(c.clouds ? c.smoke : 0.0f, c.muzzleLight ? 3.0f * c.light : 0.0f);
    // For 0.15 s the division gives 7.5, cut to 7, so at most 10 steps are allowed. The slack of 3
    // takes up the part cut off, float rounding in the countdown and the closing step of the
    // light.
    EXPECT_LE(steps, static_cast<int>(longest / 0.02f) + 3);
  }
}

// StartGunFire touches gunFire only, and a time of 0 starts nothing, so the first call must leave
// the sources inactive for the second to prove anything.
TEST_F(WeaponFireSourcesTest, ACannonsShotRunsOnlyTheGunFireAndItsLight) {
  WeaponFireSources sources;
  sources.Load(Soldier());
  sources.StartGunFire(0.0f);
  EXPECT_FALSE(sources.IsActive()) << "no time, no fire";
  sources.StartGunFire(0.1f);
  EXPECT_TRUE(sources.gunFire.IsActive());
  EXPECT_FALSE(sources.gunClouds.IsActive() || sources.mGunFire.IsActive() || sources.mGunClouds.IsActive());
  int steps = 0;
  while (sources.IsActive() && steps < 100) {
    sources.Simulate(Vector3(10.0f, 1.5f, 20.0f), Vector3(), 0.02f);
    ++steps;
  }
  EXPECT_FALSE(sources.IsActive());
  // Its light, like the muzzle light, lasts three times the fire's time.
  EXPECT_LE(steps, static_cast<int>(3.0f * 0.1f / 0.02f) + 3);
}

TEST_F(WeaponFireSourcesTest, TheWeaponsStateMakesTheRealSourcesOnceTheyAreInstalled) {
  InstallWeaponFireEffectsMaker(&MakeWeaponFireSources);
  const std::unique_ptr<WeaponFireEffects> made = MakeWeaponFireEffects();
  // The maker is global, so it is taken out again before the check; otherwise later tests would
  // make real sources too. The object already made is not affected. A null result would fail the
  // cast as well.
  InstallWeaponFireEffectsMaker(nullptr);
  EXPECT_NE(dynamic_cast<WeaponFireSources*>(made.get()), nullptr);
}

}  // namespace
}  // namespace weapon_fire_sources_test
