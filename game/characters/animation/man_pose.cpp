// A character's skeleton pose for one level: from the legacy moves with the
// adjustments on their masks, from a pose the animation graph delivered, or
// from the ragdoll bodies; and the script's writes into the graph's
// variables.

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "animation/anim_core.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_graph_values.h"
#include "core/math/quaternion.h"
#include "core/name_hash_crc.h"
#include "game/characters/man/character_anim_system.h"
#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "modelanim/moves/move_pose.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton.h"

namespace {

// Bounds the three matrix arrays in AnimateBonesFromPose; counts and parent indices are checked
// against it before they index them.
constexpr int32_t kPoseArrayBones = ManVisualState::kMaxPoseBones;

Matrix4 PoseRecordMatrix(const float (&rotation)[4], const float (&translation)[3]) {
  Matrix4 matrix;
  matrix.SetFromQuaternionAndPosition(Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]),
                                      Vector3(translation[0], translation[1], translation[2]));
  return matrix;
}

// Each of the three axes becomes a column of the orientation, not a row.
Matrix4 CorrectionMatrix(const zrn::AnimTransform34& correction) {
  Matrix4 matrix;
  for (int32_t axis = 0; axis < 3; ++axis) {
    matrix.orientation.SetColumn(axis, Vector3(correction.axes[axis][0], correction.axes[axis][1],
                                               correction.axes[axis][2]));
  }
  matrix.position = Vector3(correction.position[0], correction.position[1], correction.position[2]);
  return matrix;
}

// The -1 for a skeleton without a source also ends the upward walk in CopyRagdollToSlots, which
// goes on only while the bone is above 0.
int32_t SkeletonParentIndex(const Skeleton& skeleton, int32_t bone) {
  const Ref<SkeletonSource>& source = skeleton.GetSource();
  return source ? source->ParentIndex(bone) : -1;
}

}  // namespace

// A delivered graph pose wins over the legacy moves. On the legacy path false means that matrices
// is empty, either because the type has no moves or because the level has no slots.
bool Man::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  const ManVisualState& state = ManState();
  if (state.poseBoneCount != 0) return AnimateBonesFromPose(matrices, model, level);
  const ManType& type = Type();
  if (!type.moveType) {
    matrices.Clear();
    return false;
  }
  AnimatedModelView& view = const_cast<LODShape&>(model).AnimatedView();
  AnimationBlendLists lists;
  PrepareMovesAnimation(state, lists);
  // A level without slots leaves the array as it came: it must start empty.
  matrices.Clear();
  PrepareLevelMatrices(matrices, view, level, lists);
  if (matrices.Size() == 0) return false;
  const SkeletalLevelBones* const bones = view.LevelBones(level);
  // The test comes after PrepareLevelMatrices because CopyRagdollToSlots fills the slots that
  // exist and does not size the array. The bodies overwrite every slot, so the adjustments below
  // would be wasted.
  if (ragdollActive) {
    CopyRagdollToSlots(matrices, bones, model);
    return true;
  }
  ApplyHandIK(matrices, state, model, level);
  ApplyTriggerAnimation(matrices, state, bones);
  ApplyMaskAdjustments(matrices, state, bones);
  // Runs last so that the head matrix it spreads, and hands to the grimaces, already holds the
  // mask adjustments.
  ApplyHeadPose(matrices, state, bones);
  return true;
}

