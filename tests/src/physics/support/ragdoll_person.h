#pragma once
// A person for ragdoll tests: a 15-bone skeleton whose bones and rest poses
// are the compiled-in humanoid's, standing in its rest pose (or one the
// test gives), keeping the bone matrices the ragdoll hands it and moved
// by its root bone.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/physics/ragdoll_def.h"
#include "src/physics/ragdoll_pose_source.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn::test {

class RagdollPerson final : public PlacedEntity, public RagdollPoseSource {
 public:
  RagdollPerson() {
    for (const RagdollBoneRow& row : HumanoidRagdollTables().bones) {
      names.emplace_back(row.name);
      Matrix4 frame;
      frame.orientation.SetFromYawPitchRoll(row.angles[0], row.angles[1], row.angles[2]);
      frame.position = row.position;
      rest.push_back(frame);
    }
    current = rest;
  }

  bool GetRagdollPose(std::vector<Matrix4>& currentOut, std::vector<Matrix4>& restOut,
                      const RagdollDef&) override {
    if (!hasPose) return false;
    currentOut = current;
    restOut = rest;
    return true;
  }
  int32_t FindSkeletonBone(const char* name) const override {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
  }
  void SetRagdollBoneMatrix(const Matrix4& matrix, int32_t skeletonBone) override {
    boneMatrices[skeletonBone] = matrix;
  }
  void Move(const Matrix4& transform) override {
    SetWorldTransform(transform);
    ++rootMoves;
  }

  // Where the skeleton puts a bone in the world: the person's transform,
  // the bone's matrix, the bone's rest place.
  Vector3 BoneInWorld(int32_t bone) const {
    const auto found = boneMatrices.find(bone);
    const Matrix4 matrix = found != boneMatrices.end() ? found->second : kIdentityMatrix4;
    return Matrix33Multiply(GetTransform(), matrix).TransformPoint(rest[static_cast<size_t>(bone)].position);
  }

  std::vector<std::string> names;
  std::vector<Matrix4> rest;
  std::vector<Matrix4> current;
  bool hasPose = true;
  std::map<int32_t, Matrix4> boneMatrices;
  int rootMoves = 0;
};

}  // namespace zrn::test
