/*
 * Builds surround panners from one expression text per speaker, compiles them and checks the gain
 * and position each speaker gets. Expressions that are plain numbers make a constant panner, whose
 * gains are read directly; otherwise GetSpeakerGain asks a callback supplied by the caller.
 * CompileSurroundPanner has to run before gains are read, and the values passed for evaluation
 * must follow the order of the names given to it.
 */
#include "sound/definitions/surround_panner.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/sound/definitions/sound_config_fixture.h"

namespace surround_panner_test {

using Sound::SurroundPanner;

Ref<SurroundPanner> PannerOf(std::initializer_list<const char*> expressions) {
  const Ref<SurroundPanner> panner = new SurroundPanner();
  int32_t index = 0;
  // Position in the list is the speaker index. Nothing is compiled here, so a test can still
  // change settings such as SetOneExpression first.
  for (const char* text : expressions) panner->SetExpression(index++, text);
  return panner;
}

// Stands in for a real evaluator. The context pointer carries the counter, and the result depends
// on the index alone, so a value of 0.5 for speaker 2 can be told apart from that speaker's own
// expression.
struct Counting {
  int calls = 0;
  static float Evaluate(void* context, int32_t index, const SurroundPanner& panner) {
    ++static_cast<Counting*>(context)->calls;
    return 0.25f * static_cast<float>(index);
  }
};

class SurroundPannerTest : public sound_test::SoundConfigTest {};

TEST_F(SurroundPannerTest, PlainNumbersMakeAConstantPannerThatNeverAsksTheEvaluator) {
  const Ref<SurroundPanner> panner = PannerOf({"0.5", "1", "1", "0", "0"});
  // No variable names are passed, which is enough because plain numbers refer to none.
  ASSERT_TRUE(Sound::CompileSurroundPanner(*panner, nullptr, 0));
  EXPECT_TRUE(Sound::IsConstant(*panner));
  Counting counter;
  const float expected[] = {0.5f, 1.0f, 1.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < Sound::kSurroundSpeakerCount; ++i) {
    EXPECT_EQ(Sound::GetSpeakerGain(*panner, &Counting::Evaluate, i, &counter), expected[i]) << i;
  }
  EXPECT_EQ(counter.calls, 0);
}

TEST_F(SurroundPannerTest, OneExpressionForAllGivesEverySpeakerItsValueWithoutCompilingTheRest) {
  // The second text cannot compile, so success without an error line proves that the others are
  // not looked at once one expression serves all speakers.
  const Ref<SurroundPanner> panner = PannerOf({"1", "not an expression (", "", "", ""});
  panner->SetOneExpression(true);
  ASSERT_TRUE(Sound::CompileSurroundPanner(*panner, nullptr, 0));
  for (int32_t i = 0; i < Sound::kSurroundSpeakerCount; ++i)
    EXPECT_EQ(panner->ConstantGain(i), 1.0f) << i;
  EXPECT_EQ(SoundErrorLines(), 0);
}

TEST_F(SurroundPannerTest, ExpressionsOverVariablesAreEvaluatedPerSpeaker) {
  const char* const names[] = {"distance", "angle"};
  const Ref<SurroundPanner> panner =
      PannerOf({"distance / 10", "angle", "1", "0", "distance + angle"});
  ASSERT_TRUE(Sound::CompileSurroundPanner(*panner, names, 2));
  EXPECT_FALSE(Sound::IsConstant(*panner));
  const float values[] = {5.0f, 0.25f};
  // With distance 5 and angle 0.25, speaker 0 gives 5 / 10 = 0.5 and speaker 4 gives 5 + 0.25 =
  // 5.25.
  EXPECT_NEAR(Sound::EvaluateSpeakerExpression(*panner, 0, values, 2), 0.5f, 1e-6f);
  EXPECT_NEAR(Sound::EvaluateSpeakerExpression(*panner, 1, values, 2), 0.25f, 1e-6f);
  EXPECT_NEAR(Sound::EvaluateSpeakerExpression(*panner, 4, values, 2), 5.25f, 1e-6f);
  Counting counter;
  // Speaker 2 has the plain expression 1, yet the evaluator's 0.25 * 2 = 0.5 comes back: once the
  // panner as a whole is not constant, even this speaker goes through the callback.
  EXPECT_EQ(Sound::GetSpeakerGain(*panner, &Counting::Evaluate, 2, &counter), 0.5f);
  EXPECT_EQ(counter.calls, 1);
  // Without an evaluator a panner that is not constant gives 0 and does not call through the null
  // pointer.
  EXPECT_EQ(Sound::GetSpeakerGain(*panner, nullptr, 2, nullptr), 0.0f);
  // Too few values: the speaker is silent and the failure is told.
  EXPECT_EQ(Sound::EvaluateSpeakerExpression(*panner, 0, values, 0), 0.0f);
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF,
                            "Sound: Error: Expression evaluation distance / 10 failed!"));
}

TEST_F(SurroundPannerTest, AVariableOutsideTheGivenNamesFailsAndIsCompiledAgainNextTime) {
  const char* const names[] = {"distance"};
  const Ref<SurroundPanner> panner = PannerOf({"1", "speed * 2", "1", "1", "1"});
  EXPECT_FALSE(Sound::CompileSurroundPanner(*panner, names, 1));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF,
                            "Sound: Error: Panner expression speed * 2 compilation failed"));
  // A failure is recorded in a flag of its own and kCompiled stays clear, so the later call with
  // speed among the names tries again and can succeed.
  EXPECT_NE(panner->Flags() & SurroundPanner::kCompileFailed, 0u);
  EXPECT_EQ(panner->Flags() & SurroundPanner::kCompiled, 0u);
  const char* const more[] = {"distance", "speed"};
  EXPECT_TRUE(Sound::CompileSurroundPanner(*panner, more, 2));
  EXPECT_NE(panner->Flags() & SurroundPanner::kCompiled, 0u);
}

TEST_F(SurroundPannerTest, SpeakersSitAroundTheCentreAtTheRadius) {
  // Offsets depend on the radius and the index, so no expressions are needed.
  const Ref<SurroundPanner> panner = PannerOf({});
  panner->SetRadius(2.0f);
  struct Case {
    int32_t index;
    Vector3 offset;
  };
  // The radius applies per axis: speaker 0 is 2 away from the centre, while speakers 1 to 4 are at
  // the corners of a square, about 2.83 away. Indices outside the speakers, such as 7 and -1, give
  // the centre itself.
  const Case cases[] = {{0, {0, 0, 2}},  {1, {-2, 0, 2}}, {2, {2, 0, 2}}, {3, {-2, 0, -2}},
                        {4, {2, 0, -2}}, {7, {0, 0, 0}},  {-1, {0, 0, 0}}};
  for (const Case& c : cases) {
    const Vector3 offset = Sound::SpeakerOffset(*panner, c.index);
    EXPECT_EQ(offset.x, c.offset.x) << c.index;
    EXPECT_EQ(offset.y, c.offset.y) << c.index;
    EXPECT_EQ(offset.z, c.offset.z) << c.index;
  }
  EXPECT_FALSE(Sound::IsWorldAligned(*panner));
  panner->SetWorldAligned(true);
  EXPECT_TRUE(Sound::IsWorldAligned(*panner));
}

}  // namespace surround_panner_test
