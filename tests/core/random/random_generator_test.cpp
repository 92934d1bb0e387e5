/*
 * Checks the two generators inside RandomGenerator, a 31-bit congruential one against glibc and a
 * xorshift one against published words, and then the draws shaped from them. The two keep separate
 * states, and drawing from one must leave the other alone. Seeds are fixed throughout, so even the
 * statistical bounds give the same outcome on each run.
 */
#include "core/random/random_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(CongruentialGenerator, MatchesTheCLibraryGeneratorWithAnEightByteState) {
  // glibc's random_r with an 8-byte state runs the same 31-bit congruential
  // generator and answers its new state.
  char oracleState[8] = {};
  // initstate_r needs the structure's state pointer to be null beforehand, which the zero
  // initialisation ensures.
  random_data oracle{};
  ASSERT_EQ(initstate_r(1, oracleState, sizeof oracleState, &oracle), 0);

  uint32_t state = 1;
  std::vector<uint32_t> states;
  for (int i = 0; i < 2000; ++i) {
    // RandomFloat advances the state through its reference, so the comparison below sees the new
    // state, the same number random_r answers.
    const float value = RandomFloat(state);
    int32_t expected = 0;
    ASSERT_EQ(random_r(&oracle, &expected), 0);
    ASSERT_EQ(state, static_cast<uint32_t>(expected)) << "step " << i;
    ASSERT_GE(value, 0.0f);
    ASSERT_LT(value, 1.0f);
    ASSERT_NEAR(value, state * 0x1p-31, 1e-7);
    states.push_back(state);
  }
  // From state 1 the step is 1 * 1103515245 + 12345 = 1103527590, still below 2^31, so nothing is
  // masked off.
  EXPECT_EQ(states[0], 1103527590u);
  EXPECT_EQ(states[1], 377401575u);
  EXPECT_EQ(states[2], 662824084u);
}

TEST(CongruentialGenerator, TheTopStateStillAnswersBelowOne) {
  // 230538014 steps to 2^31 - 1, whose float scales to exactly 1.
  uint32_t state = 230538014u;
  const float value = RandomFloat(state);
  EXPECT_EQ(state, 0x7FFFFFFFu);
  EXPECT_LT(value, 1.0f);
  // Together the two bounds admit a single float, 1 - 2^-24, the largest one below 1.
  EXPECT_GT(value, 0.9999999f);
}

TEST(CongruentialGenerator, GeneratorAndGlobalDrawFromTheirOwnState) {
  RandomGenerator generator(1, 0);
  EXPECT_NEAR(generator.RandomFloat(), 1103527590 * 0x1p-31, 1e-7);
  EXPECT_EQ(generator.Seed(), 1103527590u);
  generator.SetSeed(1);
  EXPECT_NEAR(generator.RandomFloat(), 1103527590 * 0x1p-31, 1e-7);

  RandomGenerator& global = GlobalRandomGenerator();
  // The global generator is shared by the whole process, so its seed is saved here and put back at
  // the end.
  const uint32_t saved = global.Seed();
  global.SetSeed(1);
  EXPECT_NEAR(RandomFloat(), 1103527590 * 0x1p-31, 1e-7);
  EXPECT_EQ(global.Seed(), 1103527590u);
  global.SetSeed(saved);
}

TEST(XorShiftGenerator, MatchesThePublishedSequence) {
  // The first outputs of xorshift128 from its published starting words.
  const uint32_t expected[] = {3701687786u, 458299110u,  2500872618u, 3633119408u, 516391518u,
                               2377269574u, 2599949379u, 717229868u,  137866584u,  395339113u};
  // The published starting words apply when both constructor arguments are zero.
  RandomGenerator generator(0, 0);
  for (const uint32_t word : expected) {
    const float value = generator.XorShift();
    // XorShiftWord reports the word just drawn without advancing; if it advanced, the next round
    // would be out of step.
    EXPECT_EQ(generator.XorShiftWord(), word);
    // The word is scaled by 2^-32, so 3701687786 becomes about 0.862.
    EXPECT_NEAR(value, word * 0x1p-32, 1e-7);
  }
}

TEST(XorShiftGenerator, DoesNotTouchTheCongruentialState) {
  RandomGenerator generator(77, 5);
  generator.XorShift();
  generator.XorShift();
  EXPECT_EQ(generator.Seed(), 77u);
}

TEST(ShapedDraws, RandomCenteredCoversItsIntervalUniformly) {
  RandomGenerator generator(12345, 0);
  int below = 0;
  for (int i = 0; i < 4000; ++i) {
    const float value = generator.RandomCentered(1.0f, 0.1f);
    ASSERT_GE(value, 0.9f);
    ASSERT_LT(value, 1.1f);
    if (value < 1.0f) ++below;
  }
  // For 4000 fair draws the standard deviation is about 32, so 150 leaves more than four
  // deviations of room.
  EXPECT_NEAR(below, 2000, 150);
}

TEST(ShapedDraws, RandomValue3StaysInRangeAndClustersAroundTheMiddle) {
  RandomGenerator generator(999, 0);
  const float minimum = 0.5f, middle = 3.0f, maximum = 5.0f;
  int nearMiddle = 0, belowMiddle = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    const float value = generator.RandomValue3(minimum, middle, maximum);
    ASSERT_GE(value, minimum);
    ASSERT_LE(value, maximum);
    if (value < middle) ++belowMiddle;
    // The middle quarter of each half holds about 1/4 of uniform draws but
    // about 0.45 of means of four.
    if (value > middle - 0.25f * (middle - minimum) && value < middle + 0.25f * (maximum - middle))
      ++nearMiddle;
  }
  // The middle, 3.0, is not the centre of 0.5 to 5.0, yet half the draws fall below it because
  // each side is scaled separately.
  EXPECT_NEAR(belowMiddle, kDraws / 2, 200);
  EXPECT_GT(nearMiddle, kDraws * 0.4);
}

TEST(ShapedDraws, RandomValue3MapsTheMeanOfFourDrawsOntoEachHalf) {
  // Seeds whose four draws average below and above one half.
  bool sawLower = false, sawUpper = false;
  for (uint32_t seed = 1; seed < 40 && !(sawLower && sawUpper); ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = seed;
    float sum = 0.0f;
    // Repeats the generator's four draws from the same seed to obtain the mean it must have used.
    for (int i = 0; i < 4; ++i) sum += RandomFloat(state);
    const float g = sum / 4.0f;
    RandomGenerator generator(seed, 0);
    const float value = generator.RandomValue3(-20.0f, 0.0f, 10.0f);
    // Equal states show that RandomValue3 used exactly four draws; another count would shift all
    // later numbers of a seeded sequence.
    EXPECT_EQ(generator.Seed(), state);
    // A mean of 0.25 gives -20 + 0.5 * 20 = -10, and a mean of 0.75 gives 0.5 * 10 = 5; both
    // formulas meet at the middle, 0, when the mean is 0.5.
    if (g < 0.5f) {
      EXPECT_NEAR(value, -20.0f + 2 * g * 20.0f, 1e-4f);
      sawLower = true;
    } else {
      EXPECT_NEAR(value, (2 * g - 1) * 10.0f, 1e-4f);
      sawUpper = true;
    }
  }
  // Fails if the seeds tried reached only one of the two branches.
  EXPECT_TRUE(sawLower && sawUpper);
}

}  // namespace
