// Whole models moved by a transform and the texel densities of a level's
// sections.

#include <gtest/gtest.h>

#include <string>

#include "core/math/matrix4.h"
#include "models/lod_shape.h"
#include "tests/models/binarized/model_bytes.h"
#include "tests/models/level_builder.h"
#include "tests/support/recording_frame_functions.h"

namespace level_transform_test {

using models_test::LevelBuilder;
using models_test::Surface;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// A flat square in the x-z plane at height y, side `side`, its UV the unit
// square scaled by `uvSide`.
void AddSquare(LevelBuilder& builder, float y, float side, float uvSide) {
  // Position and UV grow in the same order round the square, so the face covers side x side of
  // area and uvSide x uvSide of the texture.
  const auto a = static_cast<uint16_t>(builder.Vertex({0, y, 0}, 0, 0));
  const auto b = static_cast<uint16_t>(builder.Vertex({0, y, side}, 0, uvSide));
  const auto c = static_cast<uint16_t>(builder.Vertex({side, y, side}, uvSide, uvSide));
  const auto d = static_cast<uint16_t>(builder.Vertex({side, y, 0}, uvSide, 0));
  builder.Face({a, b, c, d});
}

// A new level has no face planes, and passing true makes the recalculation create them; with false
// the list would stay empty and the transform test could not read facePlanes[0].
Ref<Shape> SquareLevel(float y) {
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  AddSquare(builder, y, 1.0f, 1.0f);
  builder.Close(Surface(nullptr));
  level->RecalculateFacePlanes(true);
  return level;
}

TEST(TransformLevelsTest, TheIdentityTakesEveryLevelOutOfTheCentreAndZeroesIt) {
  Ref<LODShape> model = new LODShape;
  // With autoCenter on, AutoCenter moves a model onto the middle of its box, and the centre would
  // not be expected at zero.
  model->autoCenter = false;
  model->AddLevel(SquareLevel(0.0f).Get(), 1.0f);
  model->AddLevel(SquareLevel(1.0f).Get(), 2.0f);
  // The centre is written by hand after the levels are added, so the vertices do not know of it.
  // The transform has to add it to them: the squares at y 0 and 1 end up at 2 and 3.
  model->boundingCenter = Vector3(0, 2, 0);
  Matrix4 identity;
  identity.SetIdentity();
  model->TransformLevels(identity, false);
  EXPECT_EQ(model->boundingCenter, Vector3());
  EXPECT_FLOAT_EQ(model->LevelShape(0)->Data()->positions[0].y, 2.0f);
  EXPECT_FLOAT_EQ(model->LevelShape(1)->Data()->positions[2].y, 3.0f);
  EXPECT_FLOAT_EQ(model->minMax[1].y, 3.0f);
  // The planes moved with the faces.
  const FacePlane& plane = model->LevelShape(1)->facePlanes[0];
  // The point is the middle of the moved square, so its signed distance to the plane is 0. A plane
  // left at the old height of 1 would be 2 away.
  EXPECT_FLOAT_EQ(plane.normal.Dot(Vector3(0.5f, 3.0f, 0.5f)) + plane.d, 0.0f);
  EXPECT_FLOAT_EQ(model->LevelShape(0)->faceArea, 1.0f);
}

TEST(TransformLevelsTest, AScaledModelReadOnDemandIsScaledWholeAndKeepsIt) {
  Ref<LODShape> built = models_test::BuildSampleModel("house_small");
  ASSERT_TRUE(built);
  // Going through saved bytes gives a model whose level 0 has a managed reference, which a model
  // built in memory need not have.
  Ref<LODShape> model = models_test::LoadModelBytes(models_test::SaveModelBytes(*built), "house_small.p3d");
  ASSERT_NE(model->LevelRef(0)->AsManaged(), nullptr);
  // The height is measured on the built model, so that the model under test is not touched before
  // its transform.
  const float height = built->LevelShape(0)->BoxMaximum().y - built->LevelShape(0)->BoxMinimum().y;
  Matrix4 scale;
  scale.SetIdentity();
  scale.orientation.SetUniformScale(2.0f);
  model->TransformLevels(scale, true);
  Shape* const level = model->LevelShape(0);
  ASSERT_NE(level, nullptr);
  // The scaled level must no longer hang on its file: a managed reference or a load source could
  // bring the unscaled geometry back over it.
  EXPECT_EQ(model->LevelRef(0)->AsManaged(), nullptr);
  EXPECT_FALSE(level->loadSource);
  EXPECT_NEAR(level->BoxMaximum().y - level->BoxMinimum().y, 2.0f * height, 1e-4f);
}

// The ratio is face area over UV area, taken from the highest down until the faces reached hold 30
// percent of the area. In the first case ratio 16 covers only 1 of 10 square metres, so 9 is the
// result; in the second the ratio 3 x 3 / 0.25² = 144 already covers 9 of 10.
TEST(TexelDensityTest, TheDensityIsTheRatioThatThirtyPercentOfTheSectionReaches) {
  struct Case {
    float firstSide, firstUv, secondSide, secondUv;
    float density;
  };
  // A 1 m square over a quarter of the UV square has ratio 16; a 3 m square
  // over all of it has ratio 9.
  for (const Case& c : {Case{1.0f, 0.25f, 3.0f, 1.0f, 9.0f}, Case{3.0f, 0.25f, 1.0f, 1.0f, 144.0f},
                        Case{2.0f, 1.0f, 2.0f, 1.0f, 4.0f}}) {
    Ref<Shape> level = new Shape;
    LevelBuilder builder(*level);
    AddSquare(builder, 0.0f, c.firstSide, c.firstUv);
    AddSquare(builder, 1.0f, c.secondSide, c.secondUv);
    builder.Close(Surface(nullptr));
    level->ComputeTexelDensity();
    // UV values are 16-bit steps of their range.
    EXPECT_NEAR(level->Sections()[0].areaOverTex[0], c.density, c.density * 1e-3f) << c.firstSide << " " << c.secondSide;
    EXPECT_FLOAT_EQ(level->faceArea, c.firstSide * c.firstSide + c.secondSide * c.secondSide);
  }
}

TEST(TexelDensityTest, ProxyFacesAddNoAreaAndDegenerateFacesAreReported) {
  // The log has to be in place before ComputeTexelDensity runs, or the report on the two-vertex
  // face would be missed.
  RecordingFrameFunctions log;
  Ref<Shape> level = new Shape;
  LevelBuilder builder(*level);
  AddSquare(builder, 0.0f, 1.0f, 1.0f);
  builder.Close(Surface(nullptr));
  AddSquare(builder, 0.0f, 2.0f, 1.0f);
  const auto a = static_cast<uint16_t>(builder.Vertex({5, 0, 5}));
  const auto b = static_cast<uint16_t>(builder.Vertex({6, 0, 5}));
  builder.Face({a, b});
  // The flag belongs to the whole section closed here. Its 2 x 2 square stays out of faceArea,
  // which remains 1, yet still gives the section a ratio of 4 / 1 = 4.
  builder.Close(Surface(nullptr, nullptr, face_flags::kNoArea));
  level->ComputeTexelDensity();
  EXPECT_FLOAT_EQ(level->faceArea, 1.0f);
  EXPECT_FLOAT_EQ(level->Sections()[1].areaOverTex[0], 4.0f);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Degenerate face - 2 vertices"));
}

}  // namespace level_transform_test
