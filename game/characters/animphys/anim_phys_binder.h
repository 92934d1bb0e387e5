#pragma once
// The binder between a character's animation graph and its older-layer
// model: the graph's evaluator writes the mesh skeleton's pose into it,
// and it fills the model's bone matrices by bone name, so that the model
// is drawn, hit-tested and given proxies in the graph's pose.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "animation/authored/anim_binder.h"
#include "core/math/matrix4.h"
#include "game/characters/animphys/anim_phys_command.h"
#include "resources/meshes/mesh_object.h"

namespace gamelib {

inline constexpr uint32_t kAnimPhysBinderMaxBones = 250;

// What the binder reads of an older-layer model's skeleton: its bones'
// names and the model matrix slots each bone drives (none for some).
class AnimPhysModelSkeleton {
 public:
  virtual int32_t BoneCount() const = 0;
  virtual const char* BoneName(int32_t bone) const = 0;
  virtual std::span<const int32_t> MatrixSlots(int32_t bone) const = 0;

 protected:
  ~AnimPhysModelSkeleton() = default;
};

class AnimPhysAgentAnimBinderP3D final : public zrn::AnimBinder, public AnimPhysAgentBase {
 public:
  // A mesh of more than 250 bones binds its first 250.
  explicit AnimPhysAgentAnimBinderP3D(const zrn::Skeleton& mesh);
  ~AnimPhysAgentAnimBinderP3D() override;

  bool SetPose(std::span<const zrn::AnimBoneTransform> bones) override;
  bool GetLocalTransform(int32_t boneId, zrn::AnimBoneTransform& out) const override;
  bool GetModelTransform(int32_t boneId, zrn::AnimBoneTransform& out) const override;

  // transform := model x inverse bind x root correction x transform of the
  // mapped bone: a transform given in the bind pose carried to the bone's
  // current pose. False, unchanged, for a bone the mesh lacks.
  bool GetBoneTransform(int32_t boneId, Matrix4& transform);
  // Each matrix slot of the model gets the skinning transform of the mesh
  // bone of its bone's name, the identity where the mesh has none. Slots
  // outside the array are left alone.
  bool FillModelMatrices(std::span<Matrix4> matrices, const AnimPhysModelSkeleton& skeleton, const void* model);

  uint32_t BoneCount() const { return boneCount_; }
  size_t TransformCount() const { return transforms_.size(); }
  size_t CachedModelCount() const { return cache_.size(); }
  size_t CacheCapacity() const { return cacheCapacity_; }
  // The mesh bone of a skeleton bone id, -1 when unmapped.
  int32_t MappedBone(int32_t boneId) const;
  // Model pose of binder bone b after any recompute it needs.
  const Matrix4& ModelPose(uint32_t bone);
  const Matrix4& SkinningTransform(int32_t bone) const { return transforms_[SkinningBase() + bone]; }

 private:
  struct ModelPair {
    int32_t meshBone;
    int32_t slot;
  };
  struct ModelEntry {
    const void* model;
    std::vector<ModelPair> pairs;
  };

  size_t InverseBindBase() const { return 0; }
  size_t LocalBase() const { return boneCount_; }
  size_t ModelBase() const { return 2 * static_cast<size_t>(boneCount_); }
  // One identity transform sits before the skinning array, at index -1.
  size_t SkinningBase() const { return 3 * static_cast<size_t>(boneCount_) + 1; }
  void Recompute();
  const ModelEntry& ModelMap(const AnimPhysModelSkeleton& skeleton, const void* model);

  const zrn::Skeleton* mesh_;
  uint32_t boneCount_ = 0;
  int32_t parent_[kAnimPhysBinderMaxBones];
  int32_t boneMap_[kAnimPhysBinderMaxBones];
  std::vector<Matrix4> transforms_;
  bool dirty_ = false;
  std::mutex cacheLock_;
  std::vector<ModelEntry> cache_;
  size_t cacheCapacity_ = 0;
};

// The matrix of a rotation and a translation, and back.
Matrix4 AnimPhysTransformOf(const Quaternion& rotation, const Vector3& translation);
Quaternion AnimPhysRotationOf(const Matrix4& transform);

}  // namespace gamelib
