// The fading envelope of short-lived effects: the animation's first loop,
// the fade-in, visible and fade-out phases, cutting them short, and the
// save archive.

#include "effects/smoke/smoke.h"

#include <gtest/gtest.h>

#include "config/param_archive.h"
#include "entities/vehicle_type_bank.h"
#include "src/base_world/entity_flags.h"
#include "tests/effects/effects_test_support.h"

namespace smoke_test {
namespace {

using effects_test::EffectsTest;

class SmokeTest : public EffectsTest {
 protected:
  // Every smoke is held by a counted reference in smokes_, so the returned reference stays good
  // while the test makes more: a growing vector moves the Refs, not the smokes they point to.
  Smoke& MakeSmoke(float period, float timeToLive) {
    smokes_.push_back(Ref<Smoke>(new Smoke(nullptr, GVehicleTypeBank().New("#smoke"), period, timeToLive)));
    return *smokes_.back();
  }

  std::vector<Ref<Smoke>> smokes_;
};

// Checks the constructor's values before any step. The animation speed is the inverse of the
// period, 1 / 2.0 = 0.5 loops a second, and the inverse fade-in is a fixed 1000 until a fade-in is
// set or loaded.
TEST_F(SmokeTest, ANewSmokeIsAnEffectSteppedEveryFifthOfASecondAndDrawnWithNoAlphaYet) {
  Smoke& smoke = MakeSmoke(2.0f, 5.0f);
  EXPECT_EQ(smoke.GetObjectKind(), ObjectKind::Effect);
  EXPECT_FLOAT_EQ(smoke.SimulationPrecision(), 0.2f);
  EXPECT_FLOAT_EQ(smoke.AnimationSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(smoke.AlphaFactor(), 0.0f);
  EXPECT_FLOAT_EQ(smoke.InvFadeIn(), 1000.0f);
  EXPECT_TRUE(smoke.IsInActiveArea(0));
}

// At 0.5 loops a second the first second brings the animation to 0.5 and the next to 1.0, which
// ends the first loop. Half a second more makes 1.25, and the wrap leaves 0.25.
TEST_F(SmokeTest, TheAnimationWrapsAfterItsFirstLoopAndAPeriodOfZeroEndsTheLoopAtOnce) {
  Smoke& slow = MakeSmoke(2.0f, 10.0f);
  slow.Simulate(1.0f, 0);
  EXPECT_FLOAT_EQ(slow.Animation(), 0.5f);
  EXPECT_TRUE(slow.FirstLoop());
  slow.Simulate(1.0f, 0);
  // Exactly 1 stays 1 for the step that reaches it.
  EXPECT_FLOAT_EQ(slow.Animation(), 1.0f);
  EXPECT_FALSE(slow.FirstLoop());
  slow.Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(slow.Animation(), 0.25f);

  Smoke& instant = MakeSmoke(0.0f, 10.0f);
  EXPECT_FLOAT_EQ(instant.AnimationSpeed(), 100000.0f);
  // One step of 0.2 s advances the animation by about 20000 loops. What remains after so large a
  // wrap depends on float rounding, so only the range 0 to 1 is checked.
  instant.Simulate(0.2f, 0);
  EXPECT_FALSE(instant.FirstLoop());
  EXPECT_GE(instant.Animation(), 0.0f);
  EXPECT_LE(instant.Animation(), 1.0f);
}

// The period of 0 ends the first loop in the first step, so the animation does not hold the smoke
// back and the phases alone decide when it goes.
TEST_F(SmokeTest, TheEnvelopeFadesInStaysFadesOutAndThenDeletesTheSmoke) {
  Smoke& smoke = MakeSmoke(0.0f, 1.0f);
  smoke.SetFadeIn(0.5f);
  smoke.SetFadeOut(0.5f);
  smoke.SetAlpha(0.8f);
  struct Step {
    float fadeValue;
    bool deleted;
  };
  // Steps of 0.25 s: fade-in from the time left before each step, the
  // visible second, the fade-out, then the end.
  const Step steps[] = {{0.0f, false}, {0.5f, false}, {1.0f, false}, {1.0f, false}, {1.0f, false},
                        {1.0f, false}, {1.0f, false}, {0.5f, false}, {0.0f, true}};
  // Rows 0 and 1 are the fade-in: with 0.5 s and then 0.25 s left of 0.5, the value is 0 and then
  // 0.5. Rows 2 to 5 are the visible second. Rows 6 and 7 fade out with 0.5 s and 0.25 s left,
  // giving 1 and 0.5, and row 8 finds no time left. Quarters are exact in binary, so the phase
  // boundaries do not drift.
  for (size_t i = 0; i < std::size(steps); ++i) {
    smoke.Simulate(0.25f, 0);
    EXPECT_NEAR(smoke.FadeValue(), steps[i].fadeValue, 1e-5f) << "step " << i;
    EXPECT_NEAR(smoke.AlphaFactor(), 0.8f * steps[i].fadeValue, 1e-5f) << "step " << i;
    EXPECT_EQ(smoke.IsMarkedDeleted(), steps[i].deleted) << "step " << i;
  }
  // The deleted smoke must also be hidden, both by its own Visible() and by the entity flag.
  EXPECT_FALSE(smoke.Visible());
  EXPECT_EQ(smoke.Flags() & zrn::EntityFlags::kVisible, 0u);
}

// The time to live of 1 s is over long before the loop, which at a quarter of a loop a second
// needs 4 s. After three steps the animation stands at 0.75 and the smoke is still at full
// strength; the fourth step completes the loop and lets it go.
TEST_F(SmokeTest, ASmokeWaitsForItsAnimationsFirstLoopBeforeItGoes) {
  Smoke& smoke = MakeSmoke(4.0f, 1.0f);
  for (int i = 0; i < 3; ++i) smoke.Simulate(1.0f, 0);
  EXPECT_FALSE(smoke.IsMarkedDeleted());
  EXPECT_FLOAT_EQ(smoke.FadeValue(), 1.0f);
  smoke.Simulate(1.0f, 0);
  EXPECT_TRUE(smoke.IsMarkedDeleted());
}

TEST_F(SmokeTest, StartFadeOutEndsWithinTheGivenTimeFromTheLevelReached) {
  // Fully visible, a fade-out of 2 s still to come.
  Smoke& visible = MakeSmoke(0.0f, 5.0f);
  visible.SetFadeOut(2.0f);
  visible.Simulate(0.1f, 0);
  // The cut drops the nearly 5 s still to live and shortens the fade-out from 2 s to 0.5 s, so the
  // inverse becomes 1 / 0.5 = 2.
  visible.StartFadeOut(0.5f);
  EXPECT_FLOAT_EQ(visible.TimeToLive(), 0.0f);
  EXPECT_FLOAT_EQ(visible.FadeValue(), 1.0f);
  EXPECT_FLOAT_EQ(visible.FadeOutTime(), 0.5f);
  EXPECT_FLOAT_EQ(visible.InvFadeOut(), 2.0f);

  // Still fading in, at 30 %: the fade-out starts at 0.3.
  Smoke& fading = MakeSmoke(0.0f, 5.0f);
  fading.SetFadeIn(1.0f);
  fading.Simulate(0.3f, 0);
  // With 0.7 s of the 1 s fade-in left, the level reached is 0.3. The new fade-out must fall from
  // there to 0 in 0.6 s, a slope of 0.3 / 0.6 = 0.5 a second, or the smoke would jump to full
  // strength first.
  fading.StartFadeOut(0.6f);
  EXPECT_FLOAT_EQ(fading.FadeInTime(), 0.0f);
  EXPECT_NEAR(fading.FadeValue(), 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(fading.FadeOutTime(), 0.6f);
  // A step takes its value from the time left before it: 0.6 s gives 0.3, then 0.3 s gives 0.15,
  // and the third step has none left and deletes the smoke.
  fading.Simulate(0.3f, 0);
  EXPECT_NEAR(fading.FadeValue(), 0.3f, 1e-5f);
  fading.Simulate(0.3f, 0);
  EXPECT_NEAR(fading.FadeValue(), 0.15f, 1e-5f);
  fading.Simulate(0.3f, 0);
  EXPECT_TRUE(fading.IsMarkedDeleted());

  // A fade-out that already ends sooner is left as it is.
  Smoke& ending = MakeSmoke(0.0f, 0.0f);
  ending.SetFadeOut(0.4f);
  // The fade-out of 0.4 s ends before the 3 s asked for, so the call must not lengthen it; the
  // inverse stays 1 / 0.4 = 2.5.
  ending.StartFadeOut(3.0f);
  EXPECT_FLOAT_EQ(ending.FadeOutTime(), 0.4f);
  EXPECT_FLOAT_EQ(ending.InvFadeOut(), 2.5f);
}

TEST_F(SmokeTest, TheArchiveKeepsTheEnvelopeAndALoadWorksTheInversesOutAgain) {
  Smoke& saved = MakeSmoke(2.0f, 3.0f);
  saved.SetFadeIn(0.0f);
  saved.SetFadeOut(4.0f);
  saved.SetAlpha(0.7f);
  saved.Simulate(0.5f, 0);
  ParamArchiveSave archive(1);
  ASSERT_EQ(saved.Serialize(archive), LSOK);
  ParamClass& root = entities_test::SavedRoot(archive);
  for (const char* name : {"animation", "animationSpeed", "timeToLive", "firstLoop", "alpha", "fadeValue", "fadeIn",
                           "fadeInTime", "fadeOut", "fadeOutTime"}) {
    EXPECT_TRUE(root.FindEntry(name)) << name;
  }
  // The inverses are not stored, so a load has to derive them from fadeIn and fadeOut.
  EXPECT_FALSE(root.FindEntry("invFadeIn"));

  // Built with another period and time to live, so the speed of 0.5 and the 2.5 s left (3 less the
  // 0.5 s step) can only have come from the archive.
  Smoke& loaded = MakeSmoke(1.0f, 0.0f);
  ASSERT_EQ(entities_test::LoadBack(root, loaded), LSOK);
  EXPECT_FLOAT_EQ(loaded.Animation(), 0.25f);
  EXPECT_FLOAT_EQ(loaded.AnimationSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(loaded.TimeToLive(), 2.5f);
  EXPECT_TRUE(loaded.FirstLoop());
  EXPECT_FLOAT_EQ(loaded.Alpha(), 0.7f);
  EXPECT_FLOAT_EQ(loaded.FadeOutTime(), 4.0f);
  // No fade-in: its inverse is 1e9, not the constructor's 1000.
  EXPECT_FLOAT_EQ(loaded.InvFadeIn(), 1e9f);
  EXPECT_FLOAT_EQ(loaded.InvFadeOut(), 0.25f);
}

}  // namespace
}  // namespace smoke_test
