#pragma once
// Two-bone inverse kinematics of a character's limbs: each arm and leg is
// described once per character type (its chain of bones, hand or foot
// bones and four memory points of rest geometry) and solved on a level's
// matrix set towards a target the IK parameter gives.

#include <cstdint>
#include <span>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/ik_animation_param.h"
#include "src/physics/limb_ik.h"

// The rest geometry of a limb and the two-bone solve of its chain.
class IKEngine {
 public:
  void SetRestPose(const Vector3& shoulder, const Vector3& elbow, const Vector3& wrist, const Vector3& bendDir,
                   int32_t splitIndex, const AutoArray<float>& weights);
  // The chain's matrices (skinning matrices: rest model space to posed)
  // towards the target, blended by the weight; false leaves them.
  bool SolveTwoBone(std::span<Matrix4> chain, const Matrix4& shoulder, const Matrix4& target, float weight) const;

  float UpperLength() const { return limb_.upperLength; }
  float LowerLength() const { return limb_.lowerLength; }
  int32_t SplitIndex() const { return limb_.splitIndex; }
  const Vector3& BendDirection() const { return limb_.bendAxis; }
  const Matrix4& UpperRestInverse() const { return upperRestInv_; }
  const Matrix4& LowerRestInverse() const { return lowerRestInv_; }

 private:
  zrn::IKLimb limb_;
  Matrix4 upperRestInv_ = kIdentityMatrix4;
  Matrix4 lowerRestInv_ = kIdentityMatrix4;
};

class IKAnimation : public IKEngine {
 public:
  static constexpr int32_t kInlineChain = 32;

  // Solves the limb on the level's matrix set; a chain bone the level lacks
  // leaves the set as it was.
  void Apply(AutoArray<Matrix4>& set, AnimatedModelView& shape, int32_t level, float weight,
             const IKAnimationParam& parameter) const;

  bool HasRestPose() const { return wristBone_ >= 0 && shoulderBone_ >= 0; }
  const AutoArray<int32_t>& Bones() const { return bones_; }
  const AutoArray<int32_t>& HandBones() const { return handBones_; }
  int32_t WristBone() const { return wristBone_; }
  int32_t ShoulderBone() const { return shoulderBone_; }

 protected:
  struct Keys {
    const char* toElbow;
    const char* fromElbow;
    const char* hand;
    const char* wrist;
    const char* shoulder;
    const char* points;
  };
  void Load(const AnimatedModelView& shape, const ParamEntryPtr& typeClass, const Keys& keys);

 private:
  AutoArray<int32_t> bones_;
  AutoArray<int32_t> handBones_;
  int32_t wristBone_ = -1;
  int32_t shoulderBone_ = -1;
};

class IKHandAnimation final : public IKAnimation {
 public:
  void Load(const AnimatedModelView& shape, bool right, const ParamEntryPtr& typeClass);
};

class IKLegsAnimation final : public IKAnimation {
 public:
  void Load(const AnimatedModelView& shape, bool right, const ParamEntryPtr& typeClass);
};
