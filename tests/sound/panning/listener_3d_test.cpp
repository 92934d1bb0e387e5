/*
 * Checks the matrix, cone, curve and Doppler arithmetic that places an emitter around a listener.
 * Most tests set up a listener at the origin with an emitter nine metres ahead, change one
 * property and compare the resulting matrix with values worked out by hand. Without a volume curve
 * the gain follows 1 / (1 + distance), which gives the 0.1 seen at nine metres. Rows are
 * destinations and columns are emitter channels, and curves, cones and azimuths are handed over by
 * pointer, so they must outlive the calculation.
 */
#include "sound/panning/listener_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace Sound;

constexpr float kPi = std::numbers::pi_v<float>;

// The listener at the origin looking along +z, a mono emitter ahead.
struct Placement {
  Listener3D listener;
  Emitter3D emitter;
  Calc3DSettings settings;

  Placement(uint32_t layout, int32_t destinations) {
    emitter.position = Vector3(0, 0, 9);
    settings.speakerLayout = layout;
    settings.destinationChannels = destinations;
  }
  std::vector<float> Matrix() const {
    // Starting from -1, a value no gain takes here, tells an entry written as zero from one left
    // untouched.
    std::vector<float> matrix(
        static_cast<size_t>(settings.destinationChannels * emitter.channelCount), -1.0f);
    listener.CalculateMatrix(emitter, settings, matrix.data());
    return matrix;
  }
};

// For a mono emitter the matrix is a single column, so the root of the summed squares is the total
// gain however it is shared among the speakers.
float RowLength(const std::vector<float>& matrix) {
  float sum = 0.0f;
  for (const float value : matrix) sum += value * value;
  return std::sqrt(sum);
}

TEST(Listener3DMatrix, AnEmitterAtTheListenerFillsItsColumnEvenlyOnEveryLayout) {
  const struct {
    uint32_t layout;
    int32_t destinations;
    int32_t sources;
  } cases[] = {{kSpeakersStereo, 2, 1},
               {kSpeakers5Point1, 6, 1},
               {kSpeakers7Point1, 8, 2},
               {kSpeakersMono, 1, 2}};
  for (const auto& c : cases) {
    Placement p(c.layout, c.destinations);
    // Half a millimetre counts as being at the listener, so direction and distance drop out. Every
    // entry is 0.70710677 divided by the number of destinations, for instance 0.1179 on six, with
    // the low-frequency channel included.
    p.emitter.position = Vector3(0.0005f, 0, 0);
    p.emitter.channelCount = c.sources;
    for (const float value : p.Matrix())
      EXPECT_FLOAT_EQ(value, 0.70710677f / c.destinations) << c.layout;
  }
}

TEST(Listener3DMatrix, WithoutCurveAMonoEmitterAtNineMetresHasATenthOfTheGain) {
  for (const uint32_t layout : {kSpeakersStereo, kSpeakers5Point1}) {
    Placement p(layout, layout == kSpeakersStereo ? 2 : 6);
    EXPECT_NEAR(RowLength(p.Matrix()), 0.1f, 1e-5f) << layout;
  }
  Placement stereo(kSpeakersStereo, 2);
  const std::vector<float> matrix = stereo.Matrix();
  EXPECT_NEAR(matrix[0], matrix[1], 1e-6f) << "straight ahead both front speakers are alike";
}

TEST(Listener3DMatrix, ASpreadEmitterWithOneChannelBeyondTheCurveIsSilentAltogether) {
  // Flat at 1 up to the end, so silence can only come from a channel lying beyond the curve, not
  // from a falling value.
  const EmitterCurvePoint points[] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
  const EmitterDistanceCurve curve{2, points};
  // Channel 0 stands 2 m nearer (7 m), channel 1 2 m farther (11 m) than
  // the curve's 10 m.
  const float azimuths[] = {kPi, 0.0f};
  Placement p(kSpeakersStereo, 2);
  p.emitter.channelCount = 2;
  p.emitter.channelAzimuths = azimuths;
  p.emitter.channelRadius = 2.0f;
  p.emitter.volumeCurve = &curve;
  p.emitter.curveDistanceScaler = 10.0f;
  for (const float value : p.Matrix()) EXPECT_EQ(value, 0.0f);
  // Now the channels stand at 8.5 m and 9.5 m, both within the curve's 10 m, and sound returns.
  p.emitter.channelRadius = 0.5f;
  const std::vector<float> heard = p.Matrix();
  EXPECT_GT(heard[0], 0.0f);
  EXPECT_GT(heard[1], 0.0f);
}

