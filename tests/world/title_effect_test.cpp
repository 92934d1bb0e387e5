/*
 * Checks screen titles from lookup to end. A type name becomes an index, the index and a text
 * become an effect, and simulated time carries that effect through a fade-in, a shown phase and a
 * fade-out. Prolonging or terminating acts differently by phase, so the tests first step an effect
 * into the phase they need and then read its opacity and times.
 */
#include <gtest/gtest.h>

#include "world/title_effect.h"

namespace title_effect_test {
namespace {

TitleSettings Settings() {
  TitleSettings settings;
  settings.defaultIn = 0.5f;
  settings.defaultOut = 1.0f;
  settings.defaultTime = 2.0f;
  settings.defaultSpeed = 1.0f;
  settings.sizeExBasic = 0.04f;
  settings.sizeExDown = 0.03f;
  settings.offsetDown = 0.7f;
  settings.fontDown = "fontDown";
  return settings;
}

// Steps until the effect ends, at most `limit` steps; the number taken.
int StepsToEnd(TitleEffect& effect, float step, int limit = 100000) {
  int steps = 0;
  while (!effect.IsTerminated() && steps < limit) {
    effect.Simulate(step);
    ++steps;
  }
  return steps;
}

// The space is part of a name, so "BLACKIN" finds nothing. A failed lookup gives kTitleTypeCount,
// which can go straight on to TitleTypeName and CreateTitleEffect: they answer with an empty
// string and a null reference.
TEST(TitleTypes, NamesAreFoundInAnyCaseAndOthersGiveTheCount) {
  EXPECT_EQ(FindTitleType("PLAIN"), 0);
  EXPECT_EQ(FindTitleType("black in"), 5);
  EXPECT_EQ(FindTitleType("Plain NoFade"), 8);
  EXPECT_EQ(FindTitleType("BLACKIN"), kTitleTypeCount);
  EXPECT_EQ(FindTitleType(""), kTitleTypeCount);
  EXPECT_EQ(FindTitleType(nullptr), kTitleTypeCount);
  EXPECT_STREQ(TitleTypeName(6), "WHITE OUT");
  EXPECT_STREQ(TitleTypeName(kTitleTypeCount), "");
  EXPECT_TRUE(CreateTitleEffect(kTitleTypeCount).IsNull());
  EXPECT_TRUE(CreateTitleEffect(-1).IsNull());
}

TEST(TitleCreation, EmptyPlainTextMakesNothingWhileAFadeIsMade) {
  const TitleSettings settings = Settings();
  for (const int32_t plain : {0, 1, 8}) {
    EXPECT_TRUE(CreateTitleText(plain, RString(), -1.0f, {}, 0.0f, false, true, settings).IsNull()) << plain;
  }
  const Ref<TitleEffectBasic> fade = CreateTitleText(5, RString(), -1.0f, {}, 0.0f, false, true, settings);
  ASSERT_FALSE(fade.IsNull());
  // A fade in starts fully coloured.
  auto* const colour = dynamic_cast<TitleEffectBlackFaded*>(fade.Get());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->Color(), kTitleBlack);
  EXPECT_FLOAT_EQ(colour->Alpha(), 1.0f);
  EXPECT_TRUE(colour->IsFullyShown());
  EXPECT_EQ(colour->DrawnColor(), 0xff000000u);
}

TEST(TitleCreation, TextIsKeptAsGivenWithTheLayoutOfItsKind) {
  const TitleSettings settings = Settings();
  const RString text("%s %d %n 100%");
  // Size 0 asks for the size set for this kind, here 0.03. The plain title below gives 0.09 and a
  // font of its own, and these win over the settings.
  const Ref<TitleEffectBasic> down = CreateTitleText(1, text, 0.0f, {}, 0.0f, false, false, settings);
  ASSERT_FALSE(down.IsNull());
  EXPECT_STREQ(down->Text().CStr(), "%s %d %n 100%");
  EXPECT_FLOAT_EQ(down->Size(), 0.03f);
  EXPECT_FLOAT_EQ(down->Offset(), 0.7f);
  EXPECT_FALSE(down->IsDrawnInMap());
  const Ref<TitleEffectBasic> plain = CreateTitleText(0, text, 0.0f, "myFont", 0.09f, false, true, settings);
  EXPECT_FLOAT_EQ(plain->Size(), 0.09f);
  EXPECT_EQ(plain->Font(), "myFont");
  EXPECT_FLOAT_EQ(plain->FadeInTotal(), 0.5f);
  EXPECT_FLOAT_EQ(plain->TimeLeft(), 2.0f);
  EXPECT_FLOAT_EQ(plain->FadeOutTotal(), 1.0f);
}

TEST(TitleTiming, SpeedTakesTheDefaultWhenNotPositiveAndStretchesEveryPhase) {
  TitleSettings settings = Settings();
  settings.defaultSpeed = 3.0f;
  EXPECT_FLOAT_EQ(GetTitleSpeed(0.0f, settings), 3.0f);
  EXPECT_FLOAT_EQ(GetTitleSpeed(-2.0f, settings), 3.0f);
  EXPECT_FLOAT_EQ(GetTitleSpeed(2.0f, settings), 2.0f);

  settings.defaultSpeed = 1.0f;
  // 0.5 s in, 2 s shown, 1 s out at 1/8 s steps: 4 + 16 + 8 steps.
  const Ref<TitleEffectBasic> normal = CreateTitleText(0, RString("hello"), 1.0f, {}, 0.0f, false, true, settings);
  const Ref<TitleEffectBasic> slow = CreateTitleText(0, RString("hello"), 2.0f, {}, 0.0f, false, true, settings);
  // Speed 2 doubles the phases to 1, 4 and 2 s, which is 8 + 32 + 16 steps, so a higher speed
  // makes a title last longer. A step of 1/8 s is exact in binary, so rounding cannot add a step.
  EXPECT_EQ(StepsToEnd(*normal, 0.125f), 28);
  EXPECT_EQ(StepsToEnd(*slow, 0.125f), 56);
}

TEST(TitleTiming, AlphaRisesStaysAndFalls) {
  const Ref<TitleEffectBasic> plain = CreateTitleText(0, RString("x"), 1.0f, {}, 0.0f, false, true, Settings());
  EXPECT_FLOAT_EQ(plain->Alpha(), 0.0f);
  plain->Simulate(0.25f);
  EXPECT_FLOAT_EQ(plain->Alpha(), 0.5f);
  plain->Simulate(0.25f);
  EXPECT_FLOAT_EQ(plain->Alpha(), 1.0f);
  // Uses up exactly the 2 s shown phase, so the next 0.75 s fall wholly in the 1 s fade-out and
  // leave an opacity of 0.25. The 5 s step after that overshoots the end, and opacity stops at 0
  // instead of going negative.
  plain->Simulate(2.0f);
  EXPECT_FLOAT_EQ(plain->Alpha(), 1.0f);
  plain->Simulate(0.75f);
  EXPECT_FLOAT_EQ(plain->Alpha(), 0.25f);
  plain->Simulate(5.0f);
  EXPECT_FLOAT_EQ(plain->Alpha(), 0.0f);
  EXPECT_TRUE(plain->IsTerminated());
}

TEST(TitleTiming, ProlongInTheFadeOutContinuesFromTheCurrentOpacity) {
  TitleSettings settings = Settings();
  // With no fade-in and no shown time, the first step goes straight into the fade-out: 0.7 s of 1
  // s leaves about 0.3.
  settings.defaultIn = 0.0f;
  settings.defaultTime = 0.0f;
  settings.defaultOut = 1.0f;
  const Ref<TitleEffectBasic> effect = CreateTitleText(0, RString("x"), 1.0f, {}, 0.0f, false, true, settings);
  effect->Simulate(0.7f);
  ASSERT_NEAR(effect->Alpha(), 0.3f, 1e-6f);
  effect->Prolong(4.0f);
  EXPECT_FLOAT_EQ(effect->FadeOutLeft(), 4.0f);
  // The total is set to twice the new time left, 8 s for 4 s, so the opacity reads 4 / 8 = 0.5
  // after the call where it was 0.3 before.
  EXPECT_FLOAT_EQ(effect->FadeOutTotal(), 4.0f / 0.5f);
  EXPECT_FLOAT_EQ(effect->Alpha(), 0.5f);

  // Before the fade-out it lengthens the shown time; a shorter one is ignored.
  const Ref<TitleEffectBasic> shown = CreateTitleText(0, RString("x"), 1.0f, {}, 0.0f, false, true, Settings());
  shown->Prolong(1.0f);
  EXPECT_FLOAT_EQ(shown->TimeLeft(), 2.0f);
  shown->Prolong(5.0f);
  EXPECT_FLOAT_EQ(shown->TimeLeft(), 5.0f);
}

TEST(TitleTiming, TerminateEndsTheShownPhaseAndAColourOutWaitsForIt) {
  const Ref<TitleEffectBasic> plain = CreateTitleText(8, RString("x"), 1.0f, {}, 0.0f, false, true, Settings());
  plain->Terminate(-1.0f);
  EXPECT_EQ(plain->TimeLeft(), 0.0f);
  EXPECT_TRUE(plain->IsTerminated());  // no fade-out configured for NOFADE

  const Ref<TitleEffectBasic> faded = CreateTitleText(0, RString("x"), 1.0f, {}, 0.0f, false, true, Settings());
  faded->Simulate(0.5f);
  // A negative time selects the configured fade-out. The 2 s still to be shown are dropped, which
  // leaves 1 s / 0.125 s = 8 steps.
  faded->Terminate(-1.0f);
  EXPECT_FLOAT_EQ(faded->FadeOutTotal(), 1.0f);
  EXPECT_EQ(StepsToEnd(*faded, 0.125f), 8);

  const Ref<TitleEffectBasic> out = CreateTitleText(4, RString(), 1.0f, {}, 0.0f, false, true, Settings());
  // Time alone does not end this type: 1000 steps of 10 s only reach the step limit. After
  // Terminate its 0.5 s fade-out takes 4 steps.
  EXPECT_EQ(StepsToEnd(*out, 10.0f, 1000), 1000);
  EXPECT_TRUE(out->IsFullyShown());
  out->Terminate(0.5f);
  EXPECT_EQ(StepsToEnd(*out, 0.125f), 4);
  EXPECT_FALSE(out->IsFullyShown());
}

TEST(TitleTiming, AnEffectWithoutFadeTimesEndsWithoutADivisionByZero) {
  const Ref<TitleEffectBasic> effect = CreateTitleText(8, RString("x"), 1.0f, {}, 0.0f, false, true, Settings());
  effect->Terminate(0.0f);
  effect->Simulate(0.1f);
  // Time left and total are both 0 here. A quotient 0 / 0 would be NaN, which equals nothing, so
  // the comparison would fail on it.
  EXPECT_EQ(effect->Alpha(), 0.0f);
}

}  // namespace
}  // namespace title_effect_test
