/*
 * Checks the heights made up for the ground beyond a terrain grid. OutsideTerrain is initialised
 * from a grid; inside it gives the grid's own heights, close outside a blend of the extended edge
 * with noise, and further out the noise alone. GetHeight serves as the measure for the bulk
 * methods FillTile, FillRect and FillHeights, which must agree with it sample by sample at the
 * fine steps. The later tests reach the same synthesis through a TerrainSynthesizer installed for
 * the Landscape, and compare grid samples and segment patches with it.
 */
#include "weather/outside_terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/math/grid_rect.h"
#include "landscape/land_segment.h"
#include "landscape/landscape.h"
#include "landscape/terrain_synthesizer.h"
#include "tests/landscape/world_parameters_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace {

// Large enough for the synthesis, which refuses a side of 40 below. Several tests write out
// numbers that follow from 64, such as the last cell 63, so they have to change along with it.
constexpr int kSide = 64;
constexpr float kCell = 50;

float Easing(float s) { return s / 3 + 2 * s * s - 4.0f / 3.0f * s * s * s; }

// A tilted grid with a small ripple, so that every direction and edge
// differs.
float GridHeight(int x, int z) { return 0.5f * static_cast<float>(x) + 0.25f * static_cast<float>(z) + static_cast<float>((x * 7 + z * 3) % 5); }

class OutsideTerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heights_.resize(kSide * kSide);
    for (int z = 0; z < kSide; ++z) {
      // Stored row by row, with z choosing the row; the tests' other grids and the filled tiles
      // are indexed in the same way.
      for (int x = 0; x < kSide; ++x) heights_[static_cast<size_t>(z * kSide + x)] = GridHeight(x, z);
    }
    ASSERT_TRUE(terrain_.Init(heights_.data(), kSide, kSide, kSide, kCell));
  }
  // Declared before the terrain made from it, so it is destroyed after it.
  std::vector<float> heights_;
  OutsideTerrain terrain_;
};

// Where the two heights are equal, the cell lies outside the edge blend.
struct HeightCase {
  int x, z;
  float height;     // with the edge blend
  float synthetic;  // the noise alone
};

// Values from a separate implementation of the synthesis written from its
// description (double precision but for the band walk's single-precision
// slope sums, whose rounding picks the cells at exact halves), for the
// grid above.
TEST_F(OutsideTerrainTest, HeightsBeyondTheBorderFollowTheBandNoiseAndEdgeBlend) {
  // The cells cover the four sides, the corners and the far distance. (10, -63) is the last row
  // with any blend, so its two heights differ slightly, while (0, -64) has the noise alone.
  const HeightCase cases[] = {
      {10, -1, 4.721000f, 3.943604f},
      {30, -1, 14.694729f, 9.327748f},
      {0, -64, 7.361173f, 7.361173f},
      {-1, 20, 4.474867f, 6.163853f},
      {70, 5, 36.044514f, 20.455685f},
      {20, 70, 30.848544f, 19.538808f},
      {-3, -4, -1.700186f, 2.591709f},
      {66, -2, 32.599334f, 19.540085f},
      {-5, 67, 18.081551f, 16.533842f},
      {65, 68, 47.705831f, 26.590997f},
      {-200, 10, 14.448780f, 14.448780f},
      {500, -300, 30.924380f, 30.924380f},
      {-300, 500, 22.642806f, 22.642806f},
      {700, 200, 35.217186f, 35.217186f},
      {200, -500, 23.827709f, 23.827709f},
      {-40, -60, 6.767339f, 6.767339f},
      {10, -63, 8.233558f, 8.351075f},
      {-129, -1, 20.360092f, 20.360092f},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    // The noise is checked by itself first, so a failure tells whether the synthesis or the blend
    // is wrong.
    EXPECT_NEAR(terrain_.SyntheticHeight(c.x, c.z), c.synthetic, 2e-3f);
    EXPECT_NEAR(terrain_.GetHeight(c.x, c.z), c.height, 2e-3f);
  }
  // Inside the grid its own heights.
  EXPECT_EQ(terrain_.GetHeight(0, 0), GridHeight(0, 0));
  EXPECT_EQ(terrain_.GetHeight(63, 63), GridHeight(63, 63));
}