TEST(Listener3DMatrix, TheCentreFlagSilencesOnlyALayoutsCentreChannel) {
  Placement surround(kSpeakers5Point1, 6);
  surround.emitter.channelCount = 2;
  // Row 2 is the centre and each row holds two channels, so its entries are 2 x 2 and 2 x 2 + 1.
  EXPECT_GT(surround.Matrix()[2 * 2], 0.0f);
  surround.settings.flags |= Calc3DSettings::kCenterSilent;
  const std::vector<float> silent = surround.Matrix();
  EXPECT_EQ(silent[2 * 2 + 0], 0.0f);
  EXPECT_EQ(silent[2 * 2 + 1], 0.0f);
  EXPECT_GT(silent[0], 0.0f);

  Placement quad(kSpeakersQuad, 4);
  const std::vector<float> plain = quad.Matrix();
  quad.settings.flags |= Calc3DSettings::kCenterSilent;
  EXPECT_EQ(quad.Matrix(), plain);
}

TEST(Listener3DMatrix, InsideTheInnerRadiusThePanValuesMoveHalfWayTowardsPi) {
  Placement p(kSpeakersWide, 2);
  p.emitter.position = Vector3(5, 0, 0);
  const std::vector<float> outside = p.Matrix();
  // At 5 m the gain is 1 / (1 + 5). With the emitter exactly to the right, the right speaker gets
  // all of it.
  const float gain = 1.0f / 6.0f;
  EXPECT_NEAR(outside[0], 0.0f, 1e-6f);
  EXPECT_NEAR(outside[1], gain, 1e-6f);
  p.emitter.innerRadius = 10.0f;
  const std::vector<float> inside = p.Matrix();
  // 5 m is half the inner radius of 10, so the left value moves from 0 to pi / 2 while the right
  // is already at pi. Both are cubed and normalised, which gives about 0.124 and 0.992 before the
  // gain. The sound opens up to the left only slightly.
  const float left = std::pow(0.5f * kPi, 3.0f);
  const float right = std::pow(kPi, 3.0f);
  const float norm = std::sqrt(left * left + right * right);
  EXPECT_NEAR(inside[0], left / norm * gain, 1e-6f);
  EXPECT_NEAR(inside[1], right / norm * gain, 1e-6f);
}

TEST(Listener3DMatrix, ChannelsBeyondTheLayoutsSpeakersStaySilent) {
  Placement p(kSpeakersStereo, 4);
  const std::vector<float> matrix = p.Matrix();
  EXPECT_GT(matrix[0], 0.0f);
  EXPECT_EQ(matrix[2], 0.0f);
  EXPECT_EQ(matrix[3], 0.0f);
  // An unknown layout has no speakers, yet the matrix is still cleared: the entries are 0, not the
  // -1 they started with.
  Placement unknown(3, 2);
  for (const float value : unknown.Matrix()) EXPECT_EQ(value, 0.0f);
}

TEST(Listener3DMatrix, TheLowFrequencyCurveScalesTheLowFrequencyRow) {
  const EmitterCurvePoint half[] = {{0.0f, 0.5f}, {1.0f, 0.5f}};
  const EmitterDistanceCurve curve{2, half};
  Placement p(kSpeakers5Point1, 6);
  // Set before the first matrix is taken, so the two runs differ only in the low-frequency curve.
  // At 9 of 100 m the emitter lies well within the flat 0.5.
  p.emitter.curveDistanceScaler = 100.0f;
  const std::vector<float> plain = p.Matrix();
  p.emitter.lfeCurve = &curve;
  const std::vector<float> scaled = p.Matrix();
  EXPECT_NEAR(scaled[3], 0.5f * plain[3], 1e-7f);
  EXPECT_EQ(scaled[0], plain[0]);
}

