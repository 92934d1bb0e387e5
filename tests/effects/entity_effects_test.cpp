// Entity effect lists: what a list loads from its class, how its lights
// follow the owner's values and state, and how configuration faults are
// reported without stopping anything.

#include "effects/entity_effects.h"

#include <string>

#include <gtest/gtest.h>

#include "config/global_config.h"
#include "config/param_file.h"
#include "tests/effects/effects_test_support.h"

namespace entity_effects_test {
namespace {

using effects_test::EffectsTest;
using effects_test::kEffectBoxClass;

// Kind 6 is the set ("burning", "power").
constexpr int32_t kFireSet = 6;

// Flame uses both values of the set, so each of its fields can be checked against the numbers
// passed in. TwoColours has a diffuse of two items, Unknowing names a value outside the set, and
// OddLights also asks for a light class that does not exist. Glow and the loose value in
// FireEffects belong to no known kind.
const std::string kListConfig = std::string(kEffectBoxClass) + R"(
class CfgLights {
  class Flame { position[] = {0, "power", 1}; diffuse[] = {"burning", 0.5, 0.25}; ambient[] = {0.1, 0.2, 0.3, 0.4}; brightness = "power * 2"; };
  class TwoColours { position[] = {0, 0, 0}; diffuse[] = {0.5, 0.5}; ambient[] = {0, 0, 0}; brightness = 1; };
  class Unknowing { position[] = {0, 0, 0}; diffuse[] = {1, 1, 1}; ambient[] = {0, 0, 0}; brightness = "heat"; };
};
class CfgCloudlets { class FireSmoke { particleType = "Billboard"; interval = "power * 0.1 + 0.05"; lifeTime = 1; }; };
class FireEffects {
  class Light { simulation = "light"; type = "Flame"; };
  class Smoke { simulation = "particles"; type = "FireSmoke"; };
  class Crackle { simulation = "sound"; type = "FireSound"; };
  class Glow { simulation = "glow"; type = "Flame"; };
  loose = 2;
};
class OddLights {
  class A { simulation = "light"; type = "TwoColours"; };
  class B { simulation = "light"; type = "Unknowing"; };
  class C { simulation = "light"; type = "NoSuchLight"; };
};
)";

// The name must be a top-level class of the text already loaded. The reference points into the
// global configuration and lasts until that is cleared or filled anew.
const ParamEntry& ListClass(const char* name) { return *GlobalConfig().FindEntry(name); }

// Glow and the loose value add nothing, so each list holds one entry after the first load. Load
// appends and does not clear, so loading the same class again doubles the lists; a caller that
// wants one set must load once.
TEST_F(EffectsTest, AListLoadsItsEntriesByKindAndASecondLoadAddsToThem) {
  UseGlobalConfig(kListConfig);
  Entity* const box = EffectBox();
  EntityEffects effects;
  effects.Load(ListClass("FireEffects"), box, kFireSet);
  EXPECT_EQ(effects.Lights().size(), 1u);
  ASSERT_EQ(effects.Particles().size(), 1u);
  EXPECT_STREQ(effects.Particles()[0].source.name.CStr(), "FireSmoke");
  EXPECT_EQ(effects.SoundCount(), 1u);
  EXPECT_EQ(scene_.added, 1);
  EXPECT_EQ(scene_.addedSecondary, 1);
  // Off until its first update.
  EXPECT_FALSE(effects.Lights()[0].Light()->Flags() & kLightOn);
  effects.Load(ListClass("FireEffects"), box, kFireSet);
  EXPECT_EQ(effects.Lights().size(), 2u);
  EXPECT_EQ(effects.Particles().size(), 2u);
}

// With a null owner Load makes nothing and hands no light to the scene, and a later Simulate is
// still allowed and has nothing to do.
TEST_F(EffectsTest, AListWithoutOwnerStaysEmptyAndDoesNothing) {
  UseGlobalConfig(kListConfig);
  EntityEffects effects;
  effects.Load(ListClass("FireEffects"), nullptr, kFireSet);
  EXPECT_TRUE(effects.Lights().empty());
  const float values[] = {1.0f, 0.5f};
  effects.Simulate(0.1f, 0, values, 2, true);
  EXPECT_EQ(scene_.added, 0);
}

TEST_F(EffectsTest, ALightFollowsTheValuesAndTheOwnersRenderTransformAndItsEnabledState) {
  UseGlobalConfig(kListConfig);
  Entity* const box = EffectBox();
  box->CurrentState().SetPosition(Vector3(10, 0, 20));
  EntityEffects effects;
  effects.Load(ListClass("FireEffects"), box, kFireSet);
  struct Case {
    float burning;
    float power;
    bool enabled;
  };
  // The middle row switches the light off while its values go on changing, and the last row shows
  // that it comes on again.
  const Case cases[] = {{1.0f, 0.75f, true}, {0.0f, 0.5f, false}, {0.5f, 1.0f, true}};
  for (const Case& c : cases) {
    // The values go by position and must follow the order of the set: burning first, then power.
    const float values[] = {c.burning, c.power};
    effects.Simulate(0.1f, 0, values, 2, c.enabled);
    const LightPoint& light = *effects.Lights()[0].Light();
    const Vector3 expected = box->GetRenderVisualState().Transform().TransformPoint(Vector3(0, c.power, 1));
    EXPECT_FLOAT_EQ(light.Frame().Position().x, expected.x) << c.power;
    EXPECT_FLOAT_EQ(light.Frame().Position().y, expected.y) << c.power;
    EXPECT_FLOAT_EQ(light.Frame().Position().z, expected.z) << c.power;
    EXPECT_FLOAT_EQ(light.Diffuse().r, c.burning) << c.power;
    // Flame's diffuse has three items, so alpha becomes 1; its ambient has a fourth, which is used
    // as alpha.
    EXPECT_FLOAT_EQ(light.Diffuse().a, 1.0f) << c.power;
    EXPECT_FLOAT_EQ(light.Ambient().a, 0.4f) << c.power;
    EXPECT_FLOAT_EQ(light.BrightnessFactor(), 2 * c.power) << c.power;
    EXPECT_EQ((light.Flags() & kLightOn) != 0, c.enabled) << c.power;
  }
  // None of the expressions may have been reported, neither when they were compiled nor in the
  // three steps.
  for (const char* field : {"_position", "_diffuse", "_ambient", "_brightness", "/CfgLights/"}) {
    EXPECT_FALSE(Reported(field)) << field;
  }
}

// A fault in a light class costs the field and not the light: all three lights are made, and each
// bad field is reported with its path. The report is for the single field, so the ambient of
// TwoColours, which is well formed, is not named.
TEST_F(EffectsTest, BadLightClassesAreReportedAndBecomeConstants) {
  UseGlobalConfig(kListConfig);
  Entity* const box = EffectBox();
  EntityEffects effects;
  effects.Load(ListClass("OddLights"), box, kFireSet);
  ASSERT_EQ(effects.Lights().size(), 3u);
  EXPECT_TRUE(Reported("Error during compilation of /CfgLights/TwoColours.diffuse"));
  EXPECT_FALSE(Reported("/CfgLights/TwoColours.ambient"));
  EXPECT_TRUE(Reported("Error during compilation of /CfgLights/Unknowing.brightness"));
  EXPECT_TRUE(Reported("Error during compilation of /CfgLights/NoSuchLight.position"));
  const float values[] = {1.0f, 1.0f};
  // Both values of the set are passed, so a shortage of values cannot be the cause of an
  // evaluation error here.
  effects.Simulate(0.1f, 0, values, 2, true);
  const LightPoint& twoColours = *effects.Lights()[0].Light();
  // A colour that did not compile becomes constant white with alpha 1; the 0.5 of its two items is
  // not used.
  EXPECT_EQ(twoColours.Diffuse(), Color(1, 1, 1, 1));
  // Three items: alpha is 1.
  EXPECT_EQ(twoColours.Ambient(), Color(0, 0, 0, 1));
  // The missing class compiles to constants: no evaluation fails.
  EXPECT_FALSE(Reported("Error during evaluation"));
}

// The set has two values and only burning is passed. Position and brightness need power and fail
// in both steps, which gives two reports each, as a repeated error is not held back. Diffuse needs
// burning alone and is never reported.
TEST_F(EffectsTest, TooFewValuesAreAnEvaluationErrorAtEveryStep) {
  UseGlobalConfig(kListConfig);
  Entity* const box = EffectBox();
  EntityEffects effects;
  effects.Load(ListClass("FireEffects"), box, kFireSet);
  const float values[] = {1.0f};
  effects.Simulate(0.1f, 0, values, 1, true);
  effects.Simulate(0.1f, 0, values, 1, true);
  EXPECT_EQ(effects_test::TextsWith(recorder_, vorn::test::Slot::LstF,
                                    "Error during evaluation of expression _brightness"),
            2);
  EXPECT_EQ(effects_test::TextsWith(recorder_, vorn::test::Slot::LstF,
                                    "Error during evaluation of expression _position"),
            2);
  EXPECT_EQ(effects_test::TextsWith(recorder_, vorn::test::Slot::LstF, "_diffuse"), 0);
}

// An empty entry gives no link at all. For a real class the link first loads its list when
// Simulate brings the owner, which is why the scene has no light right after Create.
TEST_F(EffectsTest, TheInstalledMakerGivesOwnersAListLoadedAtTheirFirstStep) {
  UseGlobalConfig(kListConfig);
  Entity* const box = EffectBox();
  EntityEffectsMaker maker;
  EXPECT_EQ(maker.Create(ParamEntryPtr(), kFireSet), nullptr);
  const std::unique_ptr<EntityEffectsLink> link = maker.Create(GlobalConfig().FindEntry("FireEffects"), kFireSet);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(scene_.added, 0);
  const float values[] = {1.0f, 0.5f};
  link->Simulate(*box, 0.1f, values, true);
  EXPECT_EQ(scene_.added, 1);
  // The second step must not load again: Load appends, so another call would add a second light to
  // the scene.
  link->Simulate(*box, 0.1f, values, true);
  EXPECT_EQ(scene_.added, 1);
}

}  // namespace
}  // namespace entity_effects_test
