// The rain's ripple simulation from a seeded random state: the free-cell
// pools, the spawning spread over the layers with its carried remainder,
// the lives, the ripples drawn per layer and the layer targets' sizes.

#include "src/postprocess/rain_ripples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "src/postprocess/effect_support.h"

namespace zrn {
namespace {

using Sim = RainRipplesSimulator;

// Steps a seeded ripple simulation and checks its bookkeeping against worked numbers. The random
// state is set before Init, which draws from it to shuffle the free cells. Advance then ages
// ripples, returns the cells of expired ones and starts new ones, and FillLayerConstants writes
// one layer's ripples into the array that LayerConstants returns. Cells and lives come from random
// draws, so the tests assert counts, ranges and conservation instead of particular ripples. The
// rules for spreading, life and target size are static and need no simulator.
class Ripples : public ::testing::Test {
 protected:
  Ripples() {
    SharedRandomState() = 12345;
    sim_.Init();
  }
  size_t Live() const {
    size_t total = 0;
    for (uint32_t i = 0; i < Sim::kLayerCount; ++i) total += sim_.LayerAt(i).ripples.size();
    return total;
  }
  // A cell is free or held by one ripple of its layer, never both or twice.
  void ExpectCellsConserved() const {
    for (uint32_t i = 0; i < Sim::kLayerCount; ++i) {
      const Sim::Layer& layer = sim_.LayerAt(i);
      // Entries past freeCount are stale, so just the front of the array counts as free.
      std::multiset<uint16_t> cells(layer.freeCells.begin(),
                                    layer.freeCells.begin() + layer.freeCount);
      for (const Sim::Ripple& ripple : layer.ripples) cells.insert(ripple.cell);
      EXPECT_EQ(cells.size(), Sim::kCellCount) << "layer " << i;
      // The multiset's size misses a lost cell that is offset by a duplicated one; the set's size
      // catches it.
      EXPECT_EQ(std::set<uint16_t>(cells.begin(), cells.end()).size(), Sim::kCellCount)
          << "layer " << i;
    }
  }
  Sim sim_;
};

TEST_F(Ripples, InitShufflesEveryCellOfFourLayersIntoTheirPools) {
  ASSERT_EQ(sim_.LayerCount(), 4);
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i) {
    const Sim::Layer& layer = sim_.LayerAt(i);
    EXPECT_EQ(layer.freeCount, 1024);
    EXPECT_EQ(layer.capacity, 64u);
    std::vector<uint16_t> sorted(layer.freeCells.begin(), layer.freeCells.end());
    std::sort(sorted.begin(), sorted.end());
    // A cell packs its row in the high byte and its column in the low one, so sorted index 33
    // holds 0x101, not 33.
    for (uint32_t row = 0; row < 32; ++row)
      for (uint32_t column = 0; column < 32; ++column)
        ASSERT_EQ(sorted[32 * row + column], (row << 8) | column);
    // Counts cells still at their unshuffled index, where index 1 would hold 0x100.
    int32_t inPlace = 0;
    for (uint32_t a = 0; a < 32; ++a)
      for (uint32_t b = 0; b < 32; ++b) inPlace += layer.freeCells[32 * a + b] == ((b << 8) | a);
    EXPECT_LT(inPlace, 512) << "shuffled from the order (b << 8) | a";
  }
  // Layers draw from one running random state, so their shuffles differ.
  EXPECT_NE(sim_.LayerAt(0).freeCells, sim_.LayerAt(1).freeCells);
}

struct SpreadCase {
  int32_t count;
  uint32_t start;
  std::array<int32_t, 4> expected;
};

class SpawnSpread : public ::testing::TestWithParam<SpreadCase> {};

// With 5 from layer 3, layer 0 gets 5/4 = 1, layer 1 gets 4/3 = 1, layer 2 gets 3/2 = 1, and the
// start keeps the remaining 2.
TEST_P(SpawnSpread, SharesTheCountOverTheOtherLayersThenTheStart) {
  EXPECT_EQ(Sim::SpreadSpawns(GetParam().count, GetParam().start), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SpawnSpread,
    ::testing::Values(SpreadCase{8, 2, {2, 2, 2, 2}}, SpreadCase{1, 1, {0, 1, 0, 0}},
                      // 2/4 = 0, 2/3 = 0, 2/2 = 1 to the third after the start.
                      SpreadCase{2, 1, {1, 1, 0, 0}}, SpreadCase{5, 3, {1, 1, 1, 2}},
                      SpreadCase{0, 0, {0, 0, 0, 0}}));

// The cases fit 250 * dt * rate starts: 0.003 at rate 2 gives 1.5, which rounds to 2 and leaves
// -0.5 owed to the next step.
struct AdvanceCase {
  float dt;
  float rate;
  size_t started;
  float remainder;
};

class SpawnRounding : public Ripples, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(SpawnRounding, RoundsHalvesToEvenAndCarriesTheRest) {
  const AdvanceCase& c = GetParam();
  sim_.Advance(c.dt, c.rate);
  EXPECT_EQ(Live(), c.started);
  EXPECT_FLOAT_EQ(sim_.SpawnRemainder(), c.remainder);
}

INSTANTIATE_TEST_SUITE_P(Frames, SpawnRounding,
                         ::testing::Values(AdvanceCase{0.016f, 2, 8, 0},
                                           AdvanceCase{0.001f, 2, 0, 0.5f},
                                           AdvanceCase{0.003f, 2, 2, -0.5f},
                                           AdvanceCase{0.1f, 0, 0, 0}));

TEST_F(Ripples, EightAFrameGoTwoToEachLayerAndAHalfIsCarriedToTheNextFrame) {
  sim_.Advance(0.016f, 2);
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i) EXPECT_EQ(sim_.LayerAt(i).ripples.size(), 2u);
  Sim other;
  SharedRandomState() = 1;
  other.Init();
  // The first 0.5 rounds to even, giving 0 starts; carried over, it makes the second step's sum
  // exactly 1.
  other.Advance(0.001f, 2);
  other.Advance(0.001f, 2);
  size_t live = 0;
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i) live += other.LayerAt(i).ripples.size();
  EXPECT_EQ(live, 1u) << "two halves make one ripple";
  EXPECT_FLOAT_EQ(other.SpawnRemainder(), 0.0f);
}