// Gives each slot the matrix of the nearest bone with a body, climbing from the slot's own bone.
// With bodies on bones 0 and 5, a slot of bone 7 whose parent is 5 misses at 7, matches at 5 and
// takes matrix 1.
void Man::CopyRagdollToSlots(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones,
                             const LODShape& model) const {
  const Skeleton* const skeleton = model.skeleton.Get();
  const int32_t maxSteps = skeleton != nullptr ? skeleton->BoneCount() : 0;
  for (int32_t slot = 0; slot < matrices.Size(); ++slot) {
    if (ragdollBoneMatrices == nullptr || ragdollBoneCount == 0) {
      matrices[slot] = kIdentityMatrix4;
      continue;
    }
    // Stays 0 when the walk finds no match, so a slot without a bone, or one whose walk reaches
    // the root, takes the first body's matrix.
    int32_t body = 0;
    int32_t bone = bones != nullptr ? bones->SkeletonBoneOfEntry(slot) : -1;
    // The root (bone 0) is never searched; the walk is bounded by the
    // skeleton's size.
    for (int32_t steps = 0; bone > 0 && steps <= maxSteps; ++steps) {
      bool found = false;
      for (uint32_t k = 0; k < ragdollBoneCount && ragdollBoneIndices != nullptr; ++k) {
        if (ragdollBoneIndices[k] == bone) {
          body = static_cast<int32_t>(k);
          found = true;
          break;
        }
      }
      // Without a skeleton there are no parents to climb to, so only the slot's own bone is tried.
      if (found || skeleton == nullptr) break;
      bone = SkeletonParentIndex(*skeleton, bone);
    }
    matrices[slot] = ragdollBoneMatrices[body];
  }
}

void Man::ApplyTriggerAnimation(AutoArray<Matrix4>& matrices, const ManVisualState& state,
                                const SkeletalLevelBones* bones) const {
  const ManType& type = Type();
  if (!type.triggerAnim || bones == nullptr) return;
  const MoveInfoMan* const dominant = ResolvedMove(DominantMove(state.movesState));
  if (dominant == nullptr || !dominant->canPullTrigger || dominant->disableWeapons) return;
  // An active gesture can veto the trigger pose even when the dominant move allows it; a gesture
  // that does not resolve vetoes nothing.
  if (GestureLayerActive(state)) {
    const MoveInfoGestureMan* const gesture = GestureMove(state.gesturesState.primary.move);
    if (gesture != nullptr && !gesture->canPullTrigger) return;
  }
  // The phase runs backwards over the first tenth of the animation: a fire blend of 0 gives 0.1,
  // 0.25 gives 0.075 and 1 gives 0.
  const float phase = (1.0f - std::clamp(FireBlend(), 0.0f, 1.0f)) * 0.1f;
  for (int32_t slot = 0; slot < matrices.Size(); ++slot) {
    const int32_t bone = bones->SkeletonBoneOfEntry(slot);
    if (bone < 0) continue;
    // The trigger matrix stands on the right, so it acts before the slot's own pose; swapping the
    // factors would change the result.
    matrices[slot] = matrices[slot] * type.triggerAnim->GetBoneMatrix(phase, bone);
  }
}

void Man::ApplyMaskTransform(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones,
                             const BlendAnimSelections* mask, const Matrix4& adjustment) {
  // An identity adjustment moves nothing (the ground tilt on flat ground
  // is applied every frame).
  if (mask == nullptr || bones == nullptr || adjustment == kIdentityMatrix4) return;
  // A bone may fill several slots of a level, and each takes the adjustment at the bone's weight.
  // Bones the level lacks are passed over.
  for (const BlendAnimInfo& info : *mask) {
    const AutoArray<int32_t>* const slots = bones->EntriesOfBone(info.bone);
    if (slots == nullptr || info.weight <= 0.0f) continue;
    for (const int32_t slot : *slots) {
      if (slot >= 0 && slot < matrices.Size()) ApplyWeightedTransform(matrices[slot], adjustment, info.weight);
    }
  }
}

