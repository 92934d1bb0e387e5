/*
 * Reads and writes bones in a level's matrix set, where one bone can own several entries, and
 * works out where a limb's end and hand bones go. One parameter rebuilds the pose of the animation
 * relative to a reference bone; the other multiplies the bone's current matrix by a fixed
 * transform. Both read a bone through its first entry and write through SetBoneEntries, which
 * keeps the bone's entries equal.
 */
#include "modelanim/skeletal/ik_animation_param.h"

int32_t FirstEntryOfBone(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone) {
  if (bone < 0) return -1;
  const AutoArray<int32_t>* const entries = level.EntriesOfBone(bone);
  if (entries == nullptr || entries->Empty()) return -1;
  const int32_t entry = (*entries)[0];
  // An index outside the set counts as a missing bone, so callers can use any result that is not
  // negative without a further check.
  return entry >= 0 && entry < set.Size() ? entry : -1;
}

Matrix4 BlendMatrix(const Matrix4& current, const Matrix4& solved, float weight) {
  if (weight >= 1.0f) return solved;
  Matrix4 blended;
  // A weight of 0.25 takes a quarter of the solved matrix and three quarters of the current one.
  // The axes are not normalised again, so they can shorten between two rotations.
  blended.Scale(solved, weight);
  blended.AddScaled(current, 1.0f - weight);
  return blended;
}

void SetBoneEntries(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, int32_t bone, const Matrix4& matrix,
                    float weight) {
  const int32_t first = FirstEntryOfBone(set, level, bone);
  if (first < 0) return;
  // Blended once, before the loop, so entries that differed beforehand all end up with the same
  // matrix.
  const Matrix4 blended = BlendMatrix(set[first], matrix, weight);
  for (const int32_t entry : *level.EntriesOfBone(bone)) {
    if (entry >= 0 && entry < set.Size()) set[entry] = blended;
  }
}

namespace {

Matrix4 Inverse(const Matrix4& matrix) {
  Matrix4 inverse;
  inverse.SetInvertScaled(matrix);
  return inverse;
}

}  // namespace

Matrix4 AnimationRTIKParam::AnimatedBone(int32_t bone) const {
  return animation_ ? animation_->GetBoneMatrix(0.0f, bone) : kIdentityMatrix4;
}

Matrix4 AnimationRTIKParam::Target(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level,
                                   int32_t bone) const {
  const int32_t reference = FirstEntryOfBone(set, level, referenceBone_);
  if (reference < 0) return kIdentityMatrix4;
  // Removes the reference bone's animated pose and then adds the asked bone's, so the two keep
  // their relation from the animation. Asking for the reference bone itself gives back its matrix
  // in the set.
  return set[reference] * Inverse(AnimatedBone(referenceBone_)) * AnimatedBone(bone);
}

void AnimationRTIKParam::ApplyHand(AutoArray<Matrix4>& set, const SkeletalLevelBones& level, const Matrix4& target,
                                   int32_t wristBone, const AutoArray<int32_t>& handBones, float weight) const {
  // With the wrist's animated pose taken out of the target, each hand bone keeps its animated
  // place relative to the wrist.
  const Matrix4 placed = target * Inverse(AnimatedBone(wristBone));
  for (const int32_t hand : handBones) SetBoneEntries(set, level, hand, placed * AnimatedBone(hand), weight);
}

Matrix4 AnimationRTIKParamPilot::Target(const AutoArray<Matrix4>& set, const SkeletalLevelBones& level,
                                        int32_t bone) const {
  const int32_t entry = FirstEntryOfBone(set, level, bone);
  return entry >= 0 ? fixed_ * set[entry] : kIdentityMatrix4;
}

void AnimationRTIKParamPilot::ApplyHand(AutoArray<Matrix4>& set, const SkeletalLevelBones& level,
                                        const Matrix4& target, int32_t wristBone, const AutoArray<int32_t>& handBones,
                                        float weight) const {
  for (const int32_t hand : handBones) {
    const int32_t entry = FirstEntryOfBone(set, level, hand);
    // Starts from the hand bone's own current matrix and not from the target, so a bone listed
    // twice would be moved twice.
    if (entry >= 0) SetBoneEntries(set, level, hand, fixed_ * set[entry], weight);
  }
}