TEST_F(OutsideTerrainTest, OneCellOutTheEdgeIsExtendedAlongItsSlopeAndBlended) {
  // One cell out of 64 gives a weight of about 0.0057, so the first row outside is still almost
  // entirely the extended edge.
  const float e = Easing(1.0f / 64);
  for (int x : {0, 17, 63}) {
    SCOPED_TRACE(x);
    // The slope is the change of height per cell going outwards, so one cell out it is added once
    // to the border height.
    const float g = terrain_.EdgeSlope(OutsideTerrain::Edge::Top, x);
    const float n = terrain_.SyntheticHeight(x, -1);
    // The expected height is put together from the terrain's own slope and noise, so this checks
    // the blend and leaves those two to other tests.
    EXPECT_NEAR(terrain_.GetHeight(x, -1), (GridHeight(x, 0) + g) * (1 - e) + e * n, 1e-4f);
    // The far edges count their distance from the first cell beyond them.
    EXPECT_EQ(terrain_.GetHeight(kSide, x), GridHeight(kSide - 1, x));
  }
  // 64 or more cells out, and in the corner regions beyond 64 cells from
  // the corner, only the noise; (-200, 10) lies in no border band.
  for (const auto& [x, z] : {std::pair{10, -64}, {-64, 10}, {kSide + 64, 3}, {5, kSide + 100}, {-50, -50},
                             {kSide + 46, kSide + 46}, {-200, 10}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
    // Compared exactly: with no share of the edge left, both methods must return the same number.
    EXPECT_EQ(terrain_.GetHeight(x, z), terrain_.SyntheticHeight(x, z));
  }
}

TEST(OutsideTerrainEdges, SlopesSmoothTheLastFortyOneRowsAndColumns) {
  // Ones in the 21 rows and columns at each border, zeros further in: every
  // edge's slope is 0.05 of the smoothed step, 1 - (5.2 / 6.2)^21; a border
  // run of ones has no slope.
  std::vector<float> grid(kSide * kSide);
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) {
      // 0 to 20 and 43 to 63 are 21 cells on each side, which leaves a square of zeros 22 cells
      // wide in the middle.
      const bool border = x <= 20 || z <= 20 || x >= kSide - 21 || z >= kSide - 21;
      grid[static_cast<size_t>(z * kSide + x)] = border ? 1.0f : 0.0f;
    }
  }
  OutsideTerrain terrain;
  ASSERT_TRUE(terrain.Init(grid.data(), kSide, kSide, kSide, kCell));
  // The power is about 0.025, so the expected slope is about 0.975 x 0.05 = 0.0488.
  const float step = static_cast<float>((1 - std::pow(5.2 / 6.2, 21)) * 0.05);
  for (OutsideTerrain::Edge edge : {OutsideTerrain::Edge::Top, OutsideTerrain::Edge::Bottom, OutsideTerrain::Edge::Left,
                                    OutsideTerrain::Edge::Right}) {
    SCOPED_TRACE(static_cast<int>(edge));
    // At position 30 the run inwards from the edge meets ones and then zeros. At position 5 it
    // stays inside the neighbouring border of ones, so it finds no change.
    EXPECT_NEAR(terrain.EdgeSlope(edge, 30), step, 1e-6f);
    EXPECT_NEAR(terrain.EdgeSlope(edge, 5), 0.0f, 1e-6f);
  }
}