// Each adjustment works on what the one before left in the slots, so the order of the calls is
// part of the resulting pose.
void Man::ApplyMaskAdjustments(AutoArray<Matrix4>& matrices, const ManVisualState& state,
                               const SkeletalLevelBones* bones) const {
  const ManType& type = Type();
  // Shared by all the weight lookups below, so a mask must be used up before the next lookup,
  // which may write the scratch again.
  BlendAnimSelections scratch;
  if (type.headAxisPointIndex >= 0 && !state.aimAdjustments.HeadIdentity())
    ApplyMaskTransform(matrices, bones, GetHeadWeights(state, scratch), state.aimAdjustments.Head());
  if (type.leaningAxisPointIndex >= 0 && !state.leanIdentity)
    ApplyMaskTransform(matrices, bones, GetLeaningWeights(state, scratch), state.leanTransform);
  if (type.leaningAxisPointIndex >= 0 && UnitInVehicle() && !state.inertiaIdentity)
    ApplyMaskTransform(matrices, bones, GetLeaningWeights(state, scratch), state.inertiaTransform);
  // One flag guards two transforms: when the aim counts as identity, the body's share is skipped
  // with it.
  if (type.aimingAxisPointIndex >= 0 && !state.aimAdjustments.AimIdentity()) {
    ApplyMaskTransform(matrices, bones, GetAimingWeights(state, scratch), state.aimAdjustments.Aim());
    ApplyMaskTransform(matrices, bones, GetAimingBodyWeights(state, scratch), state.aimAdjustments.AimBody());
  }
  if (!state.shakeBodyIdentity)
    ApplyMaskTransform(matrices, bones, GetShakeBodyWeights(state, scratch), state.shakeBodyTransform);
  if (!state.shakeHandsIdentity)
    ApplyMaskTransform(matrices, bones, GetShakeHandsWeights(state, scratch), state.shakeHandsTransform);
  // Needs no identity flag of its own, as ApplyMaskTransform returns early on an identity matrix.
  ApplyMaskTransform(matrices, bones, GetLegsWeights(state, scratch), state.legsTransform);
}

void Man::ApplyHeadPose(AutoArray<Matrix4>& matrices, const ManVisualState& state,
                        const SkeletalLevelBones* bones) const {
  const int32_t headBone = Type().boneHeadIndex;
  if (headBone < 0 || bones == nullptr) return;
  const AutoArray<int32_t>* const slots = bones->EntriesOfBone(headBone);
  if (slots == nullptr || slots->Size() == 0) return;
  // The first slot is the source for the others. If it lies outside the matrices, nothing is
  // copied and no grimaces are prepared.
  const int32_t first = (*slots)[0];
  if (first < 0 || first >= matrices.Size()) return;
  // Every slot of the head bone shows the one head transform; the face's
  // grimaces follow it.
  const Matrix4 head = matrices[first];
  for (const int32_t slot : *slots) {
    if (slot >= 0 && slot < matrices.Size()) matrices[slot] = head;
  }
  PrepareGrimaces(matrices, bones, head, state);
}

