#pragma once
// What a graph's evaluated pose is written into: the character's binder,
// which keeps its mesh skeleton's transforms. It is made from the
// animation core's allocator and destroyed through
// AnimCore::DestroyAllocated. The player character implements it; the
// operations a binder has no use for answer neutrally.

#include <cstdint>
#include <span>
#include <string>

#include "animation/authored/anim_pose.h"

namespace zrn {

class AnimBinder {
 public:
  AnimBinder() = default;
  AnimBinder(const AnimBinder&) = delete;
  AnimBinder& operator=(const AnimBinder&) = delete;

  virtual bool IsBound() const { return false; }
  // The pose's bones: bone index in the low 8 bits, 0x200 with a rotation,
  // 0x400 with a translation. True once taken.
  virtual bool SetPose(std::span<const AnimBoneTransform> bones) = 0;
  virtual const void* FindBoneData(int32_t) const { return nullptr; }
  virtual void Invalidate() {}
  virtual const std::string& Name() const {
    static const std::string kNone;
    return kNone;
  }
  // False for a bone the binder does not have.
  virtual bool GetLocalTransform(int32_t boneId, AnimBoneTransform& out) const = 0;
  virtual bool GetModelTransform(int32_t boneId, AnimBoneTransform& out) const = 0;
  virtual void Refresh() {}
  virtual bool HasPhysics() const { return false; }
  virtual bool HasAttachments() const { return false; }
  virtual ~AnimBinder() = default;
};

// Writes the evaluated pose into the binder; false without a pose.
inline bool WritePoseInto(AnimBinder& binder, const AnimPose* pose) {
  if (pose == nullptr) return false;
  return binder.SetPose(std::span<const AnimBoneTransform>(pose->bones.data(), pose->count));
}

}  // namespace zrn
