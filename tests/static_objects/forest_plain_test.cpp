// Forests of the map: the kind their model's name gives and their shear
// onto a triangle of the land square under them.

#include "static_objects/forest_plain.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ForestKindOfModel, OnlyTheNamedEndingsShear) {
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {{"w\\a_t1.p3d", 1}, {"W\\A_T2.P3D", 2}, {"w\\a_1.p3d", 3}, {"w\\a_2.p3d", 3},
               {"w\\a_3.p3d", 0},  {"w\\a.p3d", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(ForestKindOfModel(c.name), c.kind) << c.name;
}

}  // namespace
