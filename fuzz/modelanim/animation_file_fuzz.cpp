// Reads arbitrary bytes as an animation file through AnimationRT::Load for
// a fixed five-bone skeleton with pivots: the source forms and the
// binarized form, streamed or not by the input's size. The further phases
// then load (Lock, through a cache, the file served again from the same
// bytes) and a caller's window moves through them (PreloadPhases). Nothing
// may crash, leak or read out of bounds; an animation that reads has one
// bone map entry per skeleton bone, phases within its count, evaluates one
// level (a plain and a masked item), and writes and reads back as the same
// phases when all its phases are in memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/animation_cache.h"
#include "modelanim/skeletal/animation_files.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton_pivots.h"

namespace animation_file_fuzz {

class FixedPivots final : public SkeletonPivotModels {
 public:
  std::unique_ptr<SkeletonPivotModel> Load(const char*) override {
    return std::make_unique<Points>();
  }

 private:
  class Points final : public SkeletonPivotModel {
   public:
    bool HasMemoryLevel() const override { return true; }
    bool FindPoint(const char* selection, Vector3& at) const override {
      if (selection[0] == 's') return false;
      at = Vector3(0.1f, static_cast<float>(selection[0] - 'a'), 0.2f);
      return true;
    }
  };
};

const Ref<Skeleton>& FixedSkeleton() {
  static const Ref<Skeleton> skeleton = [] {
    static FixedPivots pivots;
    InstallSkeletonPivotModels(&pivots);
    Ref<SkeletonSource> source = new SkeletonSource(RString("fuzz_skeleton"));
    const char* const names[][2] = {{"pelvis", ""},
                                    {"spine", "pelvis"},
                                    {"head", "spine"},
                                    {"arm", "spine"},
                                    {"leg", "pelvis"}};
    for (const auto& pair : names) {
      SkeletonBone bone;
      InternString(bone.name, pair[0]);
      InternString(bone.parent, pair[1]);
      source->bones.Add(bone);
    }
    source->BuildHierarchy();
    Ref<Skeleton> made = new Skeleton(InternedString("fuzz_skeleton"), source);
    InstallSkeletonPivotModels(nullptr);
    return made;
  }();
  return skeleton;
}

// A level whose bone list is the skeleton's bones in order.
class EveryBone final : public SkeletalLevelBones {
 public:
  explicit EveryBone(int32_t bones) : entries_(static_cast<size_t>(bones)) {
    for (int32_t bone = 0; bone < bones; ++bone) entries_[static_cast<size_t>(bone)].Add(bone);
  }
  int32_t BoneListSize() const override { return static_cast<int32_t>(entries_.size()); }
  const AutoArray<int32_t>* EntriesOfBone(int32_t bone) const override {
    return bone >= 0 && static_cast<size_t>(bone) < entries_.size()
               ? &entries_[static_cast<size_t>(bone)]
               : nullptr;
  }

 private:
  std::vector<AutoArray<int32_t>> entries_;
};

const EveryBone& AllBones() {
  static const EveryBone level(FixedSkeleton()->BoneCount());
  return level;
}

// The written file holds the phases that have times (a loop drops its last).
bool SamePhases(const AnimationRT& written, const AnimationRT& read) {
  const int32_t expected = std::min(written.PhaseCount(), written.Times().Size());
  if (read.PhaseCount() != expected || read.StoredPhases() != expected) return false;
  for (int32_t i = 0; i < expected; ++i) {
    const AnimationRTPhase* const first = written.Phase(i);
    const AnimationRTPhase* const second = read.Phase(i);
    if (first == nullptr || second == nullptr) return false;
    if (first->transforms.Size() != second->transforms.Size()) return false;
  }
  return true;
}

extern "C" int VORN_FUZZ_ENTRY(animation_file_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size > (1u << 20)) return 0;
  const Ref<Skeleton>& skeleton = FixedSkeleton();
  const AnimationBytesFile file(data, size);
  AnimationRTCache cache;
  const Ref<AnimationRT> animation = new AnimationRT(
      skeleton, RString("fuzz\\anim.rtm"), (size & 1) != 0, (size & 4) != 0, &cache, &file);
  QIStrStream in(data, static_cast<int32_t>(size));
  if (!animation->Load(in)) return 0;
  // The looped state before the load decides the phases a binarized file
  // holds.
  animation->SetLooped((size & 2) != 0);
  if (animation->Lock(true) < 1) __builtin_trap();
  if (animation->HeldFurtherPhases() > animation->StoredPhases()) __builtin_trap();
  if (animation->BoneMap().Size() != skeleton->BoneCount()) __builtin_trap();
  if (animation->StoredPhases() > animation->PhaseCount() && animation->PhaseCount() > 0)
    __builtin_trap();
  for (int32_t i = 0; i < animation->StoredPhases(); ++i) {
    const AnimationRTPhase* const phase = animation->Phase(i);
    if (phase == nullptr) continue;
    for (const BoneTransform& transform : phase->transforms) (void)transform.ToMatrix();
  }
  // One evaluation of every bone through a window moved to the time.
  const float time = size > 0 ? static_cast<float>(data[0]) / 200.0f : 0.0f;
  AnimationRTBufferCopyOnWrite window;
  animation->PreloadPhases(window, 0.0f, time);
  animation->PreloadPhases(window, 0.0f, 1.0f - time);
  AnimationBlendLists lists;
  animation->AddBlend(lists, time, 1.0f, nullptr, 1.0f, &window, nullptr);
  BlendAnimSelections mask;
  mask.Add(BlendAnimInfo{1, 0.5f});
  mask.Add(BlendAnimInfo{7, 1.0f});
  animation->AddBlend(lists, 1.0f - time, 0.5f, &mask, 1.0f, nullptr);
  AutoArray<Matrix4> matrices;
  lists.EvaluateLevel(matrices, AllBones(), *skeleton);
  if (matrices.Size() != skeleton->BoneCount()) __builtin_trap();
  (void)animation->IsStatic();
  cache.PerformLoading();
  if (animation->IsLimited() || animation->StoredPhases() < animation->PhaseCount()) {
    animation->Unlock();
    return 0;
  }
  QOStrStream out;
  SerializeBinStream writer(out);
  if (!animation->SerializeBin(writer)) {
    animation->Unlock();
    return 0;
  }
  // Written without a resident count, the copy loads its further phases
  // from the written bytes.
  const AnimationBytesFile written(out.GetData(), out.GetTotal());
  const Ref<AnimationRT> again =
      new AnimationRT(skeleton, RString("fuzz\\again.rtm"), false, false, nullptr, &written);
  QIStrStream back(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  if (!again->Load(back)) __builtin_trap();
  again->Lock(true);
  if (!SamePhases(*animation, *again)) __builtin_trap();
  animation->Unlock();
  cache.FreeAll();
  if (cache.Count() != 0 || cache.Bytes() != 0) __builtin_trap();
  return 0;
}

}  // namespace animation_file_fuzz
