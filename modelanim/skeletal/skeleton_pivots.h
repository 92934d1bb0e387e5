#pragma once
// Where a skeleton's pivot points come from: the memory level of a model
// the skeleton parameters name. The models library installs the loader at
// start-up; until then no skeleton has pivots, and the first request says
// so once.

#include <memory>

#include "core/math/vector3.h"

class SkeletonPivotModel {
 public:
  virtual ~SkeletonPivotModel() = default;
  virtual bool HasMemoryLevel() const = 0;
  // The first point of the memory level's selection of that name; false
  // when the selection is absent or empty.
  virtual bool FindPoint(const char* selection, Vector3& at) const = 0;
};

class SkeletonPivotModels {
 public:
  virtual ~SkeletonPivotModels() = default;
  // The model of that file; null when it cannot be loaded.
  virtual std::unique_ptr<SkeletonPivotModel> Load(const char* modelName);
};

SkeletonPivotModels& GetSkeletonPivotModels();
// Returns the previous loader; null restores the stand-in.
SkeletonPivotModels* InstallSkeletonPivotModels(SkeletonPivotModels* models);
