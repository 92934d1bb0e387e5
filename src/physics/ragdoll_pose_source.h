#pragma once
// What a ragdoll reads of the entity it is made for and writes back: the
// skeleton's pose, its bones by name, the bone matrices the bodies give and
// the entity's own moves. The entities above the physics implement it;
// an entity that does not gets no ragdoll.

#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"

namespace zrn {

struct RagdollDef;

class RagdollPoseSource {
 public:
  virtual ~RagdollPoseSource() = default;

  // For every bone of the skeleton, at its index, the model-space
  // transform as animated now and at rest; false, with nothing written,
  // without a model, skeleton or type.
  virtual bool GetRagdollPose(std::vector<Matrix4>& current, std::vector<Matrix4>& rest,
                              const RagdollDef& definition) = 0;
  // The bone's index in the skeleton; -1 without one.
  virtual int32_t FindSkeletonBone(const char* name) const = 0;
  // The matrix taking the bone from its rest pose to where its body holds
  // it, in model space.
  virtual void SetRagdollBoneMatrix(const Matrix4& matrix, int32_t skeletonBone) = 0;
  // Moves the entity as the root bone's body carries it.
  virtual void Move(const Matrix4& transform) = 0;
};

}  // namespace zrn