TEST_F(Ripples, WithoutRainTheLiveRipplesAgeOutWithinSixTenths) {
  sim_.Advance(0.016f, 2);
  ASSERT_EQ(Live(), 8u);
  sim_.Advance(0.3f, 0);
  // The two steps add up to 0.601, just past the longest life of 0.6.
  sim_.Advance(0.301f, 0);
  EXPECT_EQ(Live(), 0u);
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i) EXPECT_EQ(sim_.LayerAt(i).freeCount, 1024);
  ExpectCellsConserved();
}

TEST(RippleLife, TheDrawsEndsAreFourAndSixTenths) {
  EXPECT_FLOAT_EQ(Sim::LifeOfDraw(0), 0.4f);
  EXPECT_FLOAT_EQ(Sim::LifeOfDraw(32767), 0.6f);
}

TEST_F(Ripples, ALifeOfExactlyZeroIsKeptAndDrawnWithNoWeightForOneStep) {
  sim_.Advance(0.004f, 1);  // one ripple
  ASSERT_EQ(Live(), 1u);
  uint32_t layer = 0;
  while (sim_.LayerAt(layer).ripples.empty()) ++layer;
  const float life = sim_.LayerAt(layer).ripples[0].life;
  ASSERT_GE(life, 0.4f);
  ASSERT_LE(life, 0.6f);
  // Stepping by the life itself leaves exactly 0 without rounding error; a ripple goes once its
  // life is below zero.
  sim_.Advance(life, 0);
  ASSERT_EQ(sim_.LayerAt(layer).ripples.size(), 1u);
  EXPECT_EQ(sim_.LayerAt(layer).ripples[0].life, 0.0f);
  ASSERT_EQ(sim_.FillLayerConstants(layer), 1u);
  // Two rows of four floats precede the ripples, so index 10 is the third float of the first
  // ripple.
  EXPECT_EQ(sim_.LayerConstants()[4 * 2 + 2], 0.0f);
  sim_.Advance(0.001f, 0);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(Ripples, AFullLayerStartsNothingUntilARippleExpiresAndItsListGrowsByTwiceAndOne) {
  // 5,000 starts: every layer fills its 1,024 cells, the rest is skipped.
  sim_.Advance(1.0f, 20);
  // A quarter of 5,000 is 1,250, more than a layer's 1,024 cells. The step of 1.0 outlasts any
  // life, yet the new ripples remain, because a step does not age those it starts.
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i) {
    EXPECT_EQ(sim_.LayerAt(i).ripples.size(), 1024u);
    EXPECT_EQ(sim_.LayerAt(i).freeCount, 0);
    // 64, 129, 259, 519, 1039.
    EXPECT_EQ(sim_.LayerAt(i).capacity, 1039u);
  }
  ExpectCellsConserved();
  sim_.Advance(0.0f, 20);
  EXPECT_EQ(Live(), 4096u);
  // After 0.6 s all expire and the cells go back; then spawning resumes.
  sim_.Advance(0.61f, 0);
  EXPECT_EQ(Live(), 0u);
  ExpectCellsConserved();
  sim_.Advance(0.016f, 2);
  EXPECT_EQ(Live(), 8u);
}

