#pragma once
// A level's bone tables for the skeletal evaluation: its sub-skeleton (one
// matrix an entry) and each skeleton bone's entries in it.

#include "modelanim/skeletal/animation_blend.h"
#include "models/shape.h"

class ShapeSkeletalBones final : public SkeletalLevelBones {
 public:
  explicit ShapeSkeletalBones(const Shape& level) : level_(level) {}

  int32_t BoneListSize() const override { return level_.subSkeletonToSkeleton.Size(); }
  const AutoArray<int32_t>* EntriesOfBone(int32_t skeletonBone) const override {
    if (skeletonBone < 0 || skeletonBone >= level_.skeletonToSubSkeleton.Size()) return nullptr;
    return &level_.skeletonToSubSkeleton[skeletonBone];
  }
  int32_t SkeletonBoneOfEntry(int32_t entry) const override {
    if (entry < 0 || entry >= level_.subSkeletonToSkeleton.Size()) return -1;
    return level_.subSkeletonToSkeleton[entry];
  }

 private:
  const Shape& level_;
};