TEST_F(OutsideTerrainTest, BoundsOfARectangleSpanItsDirections) {
  // Straight out along +x the band holds columns 40 .. 62 of row 32.
  EXPECT_EQ(terrain_.DirectionIndex(1000, 32), 0);
  // The opposite direction is 256 indices away, so the index goes round the grid's middle.
  EXPECT_EQ(terrain_.DirectionIndex(-1000, 32), 256);
  const float lo = terrain_.DirectionMin(0);
  const float hi = terrain_.DirectionMax(0);
  // Both numbers come from GridHeight along row 32: column 40 gives 20 + 8 + 1 = 29, and column 61
  // gives 30.5 + 8 + 3 = 41.5.
  EXPECT_FLOAT_EQ(lo, 29.0f);
  EXPECT_FLOAT_EQ(hi, 41.5f);
  const float mid = (lo + hi) / 2;
  // The middle is 35.25 and the spread 12.5, so the upper bound is 35.25 + 12.109375 = 47.359375.
  // The lower bound is 23.140625 and then 2 less, 21.140625.
  EXPECT_FLOAT_EQ(terrain_.GetMaxHeight(1000, 32, 1010, 32), mid + 0.96875f * (hi - lo));
  EXPECT_FLOAT_EQ(terrain_.GetMinHeight(1000, 32, 1010, 32), mid - 0.96875f * (hi - lo) - 2);
  // A rectangle across several directions takes the widest of them.
  float wideLo = 0, wideHi = 0;
  terrain_.MinMax(-300, -300, 300, -200, wideLo, wideHi);
  EXPECT_LE(wideLo, mid - 0.96875f * (hi - lo));
  // The spread must be at least that of the single direction above, 24.21875.
  EXPECT_GE(wideHi - wideLo, 2 * 0.96875f * (hi - lo));
}

TEST_F(OutsideTerrainTest, TilesMatchTheSingleHeightsForTheFineSteps) {
  // Sized for step 1, the largest case. At a coarser step the samples are packed at the front, n
  // to a row, and the rest of the buffer is not compared.
  std::vector<float> tile(128 * 128);
  // The tiles lie at a corner, over the grid, beside each of several edges and far out, so inner,
  // blended and pure noise cells are all compared.
  for (const auto& [tx, tz] : {std::pair{-128, -128}, {0, 0}, {128, 0}, {-128, 0}, {0, 128}, {256, -384}}) {
    for (int step : {1, 2, 4}) {
      SCOPED_TRACE(std::to_string(tx) + ", " + std::to_string(tz) + " step " + std::to_string(step));
      ASSERT_TRUE(terrain_.FillTile(tile.data(), tx, tz, step));
      const int n = 128 / step;
      // Differences are counted and checked once, since a mistake could otherwise print up to
      // 16384 failures for one tile.
      int wrong = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const float expected = terrain_.GetHeight(tx + i * step, tz + j * step);
          wrong += std::fabs(tile[static_cast<size_t>(j * n + i)] - expected) > 1e-4f;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  // A part of a tile is packed with its own width.
  const OutsideTerrain::TileRect part{3, 5, 7, 2};
  // The part starts at column 3 and row 5 and is 7 wide and 2 high. Index 0 is therefore the cell
  // (-128 + 3, 5), and index 7 + 6 is the last cell of the second row, (-128 + 3 + 6, 6).
  ASSERT_TRUE(terrain_.FillTile(tile.data(), -128, 0, 1, &part));
  EXPECT_NEAR(tile[0], terrain_.GetHeight(-125, 5), 1e-4f);
  EXPECT_NEAR(tile[7 + 6], terrain_.GetHeight(-119, 6), 1e-4f);
}

TEST_F(OutsideTerrainTest, CoarseStepsDropOctavesAndOtherStepsSynthesizeNothing) {
  // Filled with 99, so a 0 read later was written by FillTile and not left over.
  std::vector<float> tile(128 * 128, 99.0f);
  ASSERT_TRUE(terrain_.FillTile(tile.data(), -384, 0, 3));
  // Far beyond the border nothing is made; the cells within 64 of it are
  // still blended from the edge.
  EXPECT_EQ(tile[0], 0.0f);
  ASSERT_TRUE(terrain_.FillTile(tile.data(), -128, 0, 3));
  // Rounded up, because 128 is not a multiple of 3: samples 0 to 42 make 43 to a row.
  const int n = (128 + 2) / 3;
  EXPECT_EQ(tile[0], 0.0f);  // x = -128, 128 cells out
  const int last = n - 1;    // x = -128 + 3 * 42 = -2
  const float e = Easing(2.0f / 64);
  const float edge = GridHeight(0, 0) + 2 * terrain_.EdgeSlope(OutsideTerrain::Edge::Left, 0);
  // Two cells out the edge has the weight 1 - e. The noise's share is missing at this step, so
  // nothing is added in its place.
  EXPECT_NEAR(tile[static_cast<size_t>(last)], edge * (1 - e), 1e-4f);

  // Step 16 keeps two octaves: inside the grid nothing changes, outside
  // the finer detail is gone.
  ASSERT_TRUE(terrain_.FillTile(tile.data(), 0, 0, 16));
  EXPECT_EQ(tile[0], GridHeight(0, 0));
  // A tile of 128 cells at step 16 has 8 samples to a row, so the fourth sample of the fourth row
  // is the cell (48, 48).
  EXPECT_EQ(tile[3 * 8 + 3], GridHeight(48, 48));
  ASSERT_TRUE(terrain_.FillTile(tile.data(), -512, -512, 16));
  int differing = 0;
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) differing += tile[static_cast<size_t>(j * 8 + i)] != terrain_.GetHeight(-512 + 16 * i, -512 + 16 * j);
  }
  // It is enough that some sample differs; how much the missing octaves change is not fixed here.
  EXPECT_GT(differing, 0);

  // Refused are a missing buffer, a step of 0, and a part that leaves its tile: column 120 plus 16
  // is 136, beyond 128.
  EXPECT_FALSE(terrain_.FillTile(nullptr, 0, 0, 1));
  EXPECT_FALSE(terrain_.FillTile(tile.data(), 0, 0, 0));
  const OutsideTerrain::TileRect beyond{120, 0, 16, 1};
  EXPECT_FALSE(terrain_.FillTile(tile.data(), 0, 0, 1, &beyond));
}