// The cone's angle is taken from the direction listener to emitter, so an
// emitter is heard at its inner volume where that direction runs along its
// front.
TEST(Listener3DMatrix, AMonoEmitterOutsideItsConeCanFallSilent) {
  // The full angles are 90 and 180 degrees, so the outer volume of 0 applies from 90 degrees off
  // the front. The first front is 180 degrees from the listener-to-emitter direction, the second
  // 0.
  const EmitterCone cone{kPi / 2, kPi, 1.0f, 0.0f};
  Placement p(kSpeakersStereo, 2);
  p.emitter.cone = &cone;
  p.emitter.front = Vector3(0, 0, -1);
  for (const float value : p.Matrix()) EXPECT_EQ(value, 0.0f) << "its front against the direction";
  p.emitter.front = Vector3(0, 0, 1);
  EXPECT_NEAR(RowLength(p.Matrix()), 0.1f, 1e-5f);
}

TEST(Listener3DMatrix, AChannelCountBeyondEightLeavesTheMatrixAlone) {
  // The ninth destination makes the whole call refuse its work, so even the eight channels the
  // layout does have keep their -1.
  Placement p(kSpeakers7Point1, 9);
  for (const float value : p.Matrix()) EXPECT_EQ(value, -1.0f);
}

TEST(ConeGainTest, TheGainGoesLinearlyFromInnerToOuterOverTheHalfAngles) {
  // The limits are half the cone's angles, pi / 4 and pi / 2. An angle of 3 pi / 8 is midway
  // between them, so the gain is midway too: (1 + 0.2) / 2 = 0.6.
  const EmitterCone cone{kPi / 2, kPi, 1.0f, 0.2f};
  const Vector3 front(0, 0, 1);
  const struct {
    float angle;
    float gain;
  } cases[] = {
      {0.0f, 1.0f}, {kPi / 8, 1.0f}, {3 * kPi / 8, 0.6f}, {kPi * 0.75f, 0.2f}, {kPi, 0.2f}};
  for (const auto& c : cases)
    EXPECT_NEAR(ConeGain(Vector3(std::sin(c.angle), 0, std::cos(c.angle)), front, cone), c.gain,
                1e-5f)
        << c.angle;
}

