#pragma once
// A model as the model animation reads it: its skeleton, levels, named
// selections and points, through the animation's own view of a model.

#include <array>
#include <cstdint>
#include <memory>

#include "modelanim/skeletal/animated_model_view.h"

class LODShape;

class LODShapeAnimatedView final : public AnimatedModelView {
 public:
  explicit LODShapeAnimatedView(LODShape& shape) : shape_(shape) {}

  const Skeleton* GetSkeleton() const override;
  int32_t FindSkeletonBone(const InternedString& name) const override;
  Vector3 MemoryPoint(const char* name) const override;
  void LockLevel(int32_t level) override;
  void UnlockLevel(int32_t level) override;
  const SkeletalLevelBones* LevelBones(int32_t level) const override;
  int32_t PointCount(int32_t level) const override;
  Vector3 PointPosition(int32_t level, int32_t point) const override;
  const VertexBoneWeights* PointWeights(int32_t level, int32_t point) const override;
  int32_t GeometryLevel() const override;
  int32_t SelectionCount(int32_t level) const override;
  const InternedString& SelectionName(int32_t level, int32_t selection) const override;
  int32_t SelectionVertexCount(int32_t level, int32_t selection) const override;
  int32_t SelectionVertex(int32_t level, int32_t selection, int32_t index) const override;
  Vector3 CentringOffset() const override;
  bool HasComponent(int32_t level, int32_t id) const override;
  bool IsSkeletonAnimated() const override;
  int32_t LevelCount() const override;
  int32_t MemoryLevel() const override;
  RString ModelName() const override;
  float LevelResolution(int32_t level) const override;
  RString LevelResolutionName(int32_t level) const override;

 private:
  LODShape& shape_;
  // What PointWeights last answered (valid until its next call); the view
  // is read on the main thread.
  mutable VertexBoneWeights weights_;
  // Each level's bone tables, made once for the level's Shape and kept, so
  // that an answer stays valid while the level does.
  struct LevelBonesSlot {
    const void* level = nullptr;
    std::unique_ptr<SkeletalLevelBones> bones;
  };
  mutable std::array<LevelBonesSlot, 32> bones_;
};
