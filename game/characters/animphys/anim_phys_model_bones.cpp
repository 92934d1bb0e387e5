#include "game/characters/animphys/anim_phys_model_bones.h"

#include <span>

#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/man/man.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/skeleton.h"
#include "models/lod_shape.h"

namespace gamelib {
namespace {

// The older model's level as the binder reads it: the skeleton's bone
// names and, for each bone, the level's matrix slots.
class LevelSkeletonView final : public AnimPhysModelSkeleton {
 public:
  LevelSkeletonView(const Skeleton& skeleton, const SkeletalLevelBones& level) : skeleton_(skeleton), level_(level) {}
  int32_t BoneCount() const override { return skeleton_.BoneCount(); }
  const char* BoneName(int32_t bone) const override { return skeleton_.GetBoneName(bone).CStr(); }
  std::span<const int32_t> MatrixSlots(int32_t bone) const override {
    const AutoArray<int32_t>* const slots = level_.EntriesOfBone(bone);
    if (slots == nullptr || slots->Size() == 0) return {};
    return {slots->Data(), static_cast<size_t>(slots->Size())};
  }

 private:
  const Skeleton& skeleton_;
  const SkeletalLevelBones& level_;
};

}  // namespace

bool FillCharacterModelBones(const Man& character, AnimPhysAgent* agent, AutoArray<Matrix4>& matrices,
                             const LODShape& model, int32_t level) {
  matrices.Clear();
  if (level < 0 || level >= model.levelCount || model.LevelShape(level) == nullptr) return false;
  AnimatedModelView& view = const_cast<LODShape&>(model).AnimatedView();
  const SkeletalLevelBones* const bones = view.LevelBones(level);
  const Skeleton* const skeleton = view.GetSkeleton();
  if (bones == nullptr || skeleton == nullptr) return false;
  const int32_t slots = bones->BoneListSize();
  matrices.Resize(slots);
  for (int32_t slot = 0; slot < slots; ++slot) matrices[slot] = kIdentityMatrix4;
  if (character.ragdollActive && character.ragdollBoneMatrices != nullptr && character.ragdollBoneIndices != nullptr) {
    // The physics skeleton keeps one matrix per body by skeleton bone; a
    // slot of no skeleton bone (-1), or of a bone without a body, keeps
    // the identity.
    for (int32_t slot = 0; slot < slots; ++slot) {
      const int32_t skeletonBone = bones->SkeletonBoneOfEntry(slot);
      for (uint32_t body = 0; body < character.ragdollBoneCount; ++body) {
        if (character.ragdollBoneIndices[body] != skeletonBone) continue;
        matrices[slot] = character.ragdollBoneMatrices[body];
        break;
      }
    }
    return true;
  }
  if (agent == nullptr) return false;
  const LevelSkeletonView levelSkeleton(*skeleton, *bones);
  // Each level has its own slots, so the binder keeps one map per level.
  return agent->FillModelMatrices(std::span<Matrix4>(matrices.Data(), static_cast<size_t>(slots)), levelSkeleton,
                                  bones);
}

}  // namespace gamelib
