/*
 * Checks the gain matrix that takes a wave's source channels to the speakers of an output. Each
 * test fills a WaveMatrixContext, hands it with the fixture's listener and a speaker layout to a
 * WaveOutputMatrix, calls Calculate() and then reads the gains. Entries are addressed by
 * destination first and source second, in At() as in the flat Matrix(). The context holds plain
 * pointers to panners and variables, so their owners have to live until Calculate() has returned.
 */
#include "sound/panning/wave_output_matrix.h"

#include <gtest/gtest.h>

#include "sound/definitions/sound_enums.h"
#include "sound/definitions/sound_processors.h"
#include "sound/definitions/surround_panner.h"
#include "tests/sound/definitions/sound_config_fixture.h"

namespace {

using Sound::WaveMatrixContext;
using Sound::WaveOutputMatrix;

// The expressions name no variables, so compiling with a null variable list of length 0 has to
// succeed. A failure is only an EXPECT, since an ASSERT cannot leave a function that returns a
// value.
Ref<Sound::SurroundPanner> ConstantPanner(std::initializer_list<const char*> gains) {
  const Ref<Sound::SurroundPanner> panner = new Sound::SurroundPanner();
  int32_t index = 0;
  for (const char* text : gains) panner->SetExpression(index++, text);
  EXPECT_TRUE(Sound::CompileSurroundPanner(*panner, nullptr, 0));
  return panner;
}

WaveMatrixContext Context2D(int32_t sources, int32_t destinations,
                            const Sound::SurroundPanner* panner) {
  WaveMatrixContext context;
  context.emitter.channelCount = sources;
  context.destinationChannels = destinations;
  context.surroundPanner = panner;
  return context;
}

class WaveOutputMatrixTest : public sound_test::SoundConfigTest {
 protected:
  Sound::Listener3D listener_;
};

TEST_F(WaveOutputMatrixTest, APannersCornerAndCentreGainsLandOnTheLayoutsChannels) {
  // Centre, front left, front right, back left, back right.
  const Ref<Sound::SurroundPanner> panner = ConstantPanner({"0.5", "1", "1", "0", "0"});
  // In the case with two sources, expected[4] and expected[5] form the centre speaker's row: the
  // centre gain 0.5 is shared out as 0.25 for each source, while each front speaker takes its own
  // side's source whole.
  const struct {
    uint32_t layout;
    int32_t sources;
    int32_t destinations;
    std::vector<float> expected;
  } cases[] = {
      {Sound::kSpeakers5Point1, 1, 6, {1, 1, 0.5f, 0, 0, 0}},
      {Sound::kSpeakersMono, 2, 1, {0, 0}},
      {Sound::kSpeakers2Point1, 1, 3, {0.5f, 0.5f, 0}},
      {Sound::kSpeakersSurround, 1, 4, {0.5f, 0.5f, 0, 0}},
      {Sound::kSpeakers5Point1, 2, 6, {1, 0, 0, 1, 0.25f, 0.25f, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    WaveMatrixContext context = Context2D(c.sources, c.destinations, panner.Get());
    WaveOutputMatrix matrix(context, listener_, c.layout);
    matrix.Calculate();
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_FLOAT_EQ(matrix.Matrix()[i], c.expected[i]) << "layout " << c.layout << " entry " << i;
  }
}

TEST_F(WaveOutputMatrixTest, WithoutAPannerA2DWaveGetsThePlainMatrix) {
  WaveMatrixContext context = Context2D(2, 6, nullptr);
  WaveOutputMatrix matrix(context, listener_, Sound::kSpeakers5Point1);
  matrix.Calculate();
  EXPECT_EQ(matrix.At(0, 0), 1.0f);
  EXPECT_EQ(matrix.At(1, 1), 1.0f);
  EXPECT_EQ(matrix.At(4, 0), 0.8f);
  EXPECT_EQ(matrix.At(5, 1), 0.8f);
  EXPECT_EQ(matrix.At(2, 0), 0.0f);
  EXPECT_EQ(matrix.DopplerRatio(), 1.0f);
}

// Nothing compiles the expressions here and the context carries no variables. The result has to be
// zeros, not the plain matrix that a null panner gives.
TEST_F(WaveOutputMatrixTest, AVariablePannerWithoutAnEvaluatorLeavesTheMatrixSilent) {
  const Ref<Sound::SurroundPanner> panner = new Sound::SurroundPanner();
  for (int32_t i = 0; i < Sound::kSurroundSpeakerCount; ++i) panner->SetExpression(i, "gear");
  WaveMatrixContext context = Context2D(1, 2, panner.Get());
  WaveOutputMatrix matrix(context, listener_, Sound::kSpeakersStereo);
  matrix.Calculate();
  EXPECT_EQ(matrix.At(0, 0), 0.0f);
  EXPECT_EQ(matrix.At(1, 0), 0.0f);
}

TEST_F(WaveOutputMatrixTest, InsideAPannersRangeTheSoundIsSpreadThenBlendedThenPlaced) {
  UseConfig(
      "class CfgSound3DProcessors { class Blend { type = \"panner\"; innerRange = 5; range = 20; "
      "}; };"
      "class Holder { blend = \"Blend\"; };");
  const Ref<Sound::ProcessingType> processor =
      Sound::CreateSound3DProcessor(*GlobalConfig().FindEntry("Holder"), "blend");
  ASSERT_TRUE(processor);
  const auto* panner = static_cast<const Sound::MultiChannelPanner*>(processor.Get());
  // To the listener's right, so that the placed sound leans right.
  const auto matrixAt = [&](float distance) {
    SoundVariables variables;
    // The same distance is given as a variable and as the x position, so that every stage of the
    // calculation sees one source at one place.
    variables.Set(Sound::DistanceVariableName(), distance);
    WaveMatrixContext context;
    context.emitter.channelCount = 1;
    context.emitter.position = Vector3(distance, 0, 0);
    context.emitter.curveDistanceScaler = 100.0f;
    context.destinationChannels = 2;
    context.is3D = true;
    context.variables = &variables;
    context.panner = panner;
    WaveOutputMatrix matrix(context, listener_, Sound::kSpeakersStereo);
    matrix.Calculate();
    return std::pair(matrix.At(0, 0), matrix.At(1, 0));
  };
  // The distances fall around the configured bounds: 3 is below innerRange 5, 12 lies between 5
  // and 20, and 25 is past range 20. Only the first result is checked exactly; the others are
  // checked by order and bounds, which leaves the shape of the blend open.
  const auto [spreadLeft, spreadRight] = matrixAt(3.0f);
  EXPECT_FLOAT_EQ(spreadLeft, 1.0f);
  EXPECT_FLOAT_EQ(spreadRight, 1.0f);
  const auto [blendLeft, blendRight] = matrixAt(12.0f);
  const auto [placedLeft, placedRight] = matrixAt(25.0f);
  EXPECT_GT(placedRight, placedLeft);
  EXPECT_LT(placedRight, 1.0f) << "the 3D placement falls with the distance";
  EXPECT_GT(blendLeft, placedLeft);
  EXPECT_LT(blendLeft, spreadLeft);
  EXPECT_GT(blendRight, blendLeft) << "the blend leans toward the placement";
}

}  // namespace