// Chains the delivered local poses and the mesh's bind poses down the hierarchy, multiplies each
// pose by its inverse bind, and matches the results to the level's slots by bone name.
bool Man::AnimateBonesFromPose(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  ManVisualState& state = ManState();
  if (state.poseBoneCount == 0) return Person::AnimateBones(matrices, model, level);
  AnimatedModelView& view = const_cast<LODShape&>(model).AnimatedView();
  const SkeletalLevelBones* const bones = view.LevelBones(level);
  const int32_t slotCount = bones != nullptr ? bones->BoneListSize() : 0;
  matrices.Resize(slotCount);
  // Slots that get nothing later, for want of a bone, a skeleton or a mesh, keep this identity.
  for (int32_t slot = 0; slot < slotCount; ++slot) matrices[slot] = kIdentityMatrix4;
  if (ragdollActive && slotCount > 0) {
    CopyRagdollToSlots(matrices, bones, model);
    return true;
  }
  const ManType& type = Type();
  const int32_t count = std::min(state.poseBoneCount, kPoseArrayBones);
  std::array<Matrix4, kPoseArrayBones> pose;
  std::array<Matrix4, kPoseArrayBones> bind;
  std::array<Matrix4, kPoseArrayBones> skinning;
  const CharacterMeshObject* const mesh = type.meshObject.Get();
  const int32_t meshBones = mesh != nullptr ? std::min(mesh->BoneCount(), kPoseArrayBones) : 0;
  const zrn::AnimCore* const core = zrn::AnimCore::Current();
  const zrn::AnimTransform34* const correction = core != nullptr ? core->GetDebugTransform() : nullptr;
  state.PreparePose();
  for (int32_t i = 0; i < count; ++i) {
    // The table is read here as the parent of each pose record; an index past its end makes the
    // record a root.
    const int32_t parent = i < static_cast<int32_t>(type.slotMeshBone.size()) ? type.slotMeshBone[i] : -1;
    const bool chained = parent >= 0 && parent < kPoseArrayBones && parent != i;
    pose[i] = PoseRecordMatrix(state.poseBones[i].rotation, state.poseBones[i].position);
    // Reads the parent's finished matrix, so a parent must have a lower index than its children.
    if (chained) pose[i] = pose[parent] * pose[i];
    BonePose record;
    // Records beyond the mesh's bones keep the default BonePose as their bind.
    if (i < meshBones) record = mesh->BindPose(i);
    bind[i] = PoseRecordMatrix(record.rotation, record.translation);
    if (chained) {
      bind[i] = bind[parent] * bind[i];
    } else if (correction != nullptr) {
      // Applied to roots alone; children inherit it through bind[parent], and chaining it again
      // would apply it twice.
      bind[i] = bind[i] * CorrectionMatrix(*correction);
    }
    Matrix4 inverse;
    inverse.SetInvertScaled(bind[i]);
    // Leaves only the movement away from the bind pose. Without rotation, a bone bound at height 1
    // and posed at 1.5 yields a shift of 0.5.
    skinning[i] = pose[i] * inverse;
  }
  const Skeleton* const skeleton = model.skeleton.Get();
  if (skeleton == nullptr || mesh == nullptr) return true;
  for (int32_t slot = 0; slot < slotCount; ++slot) {
    const int32_t bone = bones->SkeletonBoneOfEntry(slot);
    if (bone < 0) continue;
    // Slots carry skeleton bones while skinning is indexed by mesh bone, so the name links the two
    // numberings.
    const int32_t meshBone = FindMeshBone(*mesh, skeleton->GetBoneName(bone));
    matrices[slot] = meshBone >= 0 && meshBone < count ? skinning[meshBone] : kIdentityMatrix4;
  }
  return true;
}

// Ignores case and returns the first match, or -1. It scans the whole list on a miss, and the
// caller runs it once per slot.
int32_t Man::FindMeshBone(const CharacterMeshObject& mesh, const RString& name) {
  const int32_t bones = mesh.BoneCount();
  for (int32_t i = 0; i < bones; ++i) {
    if (strcasecmp(mesh.BoneName(i).CStr(), name.CStr()) == 0) return i;
  }
  return -1;
}

// Writes the first body listed for the bone, the same one CopyRagdollToSlots would find. A bone
// without a body changes nothing.
void Man::SetRagdollBoneMatrix(const Matrix4& matrix, int32_t skeletonBone) {
  if (ragdollBoneMatrices == nullptr || ragdollBoneIndices == nullptr) return;
  for (uint32_t body = 0; body < ragdollBoneCount; ++body) {
    if (ragdollBoneIndices[body] == skeletonBone) {
      ragdollBoneMatrices[body] = matrix;
      return;
    }
  }
}

float Man::UpdateFocusDistance() {
  focusDistance = GetAimFocusDistance(0.0f);
  return focusDistance;
}

// False means no graph, no name or no such variable; true means the variable was found.
bool Man::SetAnimVariable(const char* name, const AnimVariableValue& value) {
  if (!animGraphInstance || name == nullptr) return false;
  // The name is looked up by its hash, never kept.
  const int32_t index = animGraphInstance->Values().FindVariable(CalcNameHash(name));
  if (index < 0) return false;
  // The kind alone decides which member of the value is read; the others are ignored.
  switch (value.kind) {
    case AnimVariableValue::Kind::Int: animGraphInstance->SetInt(index, value.intValue); break;
    case AnimVariableValue::Kind::Float: animGraphInstance->SetFloat(index, value.floatValue); break;
    case AnimVariableValue::Kind::Bool: animGraphInstance->SetBool(index, value.boolValue); break;
  }
  return true;
}
