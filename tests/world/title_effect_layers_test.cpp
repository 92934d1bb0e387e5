/*
 * Checks how TitleEffectLayers keeps a single title effect beside an array of cut effects that
 * grows on demand, and how both are stepped, ended and cleared. An effect that finishes stays
 * readable until the following Simulate call, which empties its place. The title and the cut
 * layers are driven by separate flags, so one can stand still while the other runs.
 */
#include <gtest/gtest.h>

#include "tests/world/world_fixture.h"
#include "world/title_effect_layers.h"
#include "world/world.h"

namespace title_effect_layers_test {
namespace {

// Short times, so that a step of ten seconds outlasts either phase.
TitleSettings Settings() {
  TitleSettings settings;
  settings.defaultTime = 1.0f;
  settings.defaultOut = 0.5f;
  return settings;
}

Ref<TitleEffect> Text(const char* text) {
  return CreateTitleText(0, RString(text), 1.0f, {}, 0.0f, false, true, Settings());
}

TEST(TitleEffectLayers, ACutLayerGrowsTheArrayWithEmptyLayersBelowIt) {
  TitleEffectLayers layers;
  const Ref<TitleEffect> effect = Text("five");
  // Setting layer 5 needs indices 0 to 5, hence six entries.
  EXPECT_TRUE(layers.SetCutEffect(5, effect));
  ASSERT_EQ(layers.CutLayerCount(), 6u);
  for (int32_t layer = 0; layer < 5; ++layer) EXPECT_EQ(layers.GetCutEffect(layer), nullptr);
  EXPECT_EQ(layers.GetCutEffect(5), effect.Get());
  // A negative layer is accepted but stores nothing, unlike one above the maximum, which is
  // refused.
  EXPECT_TRUE(layers.SetCutEffect(-1, Text("none")));
  EXPECT_EQ(layers.CutLayerCount(), 6u);
  EXPECT_EQ(layers.GetCutEffect(99), nullptr);
}

TEST(TitleEffectLayers, LayersAboveTheMaximumAreRefused) {
  TitleEffectLayers layers;
  EXPECT_TRUE(layers.SetCutEffect(TitleEffectLayers::kMaxCutLayer, Text("top")));
  EXPECT_FALSE(layers.SetCutEffect(TitleEffectLayers::kMaxCutLayer + 1, Text("over")));
  EXPECT_FALSE(layers.SetCutEffect(2000000000, Text("huge")));
  // The refused layers did not grow the array: 64 entries are indices 0 to 63.
  EXPECT_EQ(layers.CutLayerCount(), 64u);
}

TEST(TitleEffectLayers, FinishedEffectsAreDroppedOnTheFrameAfterTheyEnd) {
  TitleEffectLayers layers;
  layers.SetTitleEffect(Text("title"));
  layers.SetCutEffect(1, Text("cut"));
  // Not simulating: only the interface keeps the cut layers going. Each
  // step ends at most one phase: the shown time, then the fade-out.
  layers.Simulate(10.0f, false, true);
  layers.Simulate(10.0f, false, true);
  EXPECT_NE(layers.GetTitleEffect(), nullptr);
  // The title did not advance, because the simulating flag was false in both steps.
  EXPECT_FALSE(layers.GetTitleEffect()->IsTerminated());
  ASSERT_NE(layers.GetCutEffect(1), nullptr);
  EXPECT_TRUE(layers.GetCutEffect(1)->IsTerminated());
  layers.Simulate(0.1f, false, true);
  EXPECT_EQ(layers.GetCutEffect(1), nullptr);
  // Dropping an effect empties its layer but does not shrink the array.
  EXPECT_EQ(layers.CutLayerCount(), 2u);

  layers.TerminateTitleEffect(0.0f);
  layers.Simulate(0.1f, true, false);
  EXPECT_EQ(layers.GetTitleEffect(), nullptr);
}

TEST(TitleEffectLayers, ResetFadesInFromBlackOnLayerZero) {
  TitleEffectLayers layers;
  layers.ResetCutEffect(Settings());
  auto* const fade = dynamic_cast<TitleEffectBlackFaded*>(layers.GetCutEffect(0));
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->Color(), kTitleBlack);
  EXPECT_FLOAT_EQ(fade->Alpha(), 1.0f);
  // Ending a layer with no fade time terminates the effect at once but leaves it in place, so it
  // can still be queried.
  layers.TerminateCutEffect(0, 0.0f);
  layers.TerminateCutEffect(7, 0.0f);  // no such layer: nothing
  EXPECT_TRUE(layers.GetCutEffect(0)->IsTerminated());
  layers.ClearCutEffects();
  EXPECT_EQ(layers.CutLayerCount(), 0u);
}

TEST(TitleEffectLayers, AWorldResetDropsTheTitleAndEveryCutLayer) {
  vorn::test::WorldSeams seams;
  // The world takes the clock's address, so the seams are declared first and outlive it.
  World world(nullptr, false, &seams.clock);
  world.Titles().SetTitleEffect(Text("title"));
  world.Titles().SetCutEffect(3, Text("cut"));
  world.Reset();
  EXPECT_EQ(world.Titles().GetTitleEffect(), nullptr);
  EXPECT_EQ(world.Titles().CutLayerCount(), 0u);
}

}  // namespace
}  // namespace title_effect_layers_test
