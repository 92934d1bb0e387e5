// Where a model's graphical levels end and which shape holds its hit
// points.

#include <gtest/gtest.h>

#include <vector>

#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"

namespace lod_shape_level_queries_test {

Ref<LODShape> ModelOf(const std::vector<float>& resolutions) {
  Ref<LODShape> model = new LODShape;
  for (const float resolution : resolutions) model->AddLevel(new Shape, resolution);
  model->FindSpecialLevels();
  return model;
}

// The bound itself still counts: 900 is graphical, so that case ends at level 2. The search stops
// at the first resolution above it, which is why the 3.0 behind 1e15 is not reached and the answer
// is 0. A model that is empty or starts above the bound gives -1.
TEST(LODShapeLevelQueriesTest, TheLastGraphicalLevelIsTheOneBeforeTheFirstResolutionAbove900) {
  struct Case {
    std::vector<float> resolutions;
    int32_t last;
  };
  const Case cases[] = {
      {{}, -1},
      {{1000.0f, 1e13f}, -1},
      {{1.0f, 2.0f, 900.0f, 1e13f}, 2},
      {{1.0f, 1e15f, 3.0f}, 0},
      {{1.0f, 2.0f}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModelOf(c.resolutions)->LastGraphicalLevel(), c.last) << c.resolutions.size();
  }
}

TEST(LODShapeLevelQueriesTest, TheHitpointsShapeIsThatLevelsShapeOrNull) {
  const Ref<LODShape> without = ModelOf({1.0f, 1e13f});
  EXPECT_EQ(without->HitpointsLevelShape(), nullptr);
  const Ref<LODShape> with = ModelOf({1.0f, resolution_codes::kHitpoints});
  // Guards the comparison after it: with an index of -1 both sides would be null and equal.
  ASSERT_GE(with->hitpointsLevel, 0);
  EXPECT_EQ(with->HitpointsLevelShape(), with->LevelShape(with->hitpointsLevel));
  EXPECT_NE(with->HitpointsLevelShape(), nullptr);
}

}  // namespace lod_shape_level_queries_test