TEST(EvaluateDistanceCurveTest, TwoPointsHoldTheirEndsAndLongerCurvesAreZeroOutside) {
  // Distances are divided by the scaler of 10 first. 4 m becomes 0.4, midway from 0.2 to 0.6, so
  // the value is 0.6. At 10 m, the scaler itself, even the two-point curve gives 0 instead of
  // holding its end, and a curve of one point gives 0 as well.
  const EmitterCurvePoint two[] = {{0.2f, 0.8f}, {0.6f, 0.4f}};
  const EmitterCurvePoint three[] = {{0.2f, 1.0f}, {0.5f, 0.5f}, {0.8f, 0.25f}};
  const EmitterDistanceCurve twoPoints{2, two};
  const EmitterDistanceCurve threePoints{3, three};
  const EmitterDistanceCurve onePoint{1, two};
  const struct {
    const EmitterDistanceCurve* curve;
    float distance;
    float value;
  } cases[] = {
      {&twoPoints, 1.0f, 0.8f},    {&twoPoints, 9.0f, 0.4f},     {&twoPoints, 4.0f, 0.6f},
      {&twoPoints, 10.0f, 0.0f},   {&threePoints, 1.0f, 0.0f},   {&threePoints, 9.0f, 0.0f},
      {&threePoints, 3.5f, 0.75f}, {&threePoints, 6.5f, 0.375f}, {&onePoint, 1.0f, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(EvaluateDistanceCurve(c.distance, 10.0f, *c.curve), c.value, 1e-6f) << c.distance;
}

TEST(DopplerTest, TheRatioFollowsTheVelocitiesAlongTheLineAndIsOneWhereUndefined) {
  Listener3D listener;
  Emitter3D emitter;
  emitter.position = Vector3(0, 0, 10);
  // Moving towards the listener at 10 m/s gives 343.21 / (343.21 - 10), about 1.03.
  emitter.velocity = Vector3(0, 0, -10);
  EXPECT_NEAR(listener.CalculateDoppler(emitter), 343.21f / 333.21f, 1e-5f)
      << "coming closer sounds higher";
  emitter.velocity = Vector3(5, 0, 0);
  EXPECT_FLOAT_EQ(listener.CalculateDoppler(emitter), 1.0f) << "across the line nothing changes";
  // At the speed of sound the divisor becomes 0, and the fallback of 1 stands in for the undefined
  // ratio.
  emitter.velocity = Vector3(0, 0, -343.21f);
  EXPECT_FLOAT_EQ(listener.CalculateDoppler(emitter), 1.0f) << "a ratio that is no number";
  emitter.position = Vector3(0, 0, 0);
  emitter.velocity = Vector3(0, 0, -10);
  EXPECT_FLOAT_EQ(listener.CalculateDoppler(emitter), 1.0f) << "at the listener";

  Calc3DSettings settings;
  settings.flags = Calc3DSettings::kDoppler;
  Calc3DOutput output;
  // Cleared to a value the calculation would not give, so the expected ratio must have been
  // written by Calculate.
  output.dopplerRatio = 0.0f;
  emitter.position = Vector3(0, 0, 10);
  listener.Calculate(emitter, settings, output);
  EXPECT_NEAR(output.dopplerRatio, 343.21f / 333.21f, 1e-5f);
}

TEST(SpeakerLayoutTest, EachKindHasItsSpeakersAndItsCentreAndLowFrequencyChannels) {
  const struct {
    uint32_t kind;
    int32_t speakers;
    int32_t center;
  } cases[] = {{kSpeakersMono, 1, -1},    {kSpeakersStereo, 2, -1}, {kSpeakersWide, 2, -1},
               {kSpeakers2Point1, 3, -1}, {kSpeakersQuad, 4, -1},   {kSpeakersSurround, 4, -1},
               {kSpeakers4Point1, 5, 2},  {kSpeakers5Point1, 6, 2}, {kSpeakers6Point1, 7, 2},
               {kSpeakers7Point1, 8, 2},  {kSpeakersNone, 0, -1},   {3, 0, -1}};
  for (const auto& c : cases) {
    Vector3 directions[kMaxSpeakers];
    EXPECT_EQ(SpeakerLayoutDirections(c.kind, directions), c.speakers) << c.kind;
    EXPECT_EQ(CenterChannelIndex(c.kind), c.center) << c.kind;
    // The layouts with a centre are the same ones that report a low-frequency channel, at index 3.
    // The three-speaker 2.1 layout reports neither.
    EXPECT_EQ(LfeChannelIndex(c.kind), c.center < 0 ? -1 : 3) << c.kind;
  }
  Vector3 surround[kMaxSpeakers];
  SpeakerLayoutDirections(kSpeakers5Point1, surround);
  // The low-frequency speaker has a zero vector for its direction, as it stands on no side. The
  // next one is behind and to the left at 45 degrees, with both x and z at -0.7071.
  EXPECT_EQ(surround[3].SquaredSize(), 0.0f);
  EXPECT_FLOAT_EQ(surround[4].x, -0.70710677f);
  EXPECT_FLOAT_EQ(surround[4].z, -0.70710677f);
}

TEST(RotateAroundAxisTest, AQuarterTurnAboutUpTurnsTheFrontToTheRight) {
  const Vector3 turned = RotateAroundAxis(Vector3(0, 1, 0), kPi / 2, Vector3(0, 0, 1));
  EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
  EXPECT_NEAR(turned.y, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
  // A vector along the axis is unchanged by a turn of any angle, so this checks the part of the
  // rotation that the quarter turn above, at right angles to its axis, does not use.
  const Vector3 same = RotateAroundAxis(Vector3(0, 1, 0), 1.0f, Vector3(0, 1, 0));
  EXPECT_NEAR(same.y, 1.0f, 1e-6f);
}

}  // namespace
