#pragma once
// Two-bone inverse kinematics of one limb (shoulder to hand): the hand is
// put on a target transform and the bones between are turned by the
// closed-form two-segment solution, bending towards a pole direction. A
// segment may span several skeleton bones, whose up vectors are blended so
// that twist spreads along it.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/matrix4.h"

namespace zrn {

// What the limb's set-up leaves for its post step; the solver only passes
// it on.
struct IKLimbCallbackParams {
  int32_t kind = 0;
  float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct IKLimb {
  float upperLength = 0.0f;
  float lowerLength = 0.0f;
  // In the root bone's frame.
  Vector3 shoulderOffset{};
  // In the frame of the upper segment's last bone, chain[splitIndex].
  Vector3 elbowOffset{};
  // In the frame of the chain's last bone and of the target.
  Vector3 endOffset{};
  // The preferred bend direction in bone space.
  Vector3 bendAxis{};
  int32_t splitIndex = 0;
  // Per chain bone: 0 keeps the segment's start up vector, 1 takes its end's.
  std::vector<float> twistWeights;
  Matrix3 upperCorrection = kIdentityMatrix3;
  Matrix3 lowerCorrection = kIdentityMatrix3;
  // Chain elements, indices into the model's bone tables.
  std::vector<int32_t> chainBones;
  int32_t endBone = -1;
  int32_t rootBone = -1;
  IKLimbCallbackParams callbackParams;
};

// The model's bone tables: the skeleton bones an element drives.
class LimbBoneTables {
 public:
  virtual ~LimbBoneTables() = default;
  // Empty for an element the model does not map.
  virtual std::span<const int32_t> BonesOf(int32_t model, int32_t element) const = 0;
};

// The animation's IK parameter: where the limb's end goes, and what it does
// once the limb is written back.
class LimbIKParameter {
 public:
  virtual ~LimbIKParameter() = default;
  virtual Matrix4 TargetOf(std::span<const Matrix4> skeleton, const LimbBoneTables& tables,
                           int32_t model, int32_t bone) = 0;
  virtual void PostStep(std::span<Matrix4> skeleton, const LimbBoneTables& tables, int32_t model,
                        int32_t endBone, const IKLimbCallbackParams& params, float weight) = 0;
};

// Places the limb of the skeleton's pose on the parameter's target; weight 1
// is the full solution, less blends it with the animated pose. A limb whose
// chain, root or split names a bone the model does not map, or out of the
// skeleton, leaves the pose as it is.
void ApplyLimbIK(const IKLimb& limb, std::span<Matrix4> skeleton, const LimbBoneTables& tables,
                 int32_t model, float weight, LimbIKParameter& parameter);

// Solves the chain in place, given the root bone's and the target's
// transforms; false when a target at the shoulder, a non-finite input or a
// split outside the chain leaves the chain as it is.
bool SolveTwoBoneIK(const IKLimb& limb, std::span<Matrix4> chain, const Matrix4& root,
                    const Matrix4& target, float weight);

}  // namespace zrn
