/*
 * Turns the lists of blend items into bone matrices and moved points. A bone goes through
 * BoneMatrixWithShare, which picks matrix sums or pivot poses and mixes in the masked items by the
 * share the first masked item's mask gives that bone. The result is relative to the parent.
 * BoneMatrixInModel and TransformPoint therefore walk from a bone up to the root, while
 * EvaluateLevel goes down the hierarchy once and passes each absolute matrix on to the children.
 */
#include "modelanim/skeletal/animation_blend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/bone_transform.h"

Quaternion AnimationSlerp(const Quaternion& a, const Quaternion& b, float t) {
  const float d = a.Dot(b);
  // A quaternion and its negative are the same rotation, so a negative dot product flips a to take
  // the shorter arc. With d = -0.5 and t = 0.5, theta is 60 degrees and the weights are -0.577 for
  // a and 0.577 for b, which gives unit length again.
  const float sign = d < 0.0f ? -1.0f : 1.0f;
  // Nearly parallel inputs would divide by a sine close to zero, so they take the linear branch
  // below.
  if (1.0f - std::fabs(d) > 0.01f) {
    const float theta = std::acos(std::fabs(d));
    const float inverseSin = 1.0f / std::sin(theta);
    return a * (std::sin((1.0f - t) * theta) * inverseSin * sign) +
           b * (std::sin(t * theta) * inverseSin);
  }
  const Quaternion linear = a * ((1.0f - t) * sign) + b * t;
  const float length = std::sqrt(linear.Dot(linear));
  return length > 0.0f ? linear * (1.0f / length) : linear;
}

namespace {

// The blend share of the bone in the first masked item's mask; 0 when the
// bone is not listed.
float MaskShare(const AnimationBlendLists::Items& masked, int32_t bone) {
  if (masked.Empty() || masked[0].mask == nullptr) return 0.0f;
  for (const BlendAnimInfo& entry : *masked[0].mask) {
    // A maskWeight of 0.5 and an entry weight of 0.8 give a share of 0.4. The first entry of the
    // bone decides.
    if (entry.bone == bone) return masked[0].maskWeight * entry.weight;
  }
  return 0.0f;
}

// Adds the transform's matrix times the scale to the sum, element by element.
void Accumulate(Matrix4& sum, const BoneTransform& transform, float scale) {
  const Matrix4 matrix = transform.ToMatrix();
  for (int i = 0; i < 9; ++i) sum.orientation.m[i] += matrix.orientation.m[i] * scale;
  sum.position = sum.position + matrix.position * scale;
}

// The phases split the item's weight: weight 0.5 and factor 0.25 give phase A 0.375 and phase B
// 0.125. Without a phase B the factor still scales phase A, so a one-phase item needs factor 0 to
// count in full.
void AddItemMatrices(Matrix4& sum, const AnimationBlendItem& item, int32_t bone, float scale) {
  Accumulate(sum, item.animation->PhaseBone(*item.phaseA, bone),
             (1.0f - item.factor) * item.weight * scale);
  if (item.phaseB != nullptr) {
    Accumulate(sum, item.animation->PhaseBone(*item.phaseB, bone),
               item.factor * item.weight * scale);
  }
}

struct PivotPose {
  Quaternion q;
  Vector3 p;
};

PivotPose ItemPose(const AnimationBlendItem& item, int32_t bone) {
  const BoneTransform a = item.animation->PhaseBone(*item.phaseA, bone);
  PivotPose pose{a.GetQuaternion(), a.GetTranslation()};
  if (item.phaseB != nullptr) {
    const BoneTransform b = item.animation->PhaseBone(*item.phaseB, bone);
    pose.q = AnimationSlerp(pose.q, b.GetQuaternion(), item.factor);
    pose.p = pose.p * (1.0f - item.factor) + b.GetTranslation() * item.factor;
  }
  return pose;
}

// The first item's pose starts the blend; each later one enters by its weight.
PivotPose CombinedPose(const AnimationBlendLists::Items& items, int32_t bone) {
  // The list must not be empty. The first item's weight is not read, and the order matters: three
  // items whose later weights are 0.5 and 0.5 end with translation shares of 0.25, 0.25 and 0.5.
  PivotPose pose = ItemPose(items[0], bone);
  for (int32_t i = 1; i < items.Size(); ++i) {
    const PivotPose next = ItemPose(items[i], bone);
    const float w = items[i].weight;
    pose.q = AnimationSlerp(pose.q, next.q, w);
    pose.p = pose.p * (1.0f - w) + next.p * w;
  }
  return pose;
}

}  // namespace

