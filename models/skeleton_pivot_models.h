#pragma once
// Skeleton pivots read from models of the model bank: the pivots model's
// memory level and the first point of each bone's selection.

#include "modelanim/skeletal/skeleton_pivots.h"

class ShapeBankPivotModels final : public SkeletonPivotModels {
 public:
  std::unique_ptr<SkeletonPivotModel> Load(const char* modelName) override;
};

// Installs the loader over the model bank for the skeletons.
void InstallShapeBankPivotModels();
