// The manager hands out one effect per class name, a reference per caller;
// the set follows the effects' lives; the quality setting and the shader
// reload reach the effects.

#include "src/postprocess/post_process_manager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "src/postprocess/color_effects.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/system/engine_events.h"
#include "tests/src/postprocess/post_process_fixture.h"

namespace zrn {
namespace {

using test::PostProcessFixture;

class PostProcessManagerTest : public PostProcessFixture {};

TEST_F(PostProcessManagerTest, EveryNameOfTheTableMakesAnEffectOfThatClassName) {
  const char* const names[] = {"SSAOEffect",       "UnderWaterEffect",  "DepthOfFieldEffect",
                               "RotBlurEffect",    "GodRaysEffect",     "RainEffect",
                               "FilmGrainEffect",  "RadialBlurEffect",  "ChromAberEffect",
                               "WetDistortEffect", "DynamicBlurEffect", "ColorGradingEffect",
                               "ColorsEffect",     "GlowEffect",        "SMAAEffect",
                               "FXAAEffect",       "CloudsEffect",      "GaussFilterEffect"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The reference lives for one turn of the loop, so an effect is gone before the next name is
    // asked for. That is what lets the count after the loop be zero.
    EffectRef effect = manager_.GetEffect(name);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetClassName(), name);
    EXPECT_EQ(effect->Owner(), &manager_);
    EXPECT_TRUE(effect->IsKindOf(&PostProcessEffect::kTypeInfo));
  }
  EXPECT_EQ(manager_.EffectCount(), 0u) << "each effect went with its one reference";
}

TEST_F(PostProcessManagerTest, ASecondRequestAnswersTheSameEffectWithOneMoreReference) {
  EffectRef first = manager_.GetEffect("ColorsEffect");
  ASSERT_NE(first, nullptr);
  // The effect is listed in the manager and still has a count of one, so the list itself holds no
  // reference. If it did, an effect could never go away with its last caller.
  EXPECT_EQ(first->RefCount(), 1);
  EffectRef second = manager_.GetEffect("ColorsEffect");
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_EQ(manager_.EffectCount(), 1u);
}

// Names are matched exactly, case included. The common base class is no entry of the table either,
// and a null name is answered with null like an unknown one.
TEST_F(PostProcessManagerTest, UnknownOrDifferentlyCasedNamesGiveNothing) {
  for (const char* name :
       {"NoSuchEffect", "colorsEffect", "COLORSEFFECT", "", "PostProcessEffect"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(manager_.GetEffect(name), nullptr);
  }
  EXPECT_EQ(manager_.GetEffect(nullptr), nullptr);
  EXPECT_EQ(manager_.EffectCount(), 0u);
}

TEST_F(PostProcessManagerTest, TheLastReleaseLeavesTheSetAndTheNextRequestMakesANewEffect) {
  EffectRef effect = manager_.GetEffect("FXAAEffect");
  // This pointer is compared while the effect lives and not used after the reset. The new effect
  // may land at the same address, so the test looks at its reference count instead of expecting a
  // different pointer.
  const PostProcessEffectBase* const first = effect.get();
  EXPECT_EQ(manager_.FindEffectOfType(&FXAAEffect::kTypeInfo), first);
  effect.reset();
  EXPECT_EQ(manager_.EffectCount(), 0u);
  EXPECT_EQ(manager_.FindEffectOfType(&FXAAEffect::kTypeInfo), nullptr);
  EffectRef again = manager_.GetEffect("FXAAEffect");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->RefCount(), 1);
  EXPECT_EQ(manager_.EffectCount(), 1u);
}

// An effect belongs to one manager at a time. The second manager must refuse both calls without
// touching the owner or either list.
TEST_F(PostProcessManagerTest, AnEffectOfAnotherManagerIsRefusedBothWays) {
  // Declared before the effect's reference, so it is destroyed after it and the effect's owner is
  // still there at the last release.
  PostProcessManager other;
  EffectRef effect = other.GetEffect("ColorsEffect");
  EXPECT_FALSE(manager_.AddEffect(effect.get()));
  EXPECT_FALSE(manager_.RemoveEffect(effect.get()));
  EXPECT_EQ(effect->Owner(), &other);
  EXPECT_EQ(manager_.EffectCount(), 0u);
  EXPECT_EQ(other.EffectCount(), 1u);
}

// One settings document and the quality it must lead to.
struct QualityCase {
  const char* settings;
  int32_t quality;
};

class ManagerQuality : public PostProcessManagerTest,
                       public ::testing::WithParamInterface<QualityCase> {};

TEST_P(ManagerQuality, ComesFromTheRenderElementsAttribute) {
  TiXmlDocument document;
  // The document owns its elements, so it has to stay alive while the manager reads from the root.
  document.Parse(GetParam().settings);
  manager_.ApplySettings(document.RootElement());
  EXPECT_EQ(manager_.PostProcessQuality(), GetParam().quality);
}

// A missing element, a missing attribute, an empty one and one that is no number all end at
// quality 0, so broken settings do not fail here.
INSTANTIATE_TEST_SUITE_P(Settings, ManagerQuality,
                         ::testing::Values(QualityCase{"<s><render postprocess=\"3\"/></s>", 3},
                                           QualityCase{"<s><render/></s>", 0},
                                           QualityCase{"<s><render postprocess=\"\"/></s>", 0},
                                           QualityCase{"<s/>", 0},
                                           QualityCase{"<s><render postprocess=\"x\"/></s>", 0}));

TEST_F(PostProcessManagerTest, QualityZeroRunsAnEffectOfMinimumZeroAndStopsOneOfMinimumOne) {
  // The brightness gives the effect something to draw. With neutral values it could be inactive
  // for that reason, and the final check would prove nothing about quality.
  Material& colors = Make("ColorsEffect", [&](Material& m) {
    m.SetParamFloat(Row("ColorsEffect", "Brightness"), 1.5f);
  });
  TiXmlDocument document;
  document.Parse("<s><render/></s>");
  EffectRef effect = manager_.GetEffect("ColorsEffect");
  EXPECT_TRUE(manager_.ApplySettings(document.RootElement()));
  EXPECT_TRUE(effect->IsActive(0, nullptr, nullptr, &colors));
  // The integer parameter is the lowest quality the effect runs at. Quality 0 meets a minimum of 0
  // but not of 1, so this one call turns the answer round while material and settings stay the
  // same.
  effect->SetIntParam(1);
  EXPECT_FALSE(effect->IsActive(0, nullptr, nullptr, &colors));
}

// Counts its reloads; a plain effect otherwise.
class ReloadCounter final : public PostProcessEffect {
 public:
  bool IsActive(int32_t, BaseWorld*, void*, Material*) const override { return false; }
  // Does not call the base version, so the counter needs no shaders and its number is exactly how
  // often the manager reached it.
  void ReloadShaders() override { ++reloads; }
  int reloads = 0;
};

TEST_F(PostProcessManagerTest, AShaderReloadReachesEveryListedEffectAndNothingWithoutOne) {
  manager_.OnEvent(ReloadShadersEvent());  // nothing listed: nothing happens
  // These effects are on the stack and were not handed out by the manager, so the test adds them
  // itself and takes them off the list again before they go out of scope.
  ReloadCounter a;
  ReloadCounter b;
  ASSERT_TRUE(manager_.AddEffect(&a));
  ASSERT_TRUE(manager_.AddEffect(&b));
  EXPECT_FALSE(manager_.AddEffect(&a)) << "already owned";
  manager_.OnEvent(ReloadShadersEvent());
  // A console event is not a shader reload even when its text says so. The counts of one below
  // cover both events, so a reload by text would show up as two.
  manager_.OnEvent(ConsoleEvent("reload"));
  EXPECT_EQ(a.reloads, 1);
  EXPECT_EQ(b.reloads, 1);
  EXPECT_TRUE(manager_.RemoveEffect(&a));
  EXPECT_TRUE(manager_.RemoveEffect(&b));
  EXPECT_EQ(manager_.EffectCount(), 0u);
}

}  // namespace
}  // namespace zrn
