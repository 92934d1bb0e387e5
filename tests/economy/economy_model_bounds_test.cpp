// A class's loot box from its model in the shape bank: the two memory
// points when the model has them, else the box of its memory points, the
// sphere's radius, the house mark of its geometry level, and "not loaded"
// for a path that names no model.

#include "economy/economy_model_bounds.h"

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tools/model_builder/model_builder.h"

namespace {

// Builds models from JSON and puts them in the process-wide shape bank, where the code under test
// looks them up by path.
class EconomyModelBoundsTest : public testing::Test {
 protected:
  // The bank outlives the test, so each model is taken out under the same name and flags it was
  // added with. This has to come before models_ is cleared, since the removal reads them from the
  // models.
  ~EconomyModelBoundsTest() override {
    for (const Ref<LODShape>& model : models_) GShapeBank().Names().Remove(model->bankName, model->bankFlags, model.Get());
    models_.clear();
    GShapeBank().ClearCaches();
  }
  // Points are in the model's frame, about its centre.
  Vector3 Centre(size_t index) const { return models_[index]->boundingCenter; }
  // Models are numbered in the order of these calls, and Centre depends on that: the shed is 0,
  // the crate 1 and the stone 2.
  void Register(const std::string& json, const char* path) {
    std::string error;
    Ref<LODShape> model = model_builder::BuildModel(json, path, error);
    ASSERT_NE(model, nullptr) << error;
    model->bankName = InternedString(path);
    model->bankFlags = 0;
    GShapeBank().Names().Add(model.Get());
    models_.push_back(model);
  }
  std::vector<Ref<LODShape>> models_;
};

TEST_F(EconomyModelBoundsTest, TheMemoryPointsBoundTheBoxAndTheGeometryLevelNamesAHouse) {
  Register(R"({"levels": [
      {"resolution": 1, "boxes": [{"min": [-2, 0, -1], "max": [2, 3, 1]}]},
      {"resolution": "geometry", "boxes": [{"min": [-2, 0, -1], "max": [2, 3, 1], "selection": "component01"}],
       "properties": {"class": "house"}},
      {"resolution": "memory", "points": {"boundingbox_min": [0.5, 0.2, 0.7], "boundingbox_max": [-0.5, 1.0, -0.7],
                                          "other": [3, 4, 5]}}]})",
           "test\\shed.p3d");
  Register(R"({"levels": [
      {"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]},
      {"resolution": "memory", "points": {"a": [-1, 0, 2], "b": [3, 1, -2]}}]})",
           "test\\crate.p3d");
  Register(R"({"levels": [{"resolution": 1, "boxes": [{"min": [-1, 0, -1], "max": [1, 1, 1]}]}]})",
           "test\\stone.p3d");
  const ShapeBankModelBounds bounds;

  const EconomyModelShape shed = bounds.Shape("test\\shed.p3d");
  ASSERT_TRUE(shed.loaded);
  EXPECT_TRUE(shed.hasMemoryLevel);
  ASSERT_TRUE(shed.memoryMinimum && shed.memoryMaximum);
  // The points are taken by name and not sorted: the minimum keeps x = 0.5 although the maximum
  // has -0.5. Both are moved from the JSON's coordinates into the model's frame by subtracting its
  // centre.
  EXPECT_FLOAT_EQ(shed.memoryMinimum->x, 0.5f - Centre(0).x);
  EXPECT_FLOAT_EQ(shed.memoryMaximum->z, -0.7f - Centre(0).z);
  EXPECT_TRUE(shed.house);
  EXPECT_GT(shed.radius, 0.0f);

  const EconomyModelShape crate = bounds.Shape("test\\crate.p3d");
  ASSERT_TRUE(crate.loaded);
  EXPECT_FALSE(crate.memoryMinimum.has_value());
  EXPECT_FALSE(crate.house);
  // The box spans the memory points a and b, not the visible geometry: x runs from -1 to 3 and z
  // from -2 to 2, while the crate's visual box ends at 1 on both axes.
  EXPECT_FLOAT_EQ(crate.boxMinimum.x, -1.0f - Centre(1).x);
  EXPECT_FLOAT_EQ(crate.boxMinimum.z, -2.0f - Centre(1).z);
  EXPECT_FLOAT_EQ(crate.boxMaximum.x, 3.0f - Centre(1).x);
  EXPECT_FLOAT_EQ(crate.boxMaximum.y, 1.0f - Centre(1).y);

  const EconomyModelShape stone = bounds.Shape("test\\stone.p3d");
  // A model without a memory level still counts as loaded; the two flags are independent.
  ASSERT_TRUE(stone.loaded);
  EXPECT_FALSE(stone.hasMemoryLevel) << "said as \"No Memory Level\" by the class records";

  EXPECT_FALSE(bounds.Shape("test\\nothing_here.p3d").loaded);
  EXPECT_FALSE(bounds.Shape("").loaded);
}

}  // namespace
