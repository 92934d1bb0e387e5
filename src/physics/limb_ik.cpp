/*
 * Bends a limb so that its end lands on a target, fully or by weight. ApplyLimbIK copies one
 * matrix per chain element out of the skeleton, asks the parameter for the target, lets
 * SolveTwoBoneIK overwrite that copy, then writes it back to the bones each element maps to. The
 * end bones are blended onto the target separately, and the parameter's post step runs last, on
 * the updated skeleton. The helpers in limb_ik hold no state between calls.
 */
#include "src/physics/limb_ik.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace zrn {
namespace limb_ik {

// Chains this long are solved without allocating.
constexpr size_t kInlineChain = 32;
// Below this share of the upper length the old elbow gives no bend side.
constexpr float kStraightShare = 0.17f;
constexpr float kReachMargin = 1e-4f;

// Chain matrices kept inline up to kInlineChain bones.
class ChainBuffer {
 public:
  explicit ChainBuffer(size_t count) : count_(count) {
    if (count > kInlineChain) spill_.resize(count);
  }
  // The span points into this buffer, so the buffer must outlive it.
  std::span<Matrix4> View() {
    return count_ > kInlineChain ? std::span<Matrix4>(spill_) : std::span<Matrix4>(inline_.data(), count_);
  }

 private:
  size_t count_;
  std::array<Matrix4, kInlineChain> inline_{};
  std::vector<Matrix4> spill_;
};

// The axis must be of unit length, or the part removed has the wrong size.
Vector3 WithoutComponentAlong(const Vector3& v, const Vector3& axis) {
  return v - axis * v.Dot(axis);
}

// weight 1 (or more) replaces, less blends element-wise.
void Blend(Matrix4& pose, const Matrix4& solved, float weight) {
  if (weight >= 1.0f) {
    pose = solved;
    return;
  }
  Matrix4 blended;
  blended.Scale(solved, weight);
  blended.AddScaled(pose, 1.0f - weight);
  pose = blended;
}

// A bone past the end of the weight list counts as 0, so it keeps its segment's start up vector.
float TwistWeight(const IKLimb& limb, size_t bone) {
  return bone < limb.twistWeights.size() ? limb.twistWeights[bone] : 0.0f;
}

Matrix4 SegmentBone(const Vector3& direction, const Vector3& up, const Vector3& position,
                    const Matrix3& correction) {
  Matrix4 bone;
  bone.SetDirectionAndUpAt(direction, up);
  bone.orientation = bone.orientation * correction;
  bone.position = position;
  return bone;
}

bool Finite(const Vector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace limb_ik

bool SolveTwoBoneIK(const IKLimb& limb, std::span<Matrix4> chain, const Matrix4& root,
                    const Matrix4& target, float weight) {
  using namespace limb_ik;
  if (chain.empty() || limb.splitIndex < 0 || static_cast<size_t>(limb.splitIndex) >= chain.size()) {
    return false;
  }
  if (!root.IsFinite() || !target.IsFinite() || !std::isfinite(weight)) return false;
  const Matrix4& split = chain[static_cast<size_t>(limb.splitIndex)];

  const Vector3 shoulder = root.TransformPoint(limb.shoulderOffset);
  const Vector3 d = (chain.back().TransformPoint(limb.endOffset) - shoulder).Normalized();
  const Vector3 end = target.TransformPoint(limb.endOffset);
  Vector3 c = end - shoulder;
  const float reach = c.SquaredSize() > FLT_MIN ? c.Size() : 0.0f;
  // At the shoulder the limb has no direction to take.
  if (reach == 0.0f) return false;
  c = c * (1.0f / reach);

  // q runs from the old elbow square to the old shoulder-to-end line, so the elbow lies on the
  // side of -q.
  Vector3 q = WithoutComponentAlong(shoulder - split.TransformPoint(limb.elbowOffset), d);
  const float straight = limb.upperLength * kStraightShare;
  // With an upper length of 0.3 the limit is 0.051: an elbow nearer the line than that gives an
  // unsteady direction, and the bend axis of the split bone is used instead.
  if (q.SquaredSize() < straight * straight) {
    q = WithoutComponentAlong(split.TransformDirection(limb.bendAxis), d);
  }
  q = q.Normalized();

  const Vector3 turn = d.Cross(c);
  // Turns q by the rotation that takes d to c, by carrying its three components over to the turned
  // frame. Below a sine of 0.01 the cross product is too short to give a reliable axis, and q
  // stays as it was.
  if (turn.SquaredSize() >= 1e-4f) {
    const Vector3 axis = turn.Normalized();
    const Vector3 fromAside = axis.Cross(d);
    const Vector3 toAside = axis.Cross(c);
    q = toAside * q.Dot(fromAside) + axis * q.Dot(axis) + c * q.Dot(d);
  }

  const float a = limb.upperLength;
  const float b = limb.lowerLength;
  // Law of cosines: the distance from the shoulder, along c, to the foot of the elbow's height.
  // Lengths 3 and 4 with reach 5 give 18 / 10 = 1.8, and a height of 2.4.
  float along = (a * a - b * b + reach * reach) / (2.0f * reach);
  // Out of reach the upper segment points almost at the target; a target
  // nearer than the difference of the lengths folds the limb back instead
  // of leaving the root of a negative number.
  if (a < along + kReachMargin) along = a - kReachMargin * reach;
  if (-a > along - kReachMargin) along = -a + kReachMargin * reach;
  const float height = std::sqrt(std::max(a * a - along * along, 0.0f));
  const Vector3 elbow = shoulder + c * along - q * height;
  // Tested before the first write to the chain, so bad lengths or chain matrices that spoil the
  // elbow leave the chain untouched.
  if (!Finite(elbow) || !Finite(q)) return false;

  const size_t last = chain.size() - 1;
  const auto splitAt = static_cast<size_t>(limb.splitIndex);
  // Read before the loop, which overwrites chain[0].
  const Vector3 upStart = chain[0].TransformDirection(limb.bendAxis);
  for (size_t i = 0; i <= splitAt; ++i) {
    const float w = TwistWeight(limb, i);
    const Vector3 up = upStart * (1.0f - w) + q * w;
    Blend(chain[i], SegmentBone(elbow - shoulder, up, shoulder, limb.upperCorrection), weight);
  }
  const Vector3 upEnd = target.TransformDirection(limb.bendAxis);
  // The lower bones all sit at the elbow and start from q, the up vector a full twist weight gives
  // the upper segment, so the twist can run on across the joint.
  for (size_t i = splitAt + 1; i <= last; ++i) {
    const float w = TwistWeight(limb, i);
    const Vector3 up = q * (1.0f - w) + upEnd * w;
    Blend(chain[i], SegmentBone(end - elbow, up, elbow, limb.lowerCorrection), weight);
  }
  return true;
}

void ApplyLimbIK(const IKLimb& limb, std::span<Matrix4> skeleton, const LimbBoneTables& tables,
                 int32_t model, float weight, LimbIKParameter& parameter) {
  using namespace limb_ik;
  const auto inSkeleton = [&skeleton](std::span<const int32_t> bones) {
    return std::all_of(bones.begin(), bones.end(), [&skeleton](int32_t bone) {
      return bone >= 0 && static_cast<size_t>(bone) < skeleton.size();
    });
  };
  const std::span<const int32_t> rootBones = tables.BonesOf(model, limb.rootBone);
  if (limb.chainBones.empty() || rootBones.empty() || !inSkeleton(rootBones)) return;
  ChainBuffer buffer(limb.chainBones.size());
  const std::span<Matrix4> chain = buffer.View();
  for (size_t i = 0; i < limb.chainBones.size(); ++i) {
    const std::span<const int32_t> bones = tables.BonesOf(model, limb.chainBones[i]);
    if (bones.empty() || !inSkeleton(bones)) return;
    // An element's first bone stands for all the bones it maps to. The skeleton is not written
    // until every element has passed the check above.
    chain[i] = skeleton[static_cast<size_t>(bones[0])];
  }

  // Taken before the write-back, so the parameter sees the pose as it came in.
  const Matrix4 target = parameter.TargetOf(skeleton, tables, model, limb.endBone);
  SolveTwoBoneIK(limb, chain, skeleton[static_cast<size_t>(rootBones[0])], target, weight);
  for (size_t i = 0; i < limb.chainBones.size(); ++i) {
    for (const int32_t bone : tables.BonesOf(model, limb.chainBones[i])) {
      skeleton[static_cast<size_t>(bone)] = chain[i];
    }
  }
  const std::span<const int32_t> endBones = tables.BonesOf(model, limb.endBone);
  if (target.IsFinite() && inSkeleton(endBones)) {
    for (const int32_t bone : endBones) Blend(skeleton[static_cast<size_t>(bone)], target, weight);
  }
  parameter.PostStep(skeleton, tables, model, limb.endBone, limb.callbackParams, weight);
}

}  // namespace zrn