TEST_F(OutsideTerrainTest, RectanglesAcrossTileBordersAreJoinedFromTheirParts) {
  std::vector<float> rect(128 * 128);
  // Each rectangle crosses a tile border in both directions. The first one takes a quarter from
  // each of the four tiles that meet at (0, 0).
  for (const auto& [x, z, w, h, step] : {std::tuple{-64, -64, 128, 128, 1}, {-30, 100, 50, 60, 2}, {100, -8, 128, 16, 4}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z) + " step " + std::to_string(step));
    ASSERT_TRUE(terrain_.FillRect(rect.data(), x, z, w, h, step));
    // The result is packed with the rectangle's own sample count, rounded up: 50 x 60 cells at
    // step 2 make 25 columns and 30 rows.
    const int columns = (w + step - 1) / step;
    const int rows = (h + step - 1) / step;
    int wrong = 0;
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        wrong += std::fabs(rect[static_cast<size_t>(j * columns + i)] - terrain_.GetHeight(x + i * step, z + j * step)) > 1e-4f;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // A side may be at most one tile long, so 129 is refused. A start that is no multiple of the
  // step is refused too, here x = 1 with step 2.
  EXPECT_FALSE(terrain_.FillRect(rect.data(), 0, 0, 129, 4, 1));
  EXPECT_FALSE(terrain_.FillRect(rect.data(), 1, 0, 4, 4, 2));
}

