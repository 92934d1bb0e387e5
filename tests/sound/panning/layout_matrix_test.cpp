/*
 * Checks the matrices that spread one or two source channels over the speakers of a layout.
 * Entries are stored by destination, then by source, so the entry for destination d and source s
 * is at d x sources + s. Each test fills a matrix with a known value, lets one function write to
 * its view and compares the whole. Whatever was not written shows up as the fill value, and a
 * guard float behind the end reveals a write too far.
 */
#include "sound/panning/layout_matrix.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound/panning/speaker_layout.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using namespace Sound;

struct Matrix {
  std::vector<float> values;
  MatrixView view;

  // One float more than the matrix needs serves as the guard. values has to be declared before
  // view, as view keeps its data pointer; a copied Matrix would still point into the original's
  // storage.
  Matrix(int32_t sources, int32_t destinations, float fill = 0.0f)
      : values(static_cast<size_t>(sources * destinations) + 1, fill),
        view{values.data(), sources, destinations} {}
  // The entries, without the guard entry past the end.
  std::vector<float> Entries() const { return {values.begin(), values.end() - 1}; }
  float Guard() const { return values.back(); }
};

TEST(LayoutMatrix, AMonoWaveOnFivePointOneTakesTheCornersAndTheCentre) {
  Matrix m(1, 6);
  LayoutMatrixMono(CornerGains{1, 1, 0, 0, 0.5f}, kSpeakers5Point1, m.view);
  EXPECT_EQ(m.Entries(), (std::vector<float>{1, 1, 0.5f, 0, 0, 0}));
}

TEST(LayoutMatrix, EachLayoutWritesOnlyItsOwnChannels) {
  // Five different gains make the origin of each entry visible. The four-corner layouts use the
  // first four in order, while the stereo layout takes the second and third. The fifth goes to the
  // centre.
  const CornerGains gains{1, 2, 3, 4, 5};
  // On 5.1 with two sources the centre gain is split, 5 / 2 = 2.5 from each. The last pair of 7.1
  // gets a fifth of the back gains from a mono wave (3 x 0.2 = 0.6) and a quarter from a stereo
  // one (3 x 0.25 = 0.75).
  const struct {
    uint32_t kind;
    int32_t sources;
    int32_t destinations;
    std::vector<float> entries;
  } cases[] = {
      {kSpeakersMono, 1, 1, {1}},
      {kSpeakersMono, 2, 1, {0, 0}},
      {kSpeakersStereo, 1, 2, {2, 3}},
      {kSpeakers2Point1, 1, 3, {2, 3, 0}},
      {kSpeakersSurround, 2, 4, {2, 0, 0, 3, 0, 0, 0, 0}},
      {kSpeakersQuad, 1, 4, {1, 2, 3, 4}},
      {kSpeakersQuad, 2, 4, {1, 0, 0, 2, 3, 0, 0, 4}},
      {kSpeakers4Point1, 1, 5, {1, 2, 0, 3, 4}},
      {kSpeakers5Point1, 2, 6, {1, 0, 0, 2, 2.5f, 2.5f, 0, 0, 3, 0, 0, 4}},
      {kSpeakers7Point1, 1, 8, {1, 2, 5, 0, 3, 4, 0.6f, 0.8f}},
      {kSpeakers7Point1, 2, 8, {1, 0, 0, 2, 2.5f, 2.5f, 0, 0, 3, 0, 0, 4, 0.75f, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    Matrix m(c.sources, c.destinations);
    if (c.sources == 1) {
      LayoutMatrixMono(gains, c.kind, m.view);
    } else {
      LayoutMatrixStereo(gains, c.kind, m.view);
    }
    EXPECT_EQ(m.Entries(), c.entries) << c.kind << " with " << c.sources;
  }
}

TEST(LayoutMatrix, AnUnknownLayoutIsReportedAndWritesNothing) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  Matrix m(2, 2, 7.0f);
  LayoutMatrixStereo(CornerGains{1, 1, 1, 1, 1}, 3, m.view);
  EXPECT_EQ(m.Entries(), (std::vector<float>{7, 7, 7, 7}));
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF, "Unknown speakers configuration"));
}

TEST(LayoutMatrix, NothingIsWrittenPastTheMatrixsChannels) {
  // The 7.1 layout has eight channels, but the view has room for two, so the rest must be dropped.
  Matrix mono(1, 2, 9.0f);
  LayoutMatrixMono(CornerGains{1, 1, 1, 1, 1}, kSpeakers7Point1, mono.view);
  EXPECT_EQ(mono.Entries(), (std::vector<float>{1, 1}));
  EXPECT_EQ(mono.Guard(), 9.0f);
  Matrix stereo(2, 1, 9.0f);
  DefaultMatrix(stereo.view);
  // The left source lands on the single destination. The right source's entry would belong to a
  // second row that does not exist, and the entry next to the left one is not cleared but keeps
  // its 9.
  EXPECT_EQ(stereo.Entries(), (std::vector<float>{1, 9}));
  EXPECT_EQ(stereo.Guard(), 9.0f);
}

TEST(SpreadMatrixTest, ASpreadSoundIsEvenOnTheCornersWithALowerCentre) {
  Matrix stereoOnMono(2, 1, 7.0f);
  SpreadMatrix(1.0f, kSpeakersMono, stereoOnMono.view);
  EXPECT_EQ(stereoOnMono.Entries(), (std::vector<float>{0, 0}))
      << "a stereo sound on a mono layout is silent";
  Matrix surround(1, 6, 7.0f);
  SpreadMatrix(0.5f, kSpeakers5Point1, surround.view);
  // The centre gets 0.4 of the corners' value, 0.5 x 0.4 = 0.2, and the low-frequency channel gets
  // nothing. As the fill was 7, the zero was written.
  EXPECT_EQ(surround.Entries(), (std::vector<float>{0.5f, 0.5f, 0.2f, 0, 0.5f, 0.5f}));
  for (const uint32_t kind : {kSpeakers2Point1, kSpeakersSurround}) {
    Matrix m(1, kind == kSpeakers2Point1 ? 3 : 4, 7.0f);
    SpreadMatrix(1.0f, kind, m.view);
    for (size_t d = 2; d < m.Entries().size(); ++d)
      EXPECT_EQ(m.Entries()[d], 0.0f) << kind << " channel " << d;
  }
}

TEST(DefaultMatrixTest, TheFrontPairCarriesTheSoundAndTheBackPairPastFiveChannels) {
  // One source is halved over the front pair, and with six destinations the back pair gets 0.8 of
  // the front: 0.5 x 0.8 = 0.4. Three sources have no default, so the zeros there are simply the
  // fill.
  const struct {
    int32_t sources;
    int32_t destinations;
    std::vector<float> entries;
  } cases[] = {
      {1, 2, {0.5f, 0.5f}},       {1, 6, {0.5f, 0.5f, 0, 0, 0.4f, 0.4f}},
      {2, 2, {1, 0, 0, 1}},       {2, 6, {1, 0, 0, 1, 0, 0, 0, 0, 0.8f, 0, 0, 0.8f}},
      {3, 2, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Matrix m(c.sources, c.destinations);
    DefaultMatrix(m.view);
    EXPECT_EQ(m.Entries(), c.entries) << c.sources << " to " << c.destinations;
  }
}

}  // namespace
