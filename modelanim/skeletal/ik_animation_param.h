#pragma once
// Where a limb's end goes when it is solved, and what the hand bones do
// once the limb is written back: from the held item's animation, or from a
// fixed transform (a pilot's hands on the controls).

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/animation_rt.h"

class IKAnimationParam {
 public:
  virtual ~IKAnimationParam() = default;
  // The target matrix of the bone in the level's matrix set.
  virtual Matrix4 Target(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone) const = 0;
  virtual void ApplyHand(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, const Matrix4& target,
                         int32_t wristBone, const AutoArray<int32_t>& handBones, float weight) const = 0;
};

// The held item's hand animation at time 0, placed by the reference bone.
class AnimationRTIKParam final : public IKAnimationParam {
 public:
  AnimationRTIKParam(Ref<AnimationRT> animation, int32_t referenceBone)
      : animation_(std::move(animation)), referenceBone_(referenceBone) {}

  Matrix4 Target(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone) const override;
  void ApplyHand(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, const Matrix4& target,
                 int32_t wristBone, const AutoArray<int32_t>& handBones, float weight) const override;

 private:
  Matrix4 AnimatedBone(int32_t bone) const;

  Ref<AnimationRT> animation_;
  int32_t referenceBone_;
};

class AnimationRTIKParamPilot final : public IKAnimationParam {
 public:
  explicit AnimationRTIKParamPilot(const Matrix4& fixed) : fixed_(fixed) {}

  Matrix4 Target(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone) const override;
  void ApplyHand(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, const Matrix4& target,
                 int32_t wristBone, const AutoArray<int32_t>& handBones, float weight) const override;

 private:
  Matrix4 fixed_;
};

// The bone's first entry in the level's set, -1 when the level lacks it.
int32_t FirstEntryOfBone(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone);
// Every entry of the bone takes the matrix, blended by the weight below 1.
void SetBoneEntries(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone, const Matrix4& matrix,
                    float weight);
// Weight 1 or more replaces; less blends element-wise.
Matrix4 BlendMatrix(const Matrix4& current, const Matrix4& solved, float weight);
