/*
 * Checks what a Landscape reads at and beyond the borders of its terrain and land grids, and that
 * a grid of a single cell works.
 */
#include <gtest/gtest.h>

#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "tests/landscape/landscape_fixture.h"

namespace {

using SceneryEdgesTest = vorn::test::LandscapeFixture;

TEST_F(SceneryEdgesTest, CellsJustOutsideTheGridReadTheBorder) {
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(8, 8, 16, 16, 50));
  Scenery& scenery = landscape.GetScenery();
  for (int z = 0; z < 16; ++z) {
    // Each height encodes its cell, so a result names the sample read: 315 is x = 15, z = 3.
    for (int x = 0; x < 16; ++x) scenery.SetHeight(x, z, static_cast<float>(x + 100 * z));
  }
  // With every bit set, the result outside the grid shows exactly which bits are let through.
  scenery._cellFlags.Set(0, 3, 0xFFFF);
  scenery._cellFlags.Set(7, 7, 0x1234);
  struct HeightCase {
    int x, z;
    float height;
  };
  // Index -1 and index = size are outside: the nearest border sample.
  const HeightCase heights[] = {{-1, 3, 300}, {16, 3, 315}, {4, -1, 4}, {4, 16, 1504}, {-1, -1, 0}, {16, 16, 1515}};
  for (const HeightCase& c : heights) EXPECT_EQ(landscape.GetGridSample(c.x, c.z), c.height) << c.x << ", " << c.z;
  // Outside the land grid only the bits 0x63 of the border cell's flags.
  EXPECT_EQ(landscape.GetCellFlagsSample(-1, 3), 0x63);
  EXPECT_EQ(landscape.GetCellFlagsSample(0, 3), 0xFFFF);
  // Both indices are drawn back to cell (7, 7), and 0x1234 & 0x63 leaves 0x20.
  EXPECT_EQ(landscape.GetCellFlagsSample(8, 8), 0x1234 & 0x63);
}

TEST_F(SceneryEdgesTest, ALandOfOneCellHasLogarithmZero) {
  EXPECT_EQ(FloorLog2(1), 0);
  Landscape& landscape = NewLandscape();
  ASSERT_TRUE(landscape.SetDimensions(1, 1, 1, 1, 50));
  const Scenery& scenery = landscape.GetScenery();
  EXPECT_EQ(scenery._landRangeLog, 0);
  EXPECT_EQ(scenery._terrainRangeLog, 0);
  // One index is too large and the other negative, yet both lead to the only sample.
  EXPECT_EQ(landscape.GetGridSample(5, -5), landscape.GetGridSample(0, 0));
}

}  // namespace
