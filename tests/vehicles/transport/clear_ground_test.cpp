/*
 * Checks which grid cells around a position decide whether the ground there counts as clear, and
 * that the lookup stays on the grid. Both tests go through Grid, whose callback answers from a
 * sparse map and logs what it is asked for, so one test judges the answer and the other the reads.
 * Each position gets a fresh Grid, which keeps its reads apart from the last one's.
 */
#include "vehicles/transport/clear_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

// A 10 x 10 grid of 10 m cells with flags at chosen cells, recording every
// cell read.
struct Grid {
  // A cell without an entry reads as 0, so a test sets only the cells that matter.
  std::map<std::pair<int32_t, int32_t>, uint16_t> flags;
  std::vector<std::pair<int32_t, int32_t>> read;
  bool Clear(float x, float z) {
    return IsClearGroundAround(x, z, 10.0f, 10, [&](int32_t cx, int32_t cz) {
      read.emplace_back(cx, cz);
      const auto found = flags.find({cx, cz});
      return found != flags.end() ? found->second : uint16_t{0};
    });
  }
};

TEST(ClearGround, CellsWithinFiveMetresDecideByTheirFlags) {
  struct Case {
    uint16_t flags;
    float x;
    bool clear;
  };
  // From x 55 the reach of 5 m ends exactly at 60, where cell 6 begins, and that border still
  // counts as reached. There 0x2 blocks, and 0x4 blocks unless 0x8 is set with it.
  const Case cases[] = {
      {0x0, 55.0f, true},  {0x2, 55.0f, false}, {0x4, 55.0f, false}, {0x4 | 0x8, 55.0f, true},
      {0x1, 55.0f, true},  {0x8, 55.0f, true},
      // The flagged cell (6, 5) lies 6 m away from x 54: not looked at.
      {0x2, 54.0f, true},  {0x2, 56.0f, false}};
  for (const Case& c : cases) {
    Grid grid;
    grid.flags[{6, 5}] = c.flags;
    EXPECT_EQ(grid.Clear(c.x, 55.0f), c.clear) << c.flags << " at " << c.x;
  }
}

TEST(ClearGround, AVehicleAtOrBeyondTheEdgeReadsOnlyCellsOfTheGrid) {
  for (const auto& [x, z] : std::vector<std::pair<float, float>>{
           {0.0f, 0.0f}, {99.9f, 99.9f}, {-40.0f, 50.0f}, {500.0f, -500.0f},
           {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {std::numeric_limits<float>::infinity(), 1.0f}}) {
    Grid grid;
    grid.Clear(x, z);
    // Without this a lookup that read nothing would pass the loop below unchecked.
    ASSERT_FALSE(grid.read.empty());
    for (const auto& [cx, cz] : grid.read) {
      EXPECT_TRUE(cx >= 0 && cx < 10 && cz >= 0 && cz < 10) << x << "," << z << " read " << cx << "," << cz;
    }
  }
  // A position 30 m outside the grid is still decided by the corner cell.
  Grid edge;
  edge.flags[{0, 0}] = 0x2;
  EXPECT_FALSE(edge.Clear(-30.0f, -30.0f));
  // With 0 cells the answer is clear, although the callback would return a blocking 2.
  EXPECT_TRUE(IsClearGroundAround(0.0f, 0.0f, 10.0f, 0, [](int32_t, int32_t) { return uint16_t{2}; }));
}

}  // namespace