Matrix4 AnimationBlendLists::PlainMatrix(int32_t bone, float share) const {
  Matrix4 sum;
  sum.SetZero();
  for (const AnimationBlendItem& item : plain) AddItemMatrices(sum, item, bone, 1.0f);
  // A weighted sum of rotation matrices is in general no longer a rotation. For bone 0 the axes
  // are made perpendicular and of unit length again: up keeps its direction, the direction axis
  // loses its part along up, and the cross product gives the third.
  if (bone == 0) {
    const Vector3 up = sum.orientation.Up().Normalized();
    const Vector3 direction =
        (sum.orientation.Direction() - up * up.Dot(sum.orientation.Direction())).Normalized();
    sum.orientation.SetColumn(0, up.Cross(direction));
    sum.orientation.SetColumn(1, up);
    sum.orientation.SetColumn(2, direction);
  }
  // The masked items enter after that step: a share of 0.25 keeps 0.75 of the plain matrix and
  // adds each masked item scaled by 0.25.
  if (share > 0.0f) {
    Matrix4 blended;
    for (int i = 0; i < 9; ++i) blended.orientation.m[i] = sum.orientation.m[i] * (1.0f - share);
    blended.position = sum.position * (1.0f - share);
    for (const AnimationBlendItem& item : masked) AddItemMatrices(blended, item, bone, share);
    sum = blended;
  }
  return sum;
}

Matrix4 AnimationBlendLists::PivotMatrix(int32_t bone, const Vector3& pivot, float share) const {
  // Needs a plain item, and a masked one when the share is above zero, because CombinedPose reads
  // the first item unasked.
  PivotPose pose = CombinedPose(plain, bone);
  if (share > 0.0f) {
    const PivotPose maskedPose = CombinedPose(masked, bone);
    pose.q = AnimationSlerp(pose.q, maskedPose.q, share);
    pose.p = pose.p * (1.0f - share) + maskedPose.p * share;
  }
  Matrix4 result;
  result.orientation = QuaternionOrientation(pose.q);
  // Makes the rotation turn about the pivot: for the pivot itself the two rotated terms cancel, so
  // it lands on pose.p.
  result.position = pose.p - result.orientation * pivot;
  return result;
}

Matrix4 AnimationBlendLists::BoneMatrix(int32_t bone, const Skeleton& skeleton) const {
  return BoneMatrixWithShare(bone, skeleton, MaskShare(masked, bone));
}

Matrix4 AnimationBlendLists::BoneMatrixWithShare(int32_t bone, const Skeleton& skeleton,
                                                 float share) const {
  const AutoArray<Vector3>& pivots = skeleton.Pivots();
  // The weapon bone and bones without a pivot use matrix sums. The range test also guards the
  // pivot lookup below.
  if (plain.Empty() || pivots.Empty() || bone == skeleton.WeaponBoneIndex() || bone < 0 ||
      bone >= pivots.Size()) {
    return PlainMatrix(bone, share);
  }
  return PivotMatrix(bone, pivots[bone], share);
}

Matrix4 AnimationBlendLists::BoneMatrixInModel(int32_t bone, const Skeleton& skeleton) const {
  Matrix4 result;
  result.SetIdentity();
  if (plain.Empty()) return result;
  const SkeletonSource* const source = skeleton.GetSource().Get();
  // Parents come before their children, so the walk ends.
  for (int32_t guard = 0; bone >= 0 && guard <= skeleton.BoneCount(); ++guard) {
    // The parent's matrix goes on the left, so a point is moved by the child bone first.
    result = BoneMatrix(bone, skeleton) * result;
    bone = source != nullptr ? source->ParentIndex(bone) : -1;
  }
  return result;
}

