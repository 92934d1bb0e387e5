/*
 * Makes a seeded instance per call, whose only pose command is the input one and whose root motion
 * is the identity.
 */
#include "animation/compiled/anim_void_node.h"

#include "animation/compiled/anim_pose_program.h"

namespace zrn {

std::unique_ptr<AnimNodeInstance> AnimVoidNodeTemplate::CreateInstance(const AnimChildRef& /*reference*/) const {
  return std::make_unique<AnimVoidNodeInstance>(*this, AnimNewInstanceSeed());
}

void AnimVoidNodeInstance::WritePoseCommands(AnimBlockWriter& writer) const {
  WritePoseCommand(writer, kAnimPoseInput);
}

void AnimVoidNodeInstance::GetRootMotion(float (&rotation)[4], float (&translation)[3]) const {
  rotation[0] = rotation[1] = rotation[2] = 0.0f;
  // The real part of the quaternion is stored last, so this is no rotation.
  rotation[3] = 1.0f;
  translation[0] = translation[1] = translation[2] = 0.0f;
}

}  // namespace zrn
