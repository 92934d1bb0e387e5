/*
 * Turns a limb's config description into bone indices and rest geometry, then bends that limb in a
 * level's matrix set towards a target. Loading has to come first: it resolves the names and ends
 * by setting the rest pose, and Apply does nothing while the wrist or shoulder is unresolved.
 * Apply gathers the chain into a scratch copy, lets SolveTwoBone blend it and writes it back only
 * if each bone was found and the solve succeeded. The wrist and then the hand bones follow, both
 * placed from the same target.
 */
#include "modelanim/skeletal/ik_animation.h"

#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"

namespace {

// Joints whose squared distance is at most FLT_MIN count as coincident and give exactly 0; an
// offset of (3, 4, 0) gives 5.
float RestLength(const Vector3& from, const Vector3& to) {
  const float squared = (to - from).SquaredSize();
  return squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
}

// The frame points along the segment, has its origin at the segment's first joint and takes the
// bend direction as up, so both halves of a limb share one bend reference.
Matrix4 RestInverse(const Vector3& from, const Vector3& to, const Vector3& bend) {
  Matrix4 rest;
  rest.SetDirectionAndUpAt(to - from, bend);
  rest.position = from;
  Matrix4 inverse;
  inverse.SetInvertRotation(rest);
  return inverse;
}

// A pure translation. SolveTwoBone passes a negated joint offset, which carries that joint to the
// origin.
Matrix4 RestOffset(const Vector3& offset) {
  Matrix4 translation = kIdentityMatrix4;
  translation.position = offset;
  return translation;
}

// Chain matrices kept inline up to the usual limb length.
class Chain {
 public:
  // A chain of 32 bones still fits inline; the 33rd makes the vector hold the whole chain, not
  // just the excess.
  explicit Chain(size_t count) : count_(count) {
    if (count > inline_.size()) spill_.resize(count);
  }
  // The span points into this object, so it must not outlive the Chain it came from.
  std::span<Matrix4> View() {
    return count_ > inline_.size() ? std::span<Matrix4>(spill_) : std::span<Matrix4>(inline_.data(), count_);
  }

 private:
  size_t count_;
  std::array<Matrix4, IKAnimation::kInlineChain> inline_{};
  std::vector<Matrix4> spill_;
};

// Lowers only A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string LowerLimbBoneName(const RString& text) {
  std::string lowered = text.CStr();
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

int32_t BoneOf(const AnimatedModelView& shape, const RString& name) {
  return shape.FindSkeletonBone(InternedString(LowerLimbBoneName(name).c_str()));
}

}  // namespace

// The weights are copied and must follow the order of the chain's bones. The split index is that
// of the last upper bone, and -1 puts the whole chain in the lower segment.
void IKEngine::SetRestPose(const Vector3& shoulder, const Vector3& elbow, const Vector3& wrist,
                           const Vector3& bendDir, int32_t splitIndex, const AutoArray<float>& weights) {
  limb_.shoulderOffset = shoulder;
  limb_.elbowOffset = elbow;
  limb_.endOffset = wrist;
  limb_.bendAxis = bendDir;
  limb_.splitIndex = splitIndex;
  limb_.twistWeights.assign(weights.begin(), weights.end());
  upperRestInv_ = RestInverse(shoulder, elbow, bendDir);
  lowerRestInv_ = RestInverse(elbow, wrist, bendDir);
  // Both corrections are the rotations of the rest inverses, so those have to be computed first.
  limb_.upperCorrection = upperRestInv_.orientation;
  limb_.lowerCorrection = lowerRestInv_.orientation;
  limb_.upperLength = RestLength(shoulder, elbow);
  limb_.lowerLength = RestLength(elbow, wrist);
}

bool IKEngine::SolveTwoBone(std::span<Matrix4> chain, const Matrix4& shoulder, const Matrix4& target,
                            float weight) const {
  // The solver works on a copy: a failed solve leaves the chain untouched, and the blend below
  // still has the original matrices to start from.
  Chain solved(chain.size());
  const std::span<Matrix4> frames = solved.View();
  std::copy(chain.begin(), chain.end(), frames.begin());
  // The shared solver gives each bone its frame in the model (direction
  // along its segment, origin at its joint); a skinning matrix is that frame
  // after the bone's rest frame is undone.
  if (!zrn::SolveTwoBoneIK(limb_, frames, shoulder, target, 1.0f)) return false;
  // Multiplied on the right, the offset acts first: a rest point at the joint goes to the origin
  // and from there to the solved joint.
  const Matrix4 upperRest = RestOffset(-limb_.shoulderOffset);
  const Matrix4 lowerRest = RestOffset(-limb_.elbowOffset);
  for (size_t i = 0; i < chain.size(); ++i) {
    // The split itself belongs to the upper segment: with a split of 1 and four bones, 0 and 1 use
    // the shoulder offset, 2 and 3 the elbow offset. The weight is applied only after this
    // product, when both matrices are skinning matrices.
    const bool upper = static_cast<int32_t>(i) <= limb_.splitIndex;
    chain[i] = BlendMatrix(chain[i], frames[i] * (upper ? upperRest : lowerRest), weight);
  }
  return true;
}