void AnimationBlendLists::EvaluateLevel(AutoArray<Matrix4>& matrices,
                                        const SkeletalLevelBones& level,
                                        const Skeleton& skeleton) const {
  matrices.Resize(level.BoneListSize());
  // Entries whose bone the walk below does not reach keep this zero matrix, as do all entries when
  // the skeleton has no source hierarchy.
  for (Matrix4& matrix : matrices) matrix.SetZero();
  if (plain.Empty()) {
    for (Matrix4& matrix : matrices) matrix.SetIdentity();
    return;
  }
  const SkeletonSource* const source = skeleton.GetSource().Get();
  if (source == nullptr || source->Hierarchy().empty()) return;
  // Holds each node's child count in pre-order, with node 0 a root above the bones. For {1, 2, 0,
  // 0}, bone 0 hangs under the root, and bones 1 and 2 both under bone 0.
  const std::vector<uint8_t>& hierarchy = source->Hierarchy();
  struct Open {
    Matrix4 absolute;
    int32_t childrenLeft;
  };
  // The masked share of every bone, looked up once; -1 while a bone is not
  // listed, since the first entry of a bone counts, as in the lookup of
  // one bone. Kept on the stack for skeletons of usual size.
  AutoArray<float, MemAllocLocal<float, 128>> shares;
  if (!masked.Empty() && masked[0].mask != nullptr) {
    shares.Resize(static_cast<int32_t>(hierarchy.size()));
    for (float& share : shares) share = -1.0f;
    for (const BlendAnimInfo& entry : *masked[0].mask) {
      if (entry.bone < 0 || entry.bone >= shares.Size() || shares[entry.bone] >= 0.0f) continue;
      shares[entry.bone] = masked[0].maskWeight * entry.weight;
    }
  }
  // The chain of open parents, as deep as the hierarchy.
  AutoArray<Open, MemAllocLocal<Open, 24>> open;
  Matrix4 identity;
  identity.SetIdentity();
  open.Add({identity, hierarchy[0]});
  // Node p of the pre-order is skeleton bone p - 1.
  for (size_t node = 1; node < hierarchy.size(); ++node) {
    while (!open.Empty() && open[open.Size() - 1].childrenLeft == 0) open.Resize(open.Size() - 1);
    if (open.Empty()) break;
    // This reference holds only until the Add at the end of the round, which can move the array,
    // so the parent is read and counted down before that.
    Open& parent = open[open.Size() - 1];
    --parent.childrenLeft;
    const int32_t bone = static_cast<int32_t>(node) - 1;
    // Without a mask the array is empty and the share is 0; the maximum turns the -1 of an
    // unlisted bone into 0.
    const float share = bone < shares.Size() ? std::max(shares[bone], 0.0f) : 0.0f;
    const Matrix4 absolute = parent.absolute * BoneMatrixWithShare(bone, skeleton, share);
    const AutoArray<int32_t>* const entries = level.EntriesOfBone(bone);
    if (entries != nullptr) {
      for (const int32_t entry : *entries) {
        if (entry >= 0 && entry < matrices.Size()) matrices[entry] = absolute;
      }
    }
    // A leaf is added too, with no children left, and the next round takes it off again.
    open.Add({absolute, hierarchy[node]});
  }
}

Vector3 AnimationBlendLists::TransformPoint(const Vector3& point, const Skeleton& skeleton,
                                            const SkeletalLevelBones& level, int32_t count,
                                            const uint8_t* pairs) const {
  if (plain.Empty() || count <= 0) return point;
  const SkeletonSource* const source = skeleton.GetSource().Get();
  Vector3 result;
  for (int32_t pair = 0; pair < count && pair < 4; ++pair) {
    const uint8_t entry = pairs[2 * pair];
    const uint8_t weight = pairs[2 * pair + 1];
    // Every pair starts from the unmoved point, so the pairs' results are averaged, not chained.
    Vector3 moved = point;
    if (entry != 255) {
      int32_t bone = level.SkeletonBoneOfEntry(entry);
      // Parents come before their children, so the walk ends.
      for (int32_t guard = 0; bone >= 0 && guard <= skeleton.BoneCount(); ++guard) {
        moved = BoneMatrix(bone, skeleton).TransformPoint(moved);
        bone = source != nullptr ? source->ParentIndex(bone) : -1;
      }
    }
    // The factor is 1/255. The sum is not normalised, so the weights need to total 255: 128 and
    // 127 together count as 1.
    result = result + moved * (static_cast<float>(weight) * 0.003921569f);
  }
  return result;
}