TEST_F(Ripples, OnlyTheFirstOneHundredEightyOfALayerAreDrawnInListOrder) {
  // The second batch arrives after the first has aged by 0.4, the shortest life, so both overlap
  // at about 200 a layer, above the 180 limit.
  sim_.Advance(0.4f, 4);  // 400 starts, about 100 a layer
  sim_.Advance(0.0f, 0);
  sim_.Advance(0.4f, 4);
  uint32_t layer = 0;
  for (uint32_t i = 0; i < Sim::kLayerCount; ++i)
    if (sim_.LayerAt(i).ripples.size() > sim_.LayerAt(layer).ripples.size()) layer = i;
  const Sim::Layer& drawn = sim_.LayerAt(layer);
  ASSERT_GT(drawn.ripples.size(), 180u);
  ASSERT_EQ(sim_.FillLayerConstants(layer), 180u);
  const auto& constants = sim_.LayerConstants();
  EXPECT_FLOAT_EQ(constants[4], 1.0f / 32);
  EXPECT_FLOAT_EQ(constants[5], 1.0f / 64);
  // The first and last drawn ripples, in rows 2 and 181, catch a wrong offset or order.
  for (const uint32_t j : {0u, 179u}) {
    const Sim::Ripple& ripple = drawn.ripples[j];
    const float* const row = constants.data() + 4 * (2 + j);
    EXPECT_EQ(row[0], static_cast<float>(ripple.cell & 0xff));
    EXPECT_EQ(row[1], static_cast<float>(ripple.cell >> 8));
    EXPECT_FLOAT_EQ(row[2], ripple.life * ripple.inverseLife);
  }
}

// 1920x1080 halves once to 960x540, as another halving would give 480x270; 800x600 stays whole
// because its half is already under 512.
TEST(RippleLayers, TargetsAreThePowerOfTwoFractionNotBelowFiveHundredTwelve) {
  const TargetSize full = Sim::LayerTargetSize(1920, 1080);
  EXPECT_EQ(full.width, 960u);
  EXPECT_EQ(full.height, 540u);
  const TargetSize small = Sim::LayerTargetSize(800, 600);
  EXPECT_EQ(small.width, 800u);
  EXPECT_EQ(small.height, 600u);
}

}  // namespace
}  // namespace zrn
