#include <gtest/gtest.h>

#include "exprscript/commands/handlers/economy_mission_world.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/base_world/landscape.h"

namespace vorn::test {
namespace {

TEST(MissionEconomyWorld, WithoutALandscapeTheWorldHasNoSize) {
  zrn::SetLandscape(nullptr);
  EXPECT_EQ(MissionEconomyWorld().TerrainWorldSize(), 0.0f);
}

// The economy centres its census and clamps its positions on this edge: it
// is the terrain grid's extent, whichever of the two grids is finer.
TEST(MissionEconomyWorld, TheSizeIsTheLoadedLandscapesTerrainExtent) {
  struct Case {
    int landRange;
    int terrainRange;
    float landGrid;
    float size;
  };
  for (const Case& c : {Case{16, 128, 50.0f, 800.0f}, Case{32, 32, 2.0f, 64.0f}, Case{64, 16, 10.0f, 640.0f}}) {
    LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
    ASSERT_TRUE(landscape->SetDimensions(c.landRange, c.landRange, c.terrainRange, c.terrainRange, c.landGrid));
    EXPECT_FLOAT_EQ(MissionEconomyWorld().TerrainWorldSize(), c.size)
        << c.landRange << " land cells of " << c.landGrid << " m over " << c.terrainRange << " terrain points";
    zrn::ForgetWorld(landscape.get());
    landscape.reset();
  }
  EXPECT_EQ(MissionEconomyWorld().TerrainWorldSize(), 0.0f) << "the released landscape is no longer asked";
}

}  // namespace
}  // namespace vorn::test