TEST_F(OutsideTerrainTest, HeightRectanglesOfAnySizeAreJoinedFromTileSizedBlocks) {
  // The sizes need several blocks across, several blocks down, and a single cell, none of them
  // bound to the 128 of FillRect.
  for (const auto& [x, z, w, h] : {std::tuple{-150, -40, 300, 130}, {-7, 60, 5, 200}, {3, 3, 1, 1}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z) + " " + std::to_string(w) + " x " + std::to_string(h));
    // No real height comes near -1e9, so a cell that the joining skipped is counted as wrong.
    std::vector<float> heights(static_cast<size_t>(w) * static_cast<size_t>(h), -1e9f);
    ASSERT_TRUE(terrain_.FillHeights(heights.data(), x, z, w, h));
    int wrong = 0;
    for (int j = 0; j < h; ++j) {
      for (int i = 0; i < w; ++i) {
        wrong += std::fabs(heights[static_cast<size_t>(j * w + i)] - terrain_.GetHeight(x + i, z + j)) > 1e-4f;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  float one = 0;
  // An empty rectangle counts as a failure and not as nothing to do.
  EXPECT_FALSE(terrain_.FillHeights(&one, 0, 0, 0, 1));
  EXPECT_FALSE(OutsideTerrain().FillHeights(&one, 0, 0, 1, 1)) << "before Init";
}

TEST(OutsideTerrainInit, NoGridOrASmallOneMakesNoSynthesis) {
  OutsideTerrain terrain;
  EXPECT_FALSE(terrain.Init(nullptr, 64, 64, 64, kCell));
  // Without a grid there is no edge to continue either, so the height is 0.
  EXPECT_EQ(terrain.GetHeight(-5, 3), 0.0f);
  std::vector<float> small(40 * 40, 3.0f);
  EXPECT_FALSE(terrain.Init(small.data(), 40, 40, 40, kCell));
  // Init returns false for the small grid but still takes its heights, so cells inside can be read
  // although there is no synthesis.
  EXPECT_EQ(terrain.GetHeight(2, 2), 3.0f);
  EXPECT_EQ(terrain.SyntheticHeight(-300, 3), 0.0f);
  std::vector<float> tile(128 * 128);
  EXPECT_FALSE(terrain.FillTile(tile.data(), 0, 0, 1));
}

// The report log open while the test runs.
using OutsideTerrainSynthesizerTest = vorn::test::LandscapeFixture;

TEST_F(OutsideTerrainSynthesizerTest, ValuesThatAreNotNumbersKeepTheEdgeHeights) {
  // Opened before the first Build, so the refusals reported through LstF can be counted below.
  vorn::test::RecordingFrameFunctions log;
  OutsideTerrainSynthesizer synthesizer;
  Array2D<float> grid;
  grid.Dim(kSide, kSide);
  grid.Fill(4.0f);
  // The same grid is accepted first, so each refusal that follows is due to the one value changed
  // for it.
  EXPECT_NE(synthesizer.Build(grid, kSide, kSide, kCell), nullptr);
  EXPECT_EQ(synthesizer.Build(grid, kSide, kSide, std::numeric_limits<float>::infinity()), nullptr);
  // One bad cell is enough to refuse the whole grid; its position is unusual so that it can be
  // recognised in the message.
  grid(7, 9) = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(synthesizer.Build(grid, kSide, kSide, kCell), nullptr);
  Array2D<float> small;
  small.Dim(32, 32);
  EXPECT_EQ(synthesizer.Build(small, 32, 32, kCell), nullptr);
  const std::vector<std::string> lines = log.Texts(vorn::test::Slot::LstF);
  // One line for each refusal, in the order of the calls, and none for the successful Build. The
  // cell therefore stands in the second line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("(7, 9)"), std::string::npos) << lines[1];
}

// The Landscape of a world whose "OutsideTerrain" switches synthesis on.
class LandscapeOutsideTerrainTest : public world_parameters_test::WorldParametersTest {
 protected:
  // Makes a landscape with the test grid and a world whose config switches the synthesis on or
  // off. The order matters: the outside data are rebuilt last, once both the heights and the
  // world's settings are in place. A synthesizer has to be installed before this is called.
  Landscape& LandscapeWith(bool synth) {
    Landscape& landscape = NewLandscape();
    EXPECT_TRUE(landscape.SetDimensions(kSide, kSide, kSide, kSide, kCell));
    Scenery& scenery = landscape.GetScenery();
    for (int z = 0; z < kSide; ++z) {
      for (int x = 0; x < kSide; ++x) scenery.SetHeight(x, z, GridHeight(x, z));
    }
    const std::string members = std::string("class OutsideTerrain { enableTerrainSynth = ") + (synth ? "1" : "0") +
                                R"(; satellite = "s.paa"; class Layers { class Layer0 { nopx = "n.paa"; texture = "t.paa"; }; }; };)";
    // The two worlds get different names, so a test can make both, one after the other.
    landscape.ApplyOutsideTerrain(&WorldWith(synth ? "Synth" : "Plain", members));
    scenery.RebuildOutsideData();
    return landscape;
  }
};

TEST_F(LandscapeOutsideTerrainTest, GridSamplesBeyondTheBorderComeFromTheSynthesisWhenSwitchedOn) {
  // The synthesizer is a local that the installed pointer refers to, so the earlier one is kept
  // here to be put back at the end.
  OutsideTerrainSynthesizer synthesizer;
  TerrainSynthesizer* const previous = InstallTerrainSynthesizer(&synthesizer);
  std::vector<float> heights(kSide * kSide);
  for (int z = 0; z < kSide; ++z) {
    for (int x = 0; x < kSide; ++x) heights[static_cast<size_t>(z * kSide + x)] = GridHeight(x, z);
  }
  // Built directly from the same heights as the landscape, it supplies the expected slopes and
  // noise without going through the landscape.
  OutsideTerrain reference;
  ASSERT_TRUE(reference.Init(heights.data(), kSide, kSide, kSide, kCell));

  const Landscape& synth = LandscapeWith(true);
  const float e = Easing(1.0f / 64);
  EXPECT_NEAR(synth.GetGridSample(10, -1),
              (GridHeight(10, 0) + reference.EdgeSlope(OutsideTerrain::Edge::Top, 10)) * (1 - e) +
                  e * reference.SyntheticHeight(10, -1),
              1e-4f);
  EXPECT_EQ(synth.GetGridSample(10, -64), reference.SyntheticHeight(10, -64));
  EXPECT_EQ(synth.GetGridSample(-200, 10), reference.SyntheticHeight(-200, 10));
  EXPECT_EQ(synth.GetGridSample(12, 13), GridHeight(12, 13));

  const Landscape& plain = LandscapeWith(false);
  // Without the synthesis, a sample outside repeats the nearest border cell: (10, -1) reads (10,
  // 0) and (-200, 10) reads (0, 10).
  EXPECT_EQ(plain.GetGridSample(10, -1), GridHeight(10, 0));
  EXPECT_EQ(plain.GetGridSample(-200, 10), GridHeight(0, 10));
  // Put back before the local synthesizer is destroyed, so that later tests do not reach it.
  InstallTerrainSynthesizer(previous);
}

// A segment's outside patch takes the synthesized heights in tiles: the
// same heights the grid samples answer, inside and beyond the border.
TEST_F(LandscapeOutsideTerrainTest, ASegmentsOutsidePatchHoldsTheGridSamplesAcrossTheBorder) {
  OutsideTerrainSynthesizer synthesizer;
  TerrainSynthesizer* const previous = InstallTerrainSynthesizer(&synthesizer);
  // The synthesis is also switched off while the synthesizer stays installed, so the patch must
  // follow the world's setting just as the grid samples do.
  for (const bool synth : {true, false}) {
    SCOPED_TRACE(synth ? "synthesis on" : "synthesis off");
    const Landscape& landscape = LandscapeWith(synth);
    for (const GridRect& rect : {GridRect{-40, -8, -8, 24}, GridRect{50, 56, 80, 70}}) {
      OutsideHeightPatch patch;
      patch.Fill(landscape.GetScenery(), rect);
      // An empty patch would skip the loops and pass without comparing anything.
      ASSERT_GT(patch.width, 0);
      int wrong = 0;
      for (int z = patch.z0; z < patch.z0 + patch.height; ++z) {
        for (int x = patch.x0; x < patch.x0 + patch.width; ++x) {
          // The patch is addressed by grid coordinates and not from 0, so the same x and z serve
          // both sides.
          wrong += std::fabs(patch.At(x, z) - landscape.GetGridSample(x, z)) > 1e-4f;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  InstallTerrainSynthesizer(previous);
}

}  // namespace
