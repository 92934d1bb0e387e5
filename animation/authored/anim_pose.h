#pragma once
// A sparse skeletal pose: only the bones some track animates, sorted by
// bone index, each with its own rotation, translation and additive marks,
// and the root motion of the pass. The bone blends are the ones the
// evaluator's merge uses.

#include <array>
#include <cstdint>

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

namespace zrn {

inline constexpr uint32_t kAnimPoseBoneCapacity = 250;

inline constexpr uint32_t kAnimBoneIndexMask = 0xFFu;
inline constexpr uint32_t kAnimBoneAdditive = 1u << 8;
inline constexpr uint32_t kAnimBoneHasRotation = 1u << 9;
inline constexpr uint32_t kAnimBoneHasTranslation = 1u << 10;

inline constexpr uint32_t kAnimPoseRootRotation = 1u << 0;
inline constexpr uint32_t kAnimPoseRootTranslation = 1u << 1;

struct AnimBoneTransform {
  Quaternion rotation;
  Vector3 translation;
  uint32_t flags = 0;

  uint32_t BoneIndex() const { return flags & kAnimBoneIndexMask; }
  bool Additive() const { return (flags & kAnimBoneAdditive) != 0; }
  bool HasRotation() const { return (flags & kAnimBoneHasRotation) != 0; }
  bool HasTranslation() const { return (flags & kAnimBoneHasTranslation) != 0; }
};

struct AnimPose {
  std::array<AnimBoneTransform, kAnimPoseBoneCapacity> bones;
  uint32_t count = 0;
  uint32_t capacity = kAnimPoseBoneCapacity;
  int32_t bufferId = -1;
  uint32_t flags = 0;
  Quaternion rootRotation;
  Vector3 rootTranslation;

  void Clear() {
    count = 0;
    bufferId = -1;
    flags = 0;
    rootRotation = Quaternion();
    rootTranslation = Vector3();
  }
  bool HasRootRotation() const { return (flags & kAnimPoseRootRotation) != 0; }
  bool HasRootTranslation() const { return (flags & kAnimPoseRootTranslation) != 0; }
  // Null when the pose has no such bone.
  const AnimBoneTransform* FindBone(uint32_t boneIndex) const;
};

// Shorter-arc interpolation: y is negated when the two point apart; within
// 0.999 of parallel a linear mix without renormalising.
Quaternion AnimSlerp(const Quaternion& x, Quaternion y, float w);
// The Hamilton product a ⊗ b.
Quaternion AnimQuaternionMultiply(const Quaternion& a, const Quaternion& b);
Quaternion AnimConjugate(const Quaternion& q);
Vector3 AnimRotateVector(const Quaternion& q, const Vector3& v);

AnimBoneTransform BlendBone(const AnimBoneTransform& x, const AnimBoneTransform& y, float w);
AnimBoneTransform BlendBoneWithIdentity(const AnimBoneTransform& x, float w);

}  // namespace zrn