void IKAnimation::Apply(AutoArray<Matrix4>& set, AnimatedModelView& shape, int32_t level, float weight,
                        const IKAnimationParam& parameter) const {
  if (!HasRestPose() || bones_.Empty()) return;
  const SkeletalLevelBones* const levelBones = shape.LevelBones(level);
  if (levelBones == nullptr) return;
  const int32_t shoulderEntry = FirstEntryOfBone(set, *levelBones, shoulderBone_);
  if (shoulderEntry < 0) return;
  Chain working(static_cast<size_t>(bones_.Size()));
  const std::span<Matrix4> chain = working.View();
  // The whole chain is read before anything is written, so a bone missing halfway cannot leave the
  // limb partly moved.
  for (int32_t i = 0; i < bones_.Size(); ++i) {
    const int32_t entry = FirstEntryOfBone(set, *levelBones, bones_[i]);
    if (entry < 0) return;
    chain[static_cast<size_t>(i)] = set[entry];
  }
  // Taken before the write-back, because a parameter may derive the target from the matrices now
  // in the set.
  const Matrix4 target = parameter.Target(set, *levelBones, wristBone_);
  if (!SolveTwoBone(chain, set[shoulderEntry], target, weight)) return;
  for (int32_t i = 0; i < bones_.Size(); ++i) {
    // The weight is 1 because SolveTwoBone has already blended; passing 0.5 again would move the
    // bone only a quarter of the way.
    SetBoneEntries(set, *levelBones, bones_[i], chain[static_cast<size_t>(i)], 1.0f);
  }
  // The wrist has not been blended by this point, so it takes the weight here. The hand bones get
  // the unblended target and apply the weight themselves.
  SetBoneEntries(set, *levelBones, wristBone_, target, weight);
  parameter.ApplyHand(set, *levelBones, target, wristBone_, handBones_, weight);
}

// Fills the chain with the upper bones and then the lower ones, the order on which the split index
// relies. The lists are cleared first, so a second load replaces the first.
void IKAnimation::Load(const AnimatedModelView& shape, const ParamEntryPtr& typeClass, const Keys& keys) {
  bones_.Clear();
  handBones_.Clear();
  AutoArray<float> weights;
  const RString path = typeClass->GetContext();
  const auto readPairs = [&](const char* key) {
    int32_t found = 0;
    const ParamEntryPtr pairs = typeClass->GetEntry(key);
    if (!pairs->IsArray()) return found;
    // Items alternate between a bone name and its weight; an array of five items gives two pairs
    // and the last item is ignored.
    const int count = pairs->GetSize() / 2;
    for (int i = 0; i < count; ++i) {
      const RString name = pairs->GetItem(2 * i).GetValue();
      const int32_t bone = BoneOf(shape, name);
      if (bone < 0) {
        LstF("IK: unknown bone %s in %s", name.CStr(), path.CStr());
        // Skips the weight along with the bone, which keeps the two lists aligned by index.
        continue;
      }
      bones_.Add(bone);
      weights.Add(pairs->GetItem(2 * i + 1).GetFloat());
      ++found;
    }
    return found;
  };
  // The split counts the upper bones found: a bone the skeleton lacks must
  // not move a lower bone into the upper segment.
  const int32_t upperBones = readPairs(keys.toElbow);
  readPairs(keys.fromElbow);

  const ParamEntryPtr hands = typeClass->GetEntry(keys.hand);
  if (hands->IsArray()) {
    const int count = hands->GetSize();
    for (int i = 0; i < count; ++i) {
      const RString name = hands->GetItem(i).GetValue();
      const int32_t bone = BoneOf(shape, name);
      if (bone < 0) {
        LstF("IK: unknown bone %s in %s", name.CStr(), path.CStr());
      } else {
        handBones_.Add(bone);
      }
    }
  }
  wristBone_ = BoneOf(shape, typeClass->GetEntry(keys.wrist)->GetValueString());
  shoulderBone_ = BoneOf(shape, typeClass->GetEntry(keys.shoulder)->GetValueString());
  // The bone lists stay filled here, but Apply still refuses to run because it makes the same
  // check.
  if (!HasRestPose()) return;

  const ParamEntryPtr points = typeClass->GetEntry(keys.points);
  Vector3 point[4];
  const int count = points->IsArray() ? std::min(points->GetSize(), 4) : 0;
  for (int i = 0; i < count; ++i) point[i] = shape.MemoryPoint(points->GetItem(i).GetValue().CStr());
  // The points are shoulder, elbow, bend point and wrist, so the bend runs from the second to the
  // third. Three upper bones give a split of 2; none gives -1.
  SetRestPose(point[0], point[1], point[3], (point[2] - point[1]).Normalized(), upperBones - 1, weights);
}

void IKHandAnimation::Load(const AnimatedModelView& shape, bool right, const ParamEntryPtr& typeClass) {
  const Keys keys = right ? Keys{"rightArmToElbow", "rightArmFromElbow", "rightHand", "rightWrist", "rightShoulder",
                                 "rightArmPoints"}
                          : Keys{"leftArmToElbow", "leftArmFromElbow", "leftHand", "leftWrist", "leftShoulder",
                                 "leftArmPoints"};
  IKAnimation::Load(shape, typeClass, keys);
}

void IKLegsAnimation::Load(const AnimatedModelView& shape, bool right, const ParamEntryPtr& typeClass) {
  // The leg uses the arm's slots in the same order: knee for elbow, foot for hand, heel for wrist
  // and hip for shoulder.
  const Keys keys = right ? Keys{"rightLegToKnee", "rightLegFromKnee", "rightFoot", "rightHeel", "rightHip",
                                 "rightLegPoints"}
                          : Keys{"leftLegToKnee", "leftLegFromKnee", "leftFoot", "leftHeel", "leftHip",
                                 "leftLegPoints"};
  IKAnimation::Load(shape, typeClass, keys);
}
