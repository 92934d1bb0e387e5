/*
 * Loads a model from the shape bank and finds points by selection name in its memory level,
 * through a wrapper that holds a reference to the model.
 */
#include "models/skeleton_pivot_models.h"

#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace {

class LevelPivots final : public SkeletonPivotModel {
 public:
  explicit LevelPivots(Ref<LODShape> model) : model_(std::move(model)) {}

  bool HasMemoryLevel() const override { return model_->memoryLevel >= 0; }
  bool FindPoint(const char* selection, Vector3& at) const override {
    return model_->FindNamedPoint(model_->memoryLevel, selection, nullptr, at);
  }

 private:
  Ref<LODShape> model_;
};

}  // namespace

std::unique_ptr<SkeletonPivotModel> ShapeBankPivotModels::Load(const char* modelName) {
  Ref<LODShape> model = GShapeBank().New(modelName, 0);
  if (!model || model->LevelCount() == 0) return nullptr;
  return std::make_unique<LevelPivots>(std::move(model));
}

void InstallShapeBankPivotModels() {
  // Static, because only its address is handed over and has to stay valid after this returns.
  static ShapeBankPivotModels models;
  InstallSkeletonPivotModels(&models);
}
