// The frame's face budget as a level-of-detail factor, and what the terrain
// costs of it.

#include "scene/scene_complexity.h"

#include <gtest/gtest.h>

#include "engine/null_engine/engine_dummy.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace scene_complexity_test {

TEST(SceneComplexityTest, TheFactorRunsFromTheLowOneAt200000FacesTo03At1000000) {
  struct Case {
    float complexity;
    float farFactor;
    float factor;
  };
  const Case cases[] = {
      {200'000.0f, 4.0f, 0.03f},   // 0.1 / 4 is below the floor
      {50'000.0f, 4.0f, 0.03f},    //
      {1'000'000.0f, 4.0f, 0.3f},  //
      {5'000'000.0f, 4.0f, 0.3f},  //
      {600'000.0f, 4.0f, 0.165f},  // the midpoint
      {600'000.0f, 0.5f, 0.25f},   // a low factor of 0.2
      {600'000.0f, 0.0f, 0.3f},    // no far factor: never below 0.3
      {600'000.0f, 0.25f, 0.3f},   // 0.4 is cut to 0.3
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ComplexityLodFactor(c.complexity, c.farFactor), c.factor, 1e-6f)
        << c.complexity << " " << c.farFactor;
  }
}

TEST(SceneComplexityTest, TheTerrainCostsTheSquareOfTheViewDistanceIn50mUnits) {
  const VisibilitySettings saved = TheGameGlobals().visibility;
  EngineDummy engine;
  const Scene scene(&engine, {});
  const struct {
    float distance;
    int32_t cost;
  } cases[] = {{900.0f, 324}, {925.0f, 342}, {0.0f, 0}, {5000.0f, 10000}};
  for (const auto& c : cases) {
    TheGameGlobals().visibility.currentViewDistance = c.distance;
    EXPECT_EQ(scene.TerrainCost(), c.cost) << c.distance;
  }
  TheGameGlobals().visibility = saved;
}

}  // namespace scene_complexity_test
