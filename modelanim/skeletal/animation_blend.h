#pragma once
// The blend items the animations of one evaluation add, and the bone
// matrices blended from them: plain matrix blending, or quaternion
// blending about the bones' pivots for a skeleton with pivots.

#include <cstdint>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/quaternion.h"

class AnimationRT;
class AnimationRTPhase;
class Skeleton;

struct BlendAnimInfo {
  int32_t bone = -1;
  float weight = 0.0f;
};
using BlendAnimSelections = AutoArray<BlendAnimInfo>;

struct AnimationBlendItem {
  const AnimationRT* animation = nullptr;
  const AnimationRTPhase* phaseA = nullptr;
  // Null for one phase.
  const AnimationRTPhase* phaseB = nullptr;
  // The weight of phase B.
  float factor = 0.0f;
  float weight = 0.0f;
  // Null on the plain list.
  const BlendAnimSelections* mask = nullptr;
  float maskWeight = 0.0f;
  float time = 0.0f;
  void* user = nullptr;
};

// A model level's bone tables as the evaluation reads them: its bone list
// (one matrix each) and the entries of each skeleton bone in that list.
class SkeletalLevelBones {
 public:
  virtual ~SkeletalLevelBones() = default;
  virtual int32_t BoneListSize() const = 0;
  // Null or empty when the level does not use the bone.
  virtual const AutoArray<int32_t>* EntriesOfBone(int32_t skeletonBone) const = 0;
  // The skeleton bone of an entry of the bone list; -1 for none.
  virtual int32_t SkeletonBoneOfEntry(int32_t entry) const { return -1; }
};

// The spherical blend of the animations: along the shorter arc, linear and
// normalised within 0.01 of parallel.
Quaternion AnimationSlerp(const Quaternion& a, const Quaternion& b, float t);

class AnimationBlendLists {
 public:
  using Items = AutoArray<AnimationBlendItem, MemAllocLocal<AnimationBlendItem, 8>>;

  // The bone's blended parent-relative matrix.
  Matrix4 BoneMatrix(int32_t bone, const Skeleton& skeleton) const;
  // Composed up the parents; the identity without plain items.
  Matrix4 BoneMatrixInModel(int32_t bone, const Skeleton& skeleton) const;
  // One model-space matrix per entry of the level's bone list, each bone
  // evaluated once, parents first; identities without plain items.
  void EvaluateLevel(AutoArray<Matrix4>& matrices, const SkeletalLevelBones& level,
                     const Skeleton& skeleton) const;
  // One point moved by its vertex's bones: count (at most 4) pairs of a
  // bone-list entry byte (255 for none, which keeps the point) and a
  // weight byte (w/255), as a level's vertex weights store them; each
  // entry's bone chain applies up to the root. Unchanged without plain
  // items or without pairs.
  Vector3 TransformPoint(const Vector3& point, const Skeleton& skeleton,
                         const SkeletalLevelBones& level, int32_t count,
                         const uint8_t* pairs) const;

  Items plain;
  Items masked;

 private:
  Matrix4 BoneMatrixWithShare(int32_t bone, const Skeleton& skeleton, float share) const;
  Matrix4 PlainMatrix(int32_t bone, float share) const;
  Matrix4 PivotMatrix(int32_t bone, const Vector3& pivot, float share) const;
};
