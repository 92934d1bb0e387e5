// Forests of the map: the kind their model's name gives and their shear
// onto a triangle of the land square under them.

#include "static_objects/forest_plain.h"

#include <gtest/gtest.h>

#include <string>

#include "models/animation_context.h"
#include "objects/object_landscape.h"
#include "static_objects/static_object_creation.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/objects/inert_object_landscape.h"

namespace {

// A forest block whose model's origin lies off its bounding centre.
constexpr const char* kForestModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-4, 0, -2], "max": [6, 8, 4]}]},
  {"resolution": "geometry", "boxes": [{"min": [-4, 0, -2], "max": [6, 8, 4], "selection": "component01"}],
   "properties": {"class": "forest"}}]})";

// One land square of 50 m, at (0, 0), rising to 40 m at its far corner.
class SlopedSquare final : public vorn::test::InertObjectLandscape {
 public:
  bool LandSquareAt(float, float, LandSquare& square) const override {
    square = LandSquare{0, 0, 50.0f, 0.0f, 10.0f, 20.0f, 40.0f};
    return true;
  }
};

// The height of the given triangle's plane at (x, z).
float PlaneHeight(bool upper, float x, float z) {
  const float u = x / 50.0f;
  const float v = z / 50.0f;
  return upper ? 20.0f + 10.0f - 40.0f + (40.0f - 20.0f) * u + (40.0f - 10.0f) * v
               : 0.0f + (10.0f - 0.0f) * u + (20.0f - 0.0f) * v;
}

class ForestPlainTest : public entities_test::TypeModelTest {
 protected:
  ForestPlainTest() { InstallObjectLandscape(&square_); }
  ~ForestPlainTest() override { InstallObjectLandscape(nullptr); }

  SlopedSquare square_;
};

TEST_F(ForestPlainTest, TheModelNameChoosesTheTriangleTheForestIsShearedOnto) {
  const struct {
    const char* model;
    float x, z;
    int32_t kind;  // after the placement
  } cases[] = {
      {"w\\forest_t1", 10, 10, ForestPlain::kUpperTriangle},  // upper although it stands over the lower one
      {"w\\forest_t2", 40, 40, ForestPlain::kLowerTriangle},
      {"w\\forest_1", 10, 10, ForestPlain::kLowerTriangle},   // the triangle under it
      {"w\\forest_2", 40, 40, ForestPlain::kUpperTriangle},
  };
  for (const auto& c : cases) {
    LODShape* const model = EnterModel(c.model, kForestModel);
    ASSERT_NE(model, nullptr);
    const Ref<Object> made = CreateStaticObjectOfClass(model, 1, 5);
    auto* const forest = dynamic_cast<ForestPlain*>(made.Get());
    ASSERT_NE(forest, nullptr) << c.model;
    EXPECT_TRUE(forest->KeepsOwnPlacement());
    Matrix4 placed = kIdentityMatrix4;
    placed.position = Vector3(c.x, 0.0f, c.z);
    forest->SetTransform(placed);
    EXPECT_EQ(forest->ForestKind(), c.kind) << c.model;
    const bool upper = c.kind == ForestPlain::kUpperTriangle;
    const Matrix4& frame = forest->GetVisualState().Transform();
    // World height grows along x and z by the triangle's slopes.
    EXPECT_NEAR(frame.orientation.Column(0).y, upper ? 0.4f : 0.2f, 1e-6f) << c.model;
    EXPECT_NEAR(frame.orientation.Column(2).y, upper ? 0.6f : 0.4f, 1e-6f) << c.model;
    EXPECT_FLOAT_EQ(frame.position.x, c.x);
    EXPECT_FLOAT_EQ(frame.position.z, c.z);
    // The model's origin point stands on the plane.
    const Vector3 origin = frame.TransformPoint(-model->boundingCenter);
    EXPECT_NEAR(origin.y, PlaneHeight(upper, origin.x, origin.z), 1e-4f) << c.model;
  }
}

