// Effects classes and the sources made from them: what a class's entries
// become, how long each item runs, where lights sit on the object, the
// noise heard once, and what a save keeps.

#include "effects/effects_source.h"

#include <string>

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "effects/effects_source_type.h"
#include "entities/effect_variables.h"
#include "tests/effects/effects_test_support.h"

namespace effects_source_test {
namespace {

using effects_test::EffectsTest;
using effects_test::kEffectBoxClass;

// The classes of FxMixed each stand for one case: a full offset, an offset of two numbers, a point
// the model has, a point it lacks, one particle and one sound entry, a kind that is not known, and
// a loose value that is no class. FireLight takes its red from "intensity" and its radius from
// "lifeTime * 2", so a test can read the scaled variables back from the finished light.
const std::string kEffectClasses = std::string(kEffectBoxClass) + R"(
class CfgCloudlets { class SmokeCloud { particleType = "Billboard"; interval = 0.5; lifeTime = 1; }; };
class CfgLights { class FireLight { color[] = {"intensity", 0.5, 0.25}; ambient[] = {0.1, 0.1, 0.1, 1}; radius = "lifeTime * 2"; }; };
class FxMixed {
  class Light1 { simulation = "light"; type = "FireLight"; intensity = 2; interval = 1; lifeTime = 3; position[] = {1, 2, 3}; };
  class Light2 { simulation = "light"; type = "FireLight"; intensity = 1; interval = 1; lifeTime = 1; position[] = {1, 2}; };
  class Light3 { simulation = "light"; type = "FireLight"; intensity = 1; interval = 1; lifeTime = 1; position = "flame"; };
  class Light4 { simulation = "light"; type = "FireLight"; intensity = 1; interval = 1; lifeTime = 1; position = "nowhere"; };
  class Smoke { simulation = "particles"; type = "SmokeCloud"; intensity = 1; interval = 0.5; lifeTime = 2; position = "flame"; };
  class Bang { simulation = "sound"; type = "ExplosionSound"; intensity = 1; interval = 1; lifeTime = 4; };
  class Shadow { simulation = "shadow"; type = "Nothing"; };
  loose = 1;
};
class FxNoiseOnly { class NoiseEffect { strength = 40; type = "shot"; }; };
class FxDefaultNoise { class NoiseEffect {}; class Flash { simulation = "light"; type = "FireLight"; lifeTime = 1; }; };
)";

// Shadow and the loose value must land in none of the three lists, so the exact sizes matter as
// much as the contents. The type is read from the configuration alone; no model takes part yet.
TEST_F(EffectsTest, AClassBecomesItsEntriesByKindInOrderWithTheirPlaces) {
  UseGlobalConfig(kEffectClasses);
  const Ref<EffectsSourceType> type = EffectsSourceTypeBank::FindOrNew("FxMixed");
  ASSERT_EQ(type->Lights().size(), 4u);
  ASSERT_EQ(type->Particles().size(), 1u);
  ASSERT_EQ(type->Sounds().size(), 1u);
  EXPECT_FALSE(type->HasNoise());

  // What is expected of a light's place: the stored vector and the name of the memory point, which
  // is empty when the entry gave numbers.
  struct Case {
    size_t light;
    Vector3 position;
    const char* point;
  };
  // An array of two numbers is not filled up to (1, 2, 0) but gives the zero offset. A string
  // stores the marker vector and keeps the name, even for "nowhere", because whether a model has
  // that point is settled only when a source is made.
  const Case cases[] = {{0, Vector3(1, 2, 3), ""},
                        {1, Vector3(0, 0, 0), ""},
                        {2, kEffectMemoryPointMarker, "flame"},
                        {3, kEffectMemoryPointMarker, "nowhere"}};
  for (const Case& c : cases) {
    const EffectsSourceEntry& entry = type->Lights()[c.light];
    // Compared exactly, since whole-number offsets and the marker have to come through unchanged.
    EXPECT_EQ(entry.position.x, c.position.x) << c.light;
    EXPECT_EQ(entry.position.y, c.position.y) << c.light;
    EXPECT_EQ(entry.position.z, c.position.z) << c.light;
    EXPECT_STREQ(entry.positionName.CStr(), c.point) << c.light;
  }
  EXPECT_FLOAT_EQ(type->Lights()[0].intensity, 2.0f);
  EXPECT_FLOAT_EQ(type->Lights()[0].lifeTime, 3.0f);
  EXPECT_STREQ(type->Particles()[0].type.CStr(), "SmokeCloud");
  EXPECT_FLOAT_EQ(type->Particles()[0].interval, 0.5f);
  EXPECT_STREQ(type->Sounds()[0].type.CStr(), "ExplosionSound");
  EXPECT_FLOAT_EQ(type->Sounds()[0].lifeTime, 4.0f);
}

// An empty NoiseEffect class still counts as a noise, so HasNoise tells that the class is there
// and not that it holds values. FxNoiseOnly gives strength 40 and the type "shot" but no
// continuous range, which therefore stays at 100; FxDefaultNoise gives nothing and gets strength
// 100 and no shot.
TEST_F(EffectsTest, TheNoiseClassKeepsItsDefaultsForWhatItDoesNotSay) {
  UseGlobalConfig(kEffectClasses);
  const Ref<EffectsSourceType> shot = EffectsSourceTypeBank::FindOrNew("FxNoiseOnly");
  EXPECT_TRUE(shot->HasNoise());
  EXPECT_TRUE(shot->Noise().shot);
  EXPECT_FLOAT_EQ(shot->Noise().strength, 40.0f);
  EXPECT_FLOAT_EQ(shot->Noise().continuousRange, 100.0f);
  const Ref<EffectsSourceType> plain = EffectsSourceTypeBank::FindOrNew("FxDefaultNoise");
  EXPECT_TRUE(plain->HasNoise());
  EXPECT_FALSE(plain->Noise().shot);
  EXPECT_FLOAT_EQ(plain->Noise().strength, 100.0f);
}

TEST_F(EffectsTest, TypesAreSharedByNameWithoutRegardToCase) {
  UseGlobalConfig(kEffectClasses);
  const Ref<EffectsSourceType> first = EffectsSourceTypeBank::FindOrNew("FxMixed");
  // Taken after the first lookup has added the type, so the later spellings must leave the bank at
  // this very size.
  const size_t size = EffectsSourceTypeBank::Size();
  EXPECT_EQ(EffectsSourceTypeBank::FindOrNew("fxmixed").Get(), first.Get());
  EXPECT_EQ(EffectsSourceTypeBank::FindOrNew("FXMIXED").Get(), first.Get());
  EXPECT_EQ(EffectsSourceTypeBank::Size(), size);
  // The first name asked for is the one kept.
  EXPECT_STREQ(EffectsSourceTypeBank::FindOrNew("fxMIXED")->Name().CStr(), first->Name().CStr());
}

// The 300 entries go past the limit. Their types are numbered from T0, so the last one kept tells
// where the cut fell: T255 means entries 0 to 255 stayed and the last 44 were dropped, not the
// first.
TEST_F(EffectsTest, AClassOfTooManyEntriesKeepsTheFirstOnesAndSaysSoOnce) {
  std::string text = "class FxCrowded {";
  for (int i = 0; i < 300; ++i) {
    text += " class L" + std::to_string(i) + " { simulation = \"light\"; type = \"T" + std::to_string(i) + "\"; };";
  }
  text += " };";
  UseGlobalConfig(text);
  const Ref<EffectsSourceType> type = EffectsSourceTypeBank::FindOrNew("FxCrowded");
  ASSERT_EQ(type->Lights().size(), EffectsSourceType::kMaxEntries);
  EXPECT_STREQ(type->Lights().back().type.CStr(), "T255");
  EXPECT_TRUE(Reported("FxCrowded"));
  // One text for the whole class, not one for each of the 44 dropped entries.
  EXPECT_EQ(effects_test::TextsWith(recorder_, vorn::test::Slot::LstF, "FxCrowded"), 1);
}

// The configuration holds just the vehicle class. Init with an unknown name reports it and leaves
// a source with nothing to run, and Simulate returns true, which tells the caller that the effect
// is over.
TEST_F(EffectsTest, AMissingClassIsReportedAndItsSourceEndsAtOnce) {
  UseGlobalConfig(kEffectBoxClass);
  // The configuration must be in place before this call, because the entity's type is bound from
  // that text.
  Entity* const box = EffectBox();
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxAbsent", box, variables, 1, 1, 1, 1, 1);
  EXPECT_TRUE(Reported("FxAbsent"));
  EXPECT_TRUE(source.Simulate(0.1f, 0));
}

// The class is valid here and only the object is null, so the empty lists come from the null
// object and not from a failed lookup.
TEST_F(EffectsTest, WithoutAnObjectNothingIsBuiltAndTheSourceIsDone) {
  UseGlobalConfig(kEffectClasses);
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxMixed", nullptr, variables, 1, 1, 1, 1, 1);
  EXPECT_TRUE(source.LightItems().empty());
  EXPECT_TRUE(source.ParticleItems().empty());
  EXPECT_TRUE(source.Simulate(0.1f, 0));
  EXPECT_TRUE(noise_.noises.empty());
}

// Init turns the entry's place into a model position and adds 0.1 to its height in each case. The
// light that names "nowhere" falls back to the centre of mass, while the one with the short array
// stays at the zero offset.
TEST_F(EffectsTest, LightsSitAtTheirOffsetPointOrCentreOfMassLiftedATenth) {
  UseGlobalConfig(kEffectClasses);
  Entity* const box = EffectBox();
  // EffectBox fills model_ on its first call, so the box has to be made before the model is read.
  ASSERT_NE(model_, nullptr);
  const Vector3 centre = model_->centerOfMass;
  // Asked of the model instead of copied from its text, so the test holds whatever shift loading
  // applies to the points.
  const Vector3 flame = EffectPointPosition(model_, "flame", nullptr);
  // If the point and the centre of mass were the same, the third and fourth lights could not show
  // which of the two was used.
  ASSERT_FALSE(flame.x == centre.x && flame.y == centre.y && flame.z == centre.z);
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxMixed", box, variables, 1, 1, 1, 1, 1);
  ASSERT_EQ(source.LightItems().size(), 4u);
  const Vector3 expected[] = {Vector3(1, 2.1f, 3), Vector3(0, 0.1f, 0), flame + Vector3(0, 0.1f, 0),
                              centre + Vector3(0, 0.1f, 0)};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(source.LightItems()[i].position.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(source.LightItems()[i].position.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(source.LightItems()[i].position.z, expected[i].z) << i;
  }
  EXPECT_STREQ(source.ParticleItems()[0].source.name.CStr(), "SmokeCloud");
  // Each of the four lights is handed to the scene once through each of the two calls.
  EXPECT_EQ(scene_.added, 4);
  EXPECT_EQ(scene_.addedSecondary, 4);
}

// The first scale passed to Init acts on intensity and the last on lifetime. The light is
// evaluated with the scaled values, not with those written in the entry.
TEST_F(EffectsTest, EachEntrysStrengthIsScaledIntoTheVariablesItsLightIsEvaluatedWith) {
  UseGlobalConfig(kEffectClasses);
  Entity* const box = EffectBox();
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxMixed", box, variables, 0.5f, 1, 1, 1, 2);
  const LightPointOnVehicle& light = *source.LightItems()[0].light;
  // intensity 2 x 0.5 into "color"'s red; lifeTime 3 x 2 into "radius".
  EXPECT_FLOAT_EQ(light.Diffuse().r, 1.0f);
  // The scaled lifetime is 3 x 2 = 6, and the radius expression doubles it to 12.
  EXPECT_FLOAT_EQ(light.Radius(), 12.0f);
  // The item's running time is the same scaled lifetime, 6 and not the entry's 3.
  EXPECT_FLOAT_EQ(source.LightItems()[0].timeToLive, 6.0f);
  EXPECT_TRUE(light.Flags() & kLightByDay);
}

// The steps add up to 0.5, 1.1, 2.1, 2.9 and 3.1 seconds. They are chosen to fall on either side
// of the lifetimes 1, 2 and 3, so each check sees one change.
TEST_F(EffectsTest, ItemsRunTheirScaledLifetimesAndLightsFollowTheObject) {
  UseGlobalConfig(kEffectClasses);
  Entity* const box = EffectBox();
  box->CurrentState().SetPosition(Vector3(50, 0, 0));
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxMixed", box, variables, 1, 1, 1, 1, 1);
  EXPECT_FALSE(source.Simulate(0.5f, 0));
  // A plain pointer is enough, because the item holds this light for 3 seconds and the pointer is
  // last used at 1.1.
  const LightPointOnVehicle* const first = source.LightItems()[0].light.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->Frame().Position().x, 51.0f);
  EXPECT_FLOAT_EQ(first->Frame().Position().y, 2.1f);
  // Moved between two steps: the light's offset is applied again at each step, giving 60 + 1 = 61,
  // and is not fixed when the source is made.
  box->CurrentState().SetPosition(Vector3(60, 0, 0));
  EXPECT_FALSE(source.Simulate(0.6f, 0));
  EXPECT_FLOAT_EQ(first->Frame().Position().x, 61.0f);
  // Lights of lifetime 1 are released after 1.1 s; the 3 s one runs on,
  // the particle source (2 s) too.
  EXPECT_EQ(source.LightItems()[1].light.Get(), nullptr);
  // A light that has ended leaves its item in the list with an empty reference, so the indices of
  // the others do not shift.
  EXPECT_NE(source.LightItems()[0].light.Get(), nullptr);
  // At 2.1 seconds the particle source has run out as well, and the first light alone keeps the
  // effect going, here and at 2.9.
  EXPECT_FALSE(source.Simulate(1.0f, 0));
  EXPECT_FALSE(source.Simulate(0.8f, 0));
  // No sound engine here: the sound item does not keep the effect alive.
  EXPECT_TRUE(source.Simulate(0.2f, 0));
  EXPECT_EQ(source.LightItems()[0].light.Get(), nullptr);
}

// The source must not keep its object alive. Once the entities are released it finds no object and
// reports that it is done, although its lifetimes have hardly begun.
TEST_F(EffectsTest, TheSourceEndsWhenItsObjectIsGone) {
  UseGlobalConfig(kEffectClasses);
  Entity* const box = EffectBox();
  EffectVariables variables(0, 0.0f);
  EffectsSource source;
  source.Init("FxMixed", box, variables, 1, 1, 1, 1, 1);
  entities_.clear();
  EXPECT_EQ(source.GetObject(), nullptr);
  EXPECT_TRUE(source.Simulate(0.1f, 0));
}

// The noise does not depend on the items: it goes out in the first step even if that step also
// ends the effect, and a further step must not send it again.
TEST_F(EffectsTest, TheNoiseIsHeardOnceInTheFirstStepEvenWhenNothingElseRuns) {
  UseGlobalConfig(kEffectClasses);
  struct Case {
    const char* what;
    const char* className;
    float lifeTimeScale;
    bool doneAtFirstStep;
  };
  // With lifetime scale 0 the light ends in the first step, as 1 x 0 leaves nothing to run; with
  // scale 1 it has 0.9 seconds left and the source goes on.
  const Case cases[] = {{"noise only", "FxNoiseOnly", 1.0f, true},
                        {"lifetime scale 0", "FxDefaultNoise", 0.0f, true},
                        {"a light running", "FxDefaultNoise", 1.0f, false}};
  for (const Case& c : cases) {
    // The sink belongs to the test and is shared by the cases, so it is emptied to let each one
    // count its own noise.
    noise_.noises.clear();
    Entity* const box = EffectBox();
    box->SetId(int64_t{0x1234});
    box->CurrentState().SetPosition(Vector3(7, 8, 9));
    EffectVariables variables(0, 0.0f);
    EffectsSource source;
    source.Init(c.className, box, variables, 1, 1, 1, 1, c.lifeTimeScale);
    EXPECT_EQ(source.Simulate(0.1f, 0), c.doneAtFirstStep) << c.what;
    // FxNoiseOnly has no lights and skips this loop. For the others the light is gone exactly when
    // the lifetime was scaled to 0.
    for (const EffectLightItem& item : source.LightItems()) {
      EXPECT_EQ(item.light.Get() == nullptr, c.lifeTimeScale == 0.0f) << c.what;
    }
    // The second step is there to catch a repeat; the size checked next must still be 1.
    source.Simulate(0.1f, 0);
    ASSERT_EQ(noise_.noises.size(), 1u) << c.what;
    const AINoiseRecord& heard = noise_.noises[0];
    // The object's engine id less one: the number the World gave it.
    EXPECT_EQ(heard.sourceId, 0x1234) << c.what;
    EXPECT_EQ(heard.value, -1) << c.what;
    EXPECT_FLOAT_EQ(heard.position.z, 9.0f) << c.what;
    EXPECT_EQ(noise_.persons[0], nullptr) << c.what;
    EXPECT_FLOAT_EQ(noise_.multipliers[0], 1.0f) << c.what;
  }
}

// Half a second is run before saving, so the loaded times show that what remains is kept and not
// the entry's full lifetime: 2 - 0.5 = 1.5 for the particles and 4 - 0.5 = 3.5 for the sound.
TEST_F(EffectsTest, ASaveKeepsParticleAndSoundTimesButNoLights) {
  UseGlobalConfig(kEffectClasses);
  Entity* const box = EffectBox();
  box->SetId(int64_t{77});
  EffectVariables variables(0, 0.0f);
  EffectsSource saved;
  saved.Init("FxMixed", box, variables, 1, 1, 1, 1, 1);
  saved.Simulate(0.5f, 0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  ASSERT_TRUE(root.FindEntry("entity"));
  ASSERT_TRUE(root.FindEntry("particleSources"));

  entities_test::OneObjectWorld world;
  world.known = box;
  // The saved object is found again through the installed world, so it must be there during
  // loading. It is a local variable and is taken out again before any ASSERT below can leave the
  // test.
  InstallObjectWorld(&world);
  EffectsSource loaded;
  EXPECT_EQ(effects_test::LoadEffectInto(root, loaded), LSOK);
  InstallObjectWorld(nullptr);
  EXPECT_EQ(loaded.GetObject(), box);
  EXPECT_TRUE(loaded.LightItems().empty());
  ASSERT_EQ(loaded.ParticleItems().size(), 1u);
  EXPECT_FLOAT_EQ(loaded.ParticleItems()[0].timeToLive, 1.5f);
  ASSERT_EQ(loaded.SoundItems().size(), 1u);
  // The sound's time runs down even though no sound engine plays it.
  EXPECT_FLOAT_EQ(loaded.SoundItems()[0].timeToLive, 3.5f);
  EXPECT_STREQ(loaded.SoundItems()[0].soundName.CStr(), "ExplosionSound");
}

// A particle class that names no kind makes a source of no known kind,
// which a saved game holds and loads back.
TEST_F(EffectsTest, ASavedEffectWhoseParticleClassNamesNoKindLoadsBack) {
  UseGlobalConfig(std::string(kEffectBoxClass) + R"(
class CfgCloudlets { class KindlessCloud { interval = 0.5; lifeTime = 1; }; };
class FxKindless { class Smoke { simulation = "particles"; type = "KindlessCloud"; intensity = 1; interval = 1; lifeTime = 2; }; };
)");
  Entity* const box = EffectBox();
  box->SetId(int64_t{78});
  EffectVariables variables(0, 0.0f);
  EffectsSource saved;
  saved.Init("FxKindless", box, variables, 1, 1, 1, 1, 1);
  // The item is made all the same, so the save has an entry of no known kind to write.
  ASSERT_EQ(saved.ParticleItems().size(), 1u);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);

  entities_test::OneObjectWorld world;
  world.known = box;
  InstallObjectWorld(&world);
  EffectsSource loaded;
  EXPECT_EQ(effects_test::LoadEffectInto(root, loaded), LSOK);
  InstallObjectWorld(nullptr);
  ASSERT_EQ(loaded.ParticleItems().size(), 1u);
  // No step was run before the save, so the full 2 seconds come back.
  EXPECT_FLOAT_EQ(loaded.ParticleItems()[0].timeToLive, 2.0f);
}

TEST_F(EffectsTest, ASavedListOfAnImpossibleCountIsABadStructure) {
  UseGlobalConfig(kEffectBoxClass);
  // The first two counts are out of any sensible range. Three is a believable number, but no items
  // follow it in the text.
  const char* const counts[] = {"-1", "100000", "3"};
  for (const char* count : counts) {
    ParamFile file;
    entities_test::ParseConfig(file, std::string("version = 1; class particleSources { items = ") + count + "; };");
    // A fresh source for each count, so that nothing from an earlier failed load is left in it.
    EffectsSource loaded;
    EXPECT_NE(effects_test::LoadEffectInto(file, loaded), LSOK) << count;
  }
}

}  // namespace
}  // namespace effects_source_test
