// The binding of a skeletal model to its shared skeleton, counted by use.

#include <atomic>

#include "core/diagnostics.h"
#include "models/lod_shape.h"

namespace {

std::atomic<bool> overReleaseReported{false};

}  // namespace

Skeleton* LODShape::AddRefSkeleton() {
  if (!skeleton) {
    if (!skeletonSource || skeletonSource->GetName().IsEmpty()) return nullptr;
    const Ref<Skeleton> found = GetSkeletonBank().New(skeletonSource->GetName().CStr());
    // Without the animation runtime nothing binds and no use is taken.
    if (!found) return nullptr;
    TakeSkeletonUse(found);
    return skeleton.Get();
  }
  TakeSkeletonUse(skeleton);
  return skeleton.Get();
}

void LODShape::TakeSkeletonUse(const Ref<Skeleton>& with) {
  if (skeletonUses++ == 0) skeleton = with;
}

void LODShape::ReleaseSkeletonRef() {
  // More releases than uses would take the count below zero, and a later
  // first use would then never bind.
  if (skeletonUses <= 0) {
    if (!overReleaseReported.exchange(true)) {
      LstF("Skeleton of %s released more often than it was taken", name.CStr());
    }
    return;
  }
  if (--skeletonUses == 0) skeleton.Free();
}

int32_t LODShape::FindSkeletonBone(const RString& bone) const { return skeleton ? skeleton->FindBone(bone) : -1; }

RString LODShape::GetSkeletonName() const { return skeletonSource ? skeletonSource->GetName() : RString(""); }

bool LODShape::IsDiscreteSkeleton() const { return !skeletonSource || skeletonSource->isDiscrete != 0; }

void LODShape::InitBoneTransforms(int32_t level, AutoArray<Matrix4>& transforms) const {
  const Shape* const shape = LevelShape(level);
  const int32_t bones = shape != nullptr ? shape->subSkeletonToSkeleton.Size() : 0;
  transforms.Resize(bones);
  for (Matrix4& transform : transforms) transform.SetIdentity();
}