TEST_F(ForestPlainTest, ABentForestAndAShearedOneMovedLaterKeepTheirRules) {
  LODShape* const bent = EnterModel("w\\forest_block", kForestModel);
  const Ref<Object> made = CreateStaticObjectOfClass(bent, 1, 6);
  auto* const forest = dynamic_cast<ForestPlain*>(made.Get());
  ASSERT_NE(forest, nullptr);
  EXPECT_EQ(forest->ForestKind(), ForestPlain::kBent);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(10.0f, 3.0f, 10.0f);
  forest->SetTransform(placed);
  EXPECT_EQ(forest->GetVisualState().Transform(), placed);

  // A forest of the triangle under it keeps the first choice.
  LODShape* const under = EnterModel("w\\wood_1", kForestModel);
  const Ref<Object> second = CreateStaticObjectOfClass(under, 1, 7);
  auto* const wood = dynamic_cast<ForestPlain*>(second.Get());
  ASSERT_NE(wood, nullptr);
  placed.position = Vector3(40.0f, 0.0f, 40.0f);
  wood->SetTransform(placed);
  EXPECT_EQ(wood->ForestKind(), ForestPlain::kUpperTriangle);
  placed.position = Vector3(5.0f, 0.0f, 5.0f);
  wood->SetTransform(placed);
  EXPECT_EQ(wood->ForestKind(), ForestPlain::kUpperTriangle);
}

// The height of the land square's terrain at (x, z): the triangle the
// point falls in.
float TerrainHeight(float x, float z) { return PlaneHeight(x / 50.0f > 1.0f - z / 50.0f, x, z); }

TEST_F(ForestPlainTest, ABentForestKeepsEachVertexsHeightAboveTheTerrainUnderIt) {
  LODShape* const model = EnterModel("w\\forest_block", kForestModel);
  ASSERT_NE(model, nullptr);
  const Ref<Object> made = CreateStaticObjectOfClass(model, 1, 8);
  auto* const forest = dynamic_cast<ForestPlain*>(made.Get());
  ASSERT_NE(forest, nullptr);
  ASSERT_EQ(forest->ForestKind(), ForestPlain::kBent);
  EXPECT_EQ(model->vertexBufferKind, 3);
  EXPECT_TRUE(forest->IsAnimated(0, false));
  EXPECT_FALSE(forest->IsAnimated(7, false));
  EXPECT_EQ(forest->GetLevelAnimationKind(0), 2);
  const Shape* const level = model->LevelShape(0);
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->Data(), nullptr);
  const AutoArray<Vector3>& stored = level->Data()->positions;
  ASSERT_GT(stored.Size(), 0);
  const float centreY = model->boundingCenter.y;

  // Upright and turned by 90 degrees: the vertex ends at the terrain under
  // it plus its height above the model's origin point.
  Matrix4 upright = kIdentityMatrix4;
  upright.position = Vector3(20.0f, 3.0f, 22.0f);
  Matrix4 turned = upright;
  turned.orientation.SetRotationY(1.5707964f);
  for (int pass = 0; pass < 2; ++pass) {
    const Matrix4& placed = pass == 0 ? upright : turned;
    forest->SetTransform(placed);
    EXPECT_EQ(forest->GetVisualState().Transform(), placed);
    AnimationContext context;
    forest->Animate(context, 0, false, nullptr);
    ASSERT_EQ(context.positions.Size(), stored.Size());
    for (int32_t i = 0; i < stored.Size(); ++i) {
      const Vector3 before = placed.TransformPoint(stored[i]);
      const Vector3 after = placed.TransformPoint(context.positions[i]);
      EXPECT_NEAR(after.x, before.x, 1e-4f) << i;
      EXPECT_NEAR(after.z, before.z, 1e-4f) << i;
      EXPECT_NEAR(after.y, TerrainHeight(before.x, before.z) + stored[i].y + centreY, 1e-3f) << pass << " " << i;
    }
    // The box follows the corners: its floor is the lowest bent corner.
    EXPECT_TRUE(context.boundsSet);
    EXPECT_LT(context.boxMinimum.y, context.boxMaximum.y);
    EXPECT_NEAR(context.radius, context.boxMinimum.Distance(context.center), 1e-4f);
    // Points are read as stored: the bending is the context's.
    EXPECT_EQ(forest->AnimatePoint(0, 0), stored[0]);
  }

  // A sheared forest has nothing to animate.
  LODShape* const sheared = EnterModel("w\\forest_t1", kForestModel);
  const Ref<Object> other = CreateStaticObjectOfClass(sheared, 1, 9);
  EXPECT_FALSE(other->IsAnimated(0, false));
  EXPECT_EQ(other->GetLevelAnimationKind(0), 0);
  EXPECT_EQ(sheared->animationType, 0);
}

TEST(ForestKindOfModel, OnlyTheNamedEndingsShear) {
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {{"w\\a_t1.p3d", 1}, {"W\\A_T2.P3D", 2}, {"w\\a_1.p3d", 3}, {"w\\a_2.p3d", 3},
               {"w\\a_3.p3d", 0},  {"w\\a.p3d", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ForestKindOfModel(c.name), c.kind) << c.name;
}

}  // namespace
