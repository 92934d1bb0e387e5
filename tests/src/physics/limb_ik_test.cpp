// The two-bone limb solution on a small arm: shoulder at the origin, an
// upper segment of 0.3 m and a lower one of 0.25 m, bones pointing along
// their direction axis.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "src/physics/limb_ik.h"

namespace zrn {
namespace limb_ik_test {

// The arm can reach from 0.05 m (0.3 - 0.25) to 0.55 m (0.3 + 0.25) from the shoulder, and the
// targets below are picked against these two bounds.
constexpr float kUpper = 0.3f;
constexpr float kLower = 0.25f;

// Chain elements are numbered from 10 so that they cannot clash with the root's 0 and the end's 1.
// splitIndex is the last upper bone: one bone per segment gives elements 10 and 11 with split 0,
// twenty give 10 to 49 with split 19.
IKLimb Arm(int bonesPerSegment = 1) {
  IKLimb limb;
  limb.upperLength = kUpper;
  limb.lowerLength = kLower;
  limb.elbowOffset = {0.0f, 0.0f, kUpper};
  limb.endOffset = {0.0f, 0.0f, kLower};
  limb.bendAxis = {0.0f, 1.0f, 0.0f};
  limb.splitIndex = bonesPerSegment - 1;
  limb.twistWeights.assign(static_cast<size_t>(2 * bonesPerSegment), 0.5f);
  for (int i = 0; i < 2 * bonesPerSegment; ++i) limb.chainBones.push_back(10 + i);
  limb.endBone = 1;
  limb.rootBone = 0;
  limb.callbackParams.kind = 7;
  return limb;
}

// A bone at `from` pointing at `to`.
Matrix4 BoneAlong(const Vector3& from, const Vector3& to) {
  // The direction must not run parallel to the y axis given as up, or the two would span no frame;
  // the poses here run mainly along z.
  Matrix4 bone;
  bone.SetDirectionAndUpAt(to - from, {0.0f, 1.0f, 0.0f});
  bone.position = from;
  return bone;
}

// The arm's pose with the elbow at `elbow` and the hand at `hand`.
std::vector<Matrix4> Pose(const Vector3& elbow, const Vector3& hand) {
  // The points need not match the segment lengths exactly: an elbow at (0, 0.08, 0.28) is 0.291 m
  // from the shoulder, and the solver has to bring it to 0.3 m.
  return {BoneAlong({0.0f, 0.0f, 0.0f}, elbow), BoneAlong(elbow, hand)};
}

// The target whose end point lies at `end`.
Matrix4 TargetAt(const Vector3& end) {
  Matrix4 target = kIdentityMatrix4;
  // The end offset lies in the target's own, here unrotated, frame, so it is subtracted to get the
  // matrix position: an end at z = 1 gives a position at z = 0.75.
  target.position = end - Vector3{0.0f, 0.0f, kLower};
  return target;
}

// Index 1 is the elbow only in a chain with one bone per segment, as Pose makes it.
Vector3 Elbow(const std::vector<Matrix4>& chain) { return chain[1].position; }
Vector3 Hand(const std::vector<Matrix4>& chain) {
  return chain.back().TransformPoint({0.0f, 0.0f, kLower});
}

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(TwoBoneIK, WithinReachTheHandLandsOnTheTargetAndTheElbowKeepsItsSide) {
  for (const float side : {-1.0f, 1.0f}) {
    SCOPED_TRACE(side);
    // Both runs share one target, 0.374 m away and so within reach, and start from mirrored
    // elbows; only the old pose can decide the side.
    std::vector<Matrix4> chain = Pose({0.0f, 0.08f * side, 0.28f}, {0.0f, 0.0f, 0.5f});
    const Vector3 target{0.2f, 0.1f, 0.3f};
    SolveTwoBoneIK(Arm(), chain, kIdentityMatrix4, TargetAt(target), 1.0f);
    ExpectNear(Hand(chain), target);
    EXPECT_NEAR(Elbow(chain).Size(), kUpper, 1e-4f);
    EXPECT_NEAR((target - Elbow(chain)).Size(), kLower, 1e-4f);
    // The elbow stays on the side of the line from shoulder to hand it was on.
    const Vector3 line = target.Normalized();
    // Removing the part of the elbow along the shoulder-hand line leaves its sideways offset,
    // whose y must have the sign of `side`.
    const Vector3 off = Elbow(chain) - line * Elbow(chain).Dot(line);
    EXPECT_GT(off.y * side, 0.0f) << off.y;
    // Both upper bones start at the shoulder, the lower ones at the elbow.
    ExpectNear(chain[0].position, {0.0f, 0.0f, 0.0f});
  }
}

TEST(TwoBoneIK, OutOfReachTheUpperSegmentPointsAlmostAtTheTarget) {
  std::vector<Matrix4> chain = Pose({0.0f, -0.05f, 0.29f}, {0.0f, 0.0f, 0.5f});
  const Vector3 target{0.0f, 0.0f, 1.0f};
  SolveTwoBoneIK(Arm(), chain, kIdentityMatrix4, TargetAt(target), 1.0f);
  const float reach = target.Size();
  // At 1 m the elbow projects to 0.3 - 0.0001 = 0.2999 m along the line, not the full 0.3. With an
  // upper segment of 0.3 m that is a cosine of 0.9997, which is why the next check asks for 0.999
  // and not 1.
  EXPECT_NEAR(Elbow(chain).Dot(target.Normalized()), kUpper - 1e-4f * reach, 1e-5f);
  EXPECT_GT(chain[0].orientation.Direction().Dot(target.Normalized()), 0.999f);
  // The lower segment points from the elbow at the target.
  EXPECT_GT(chain[1].orientation.Direction().Dot((target - Elbow(chain)).Normalized()), 0.99999f);
}

TEST(TwoBoneIK, AnAlmostStraightLimbBendsAwayFromTheBendAxis) {
  for (const float axis : {1.0f, -1.0f}) {
    SCOPED_TRACE(axis);
    IKLimb limb = Arm();
    limb.bendAxis = {0.0f, axis, 0.0f};
    // The old elbow lies 1 cm off the line, below 0.17 of the upper length.
    std::vector<Matrix4> chain = Pose({0.0f, 0.01f, kUpper}, {0.0f, 0.0f, kUpper + kLower});
    // Reaching 0.4 m needs a clear bend: the elbow then lies 0.234 m along the line and 0.187 m
    // off it, well past the 0.05 m asked for. The old elbow is at y = +0.01 in both runs, so with
    // the axis at +1 it has to cross to the other side.
    SolveTwoBoneIK(limb, chain, kIdentityMatrix4, TargetAt({0.0f, 0.0f, 0.4f}), 1.0f);
    EXPECT_LT(Elbow(chain).y * axis, -0.05f) << Elbow(chain).y;
  }
}

TEST(TwoBoneIK, HalfWeightBlendsEverySolvedBoneHalfWay) {
  const std::vector<Matrix4> animated = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
  std::vector<Matrix4> full = animated;
  std::vector<Matrix4> half = animated;
  const Matrix4 target = TargetAt({0.2f, 0.1f, 0.3f});
  SolveTwoBoneIK(Arm(), full, kIdentityMatrix4, target, 1.0f);
  SolveTwoBoneIK(Arm(), half, kIdentityMatrix4, target, 0.5f);
  for (size_t bone = 0; bone < animated.size(); ++bone) {
    Matrix4 expected;
    // The blend is linear, element by element, and the rotation is not made orthonormal again
    // afterwards; the nine orientation elements are therefore compared one by one with the plain
    // average.
    expected.Scale(full[bone], 0.5f);
    expected.AddScaled(animated[bone], 0.5f);
    const float* const want = &expected.orientation.m[0];
    const float* const got = &half[bone].orientation.m[0];
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << bone << " " << i;
    ExpectNear(half[bone].position, expected.position, 1e-6f);
  }
}

TEST(TwoBoneIK, TargetsWithoutASolutionLeaveTheLimbAsItIs) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Matrix4 target;
  };
  // Only x is spoiled, after the target is built, so one bad component has to be enough to refuse
  // it. The other case has its end point on the shoulder, which leaves no direction to aim along.
  Matrix4 notFinite = TargetAt({0.1f, 0.1f, 0.1f});
  notFinite.position.x = nan;
  const Case cases[] = {{"at the shoulder", TargetAt({0.0f, 0.0f, 0.0f})},
                        {"not finite", notFinite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Matrix4> before = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
    std::vector<Matrix4> chain = before;
    SolveTwoBoneIK(Arm(), chain, kIdentityMatrix4, c.target, 1.0f);
    // Compared exactly: the limb must not even be rebuilt to the same pose with rounding
    // differences.
    EXPECT_EQ(chain, before);
  }
}

TEST(TwoBoneIK, ATargetNearerThanTheSegmentsDifferenceFoldsTheLimbFinitely) {
  // A lower segment twice the upper one cannot reach 5 cm from the shoulder.
  IKLimb limb = Arm();
  // Segments of 0.3 and 0.6 m cannot come nearer than 0.3 m. For 0.05 m the law of cosines gives
  // (0.09 + 0.0025 - 0.36) / 0.03, about -8.9, which no angle has, so an unlimited arc cosine
  // would spread NaN through the chain.
  limb.lowerLength = 2.0f * kUpper;
  std::vector<Matrix4> chain = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
  SolveTwoBoneIK(limb, chain, kIdentityMatrix4, TargetAt({0.0f, 0.0f, 0.05f}), 1.0f);
  for (const Matrix4& bone : chain) EXPECT_TRUE(bone.IsFinite());
  EXPECT_NEAR(Elbow(chain).Size(), kUpper, 1e-4f);
}

// Elements 10, 11, ... drive one bone each, or two for the lower segment's.
class ArmBones final : public LimbBoneTables {
 public:
  // The span points into the map's own vector, so it holds only until `bones` is changed. Any
  // model but 3 and any unlisted element give an empty span.
  std::span<const int32_t> BonesOf(int32_t model, int32_t element) const override {
    if (model != 3) return {};
    const auto found = bones.find(element);
    return found != bones.end() ? std::span<const int32_t>(found->second) : std::span<const int32_t>();
  }
  std::map<int32_t, std::vector<int32_t>> bones;
};

class RecordingParameter final : public LimbIKParameter {
 public:
  Matrix4 TargetOf(std::span<const Matrix4>, const LimbBoneTables&, int32_t, int32_t bone) override {
    askedBone = bone;
    return target;
  }
  void PostStep(std::span<Matrix4> skeleton, const LimbBoneTables&, int32_t, int32_t endBone,
                const IKLimbCallbackParams& params, float weight) override {
    // Keeps the arguments together with the hand as it stands at this moment, which shows whether
    // the limb was written back first. Bone 5 is read without a check, so skeletons passed here
    // need at least six matrices.
    postSteps.push_back({endBone, params.kind, weight});
    handAtPostStep = skeleton[5].position;
  }

  struct PostStepCall {
    int32_t endBone;
    int32_t kind;
    float weight;
  };
  Matrix4 target = TargetAt({0.2f, 0.1f, 0.3f});
  int32_t askedBone = -1;
  std::vector<PostStepCall> postSteps;
  Vector3 handAtPostStep{};
};

class LimbIKOnASkeleton : public ::testing::Test {
 protected:
  LimbIKOnASkeleton() {
    // Element 11 and the hand's element 1 drive two bones each, to show that the solution reaches
    // more than the first. The hand bones 4 and 5 start at the identity, so their animated
    // position is the origin.
    tables_.bones = {{0, {0}}, {10, {1}}, {11, {2, 3}}, {1, {4, 5}}};
    const std::vector<Matrix4> arm = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
    skeleton_ = {kIdentityMatrix4, arm[0], arm[1], arm[1], kIdentityMatrix4, kIdentityMatrix4};
  }

  ArmBones tables_;
  RecordingParameter parameter_;
  std::vector<Matrix4> skeleton_;
};

TEST_F(LimbIKOnASkeleton, EveryDrivenBoneTakesTheSolutionAndTheHandTheTarget) {
  ApplyLimbIK(Arm(), skeleton_, tables_, 3, 1.0f, parameter_);
  EXPECT_EQ(parameter_.askedBone, 1);
  // Solving the same pose directly gives the reference; the identity passed as root matches
  // skeleton bone 0, so the results can be compared exactly.
  std::vector<Matrix4> chain = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
  SolveTwoBoneIK(Arm(), chain, kIdentityMatrix4, parameter_.target, 1.0f);
  EXPECT_EQ(skeleton_[1], chain[0]);
  EXPECT_EQ(skeleton_[2], chain[1]);
  EXPECT_EQ(skeleton_[3], chain[1]);
  EXPECT_EQ(skeleton_[4], parameter_.target);
  EXPECT_EQ(skeleton_[5], parameter_.target);
  // The post step comes after the limb is written back.
  ASSERT_EQ(parameter_.postSteps.size(), 1u);
  EXPECT_EQ(parameter_.postSteps[0].endBone, 1);
  EXPECT_EQ(parameter_.postSteps[0].kind, 7);
  EXPECT_EQ(parameter_.postSteps[0].weight, 1.0f);
  ExpectNear(parameter_.handAtPostStep, parameter_.target.position, 0.0f);
}

TEST_F(LimbIKOnASkeleton, HalfWeightBlendsTheHandWithItsAnimatedPlace) {
  ApplyLimbIK(Arm(), skeleton_, tables_, 3, 0.5f, parameter_);
  // The animated hand is at the origin, so the blend is just half the target: (0.2, 0.1, 0.05)
  // becomes (0.1, 0.05, 0.025).
  ExpectNear(skeleton_[5].position, parameter_.target.position * 0.5f);
}

TEST_F(LimbIKOnASkeleton, ALimbTheModelDoesNotMapLeavesThePoseAsItIs) {
  struct Case {
    const char* what;
    int32_t model;
    std::map<int32_t, std::vector<int32_t>> bones;
  };
  const Case cases[] = {
      {"an element drives no bone", 3, {{0, {0}}, {10, {1}}, {1, {4, 5}}}},
      {"the root drives no bone", 3, {{10, {1}}, {11, {2}}, {1, {4, 5}}}},
      {"a bone outside the skeleton", 3, {{0, {0}}, {10, {1}}, {11, {2, 99}}, {1, {4, 5}}}},
      {"another model", 4, {{0, {0}}, {10, {1}}, {11, {2, 3}}, {1, {4, 5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tables_.bones = c.bones;
    // Taken anew for each case. With bones {2, 99} the first index is valid, so every index has to
    // be checked before any bone is written, or bone 2 would already have changed.
    const std::vector<Matrix4> before = skeleton_;
    ApplyLimbIK(Arm(), skeleton_, tables_, c.model, 1.0f, parameter_);
    EXPECT_EQ(skeleton_, before);
  }
  EXPECT_TRUE(parameter_.postSteps.empty());
}

TEST_F(LimbIKOnASkeleton, AChainLongerThanTheInlineRoomIsSolvedAsWell) {
  // 20 bones per segment; each element drives its own bone.
  const IKLimb limb = Arm(20);
  tables_.bones = {{0, {0}}, {1, {41}}};
  std::vector<Matrix4> skeleton(42, kIdentityMatrix4);
  const std::vector<Matrix4> arm = Pose({0.0f, 0.08f, 0.28f}, {0.0f, 0.0f, 0.5f});
  // Elements 10 to 49 drive bones 1 to 40, the first twenty posed as upper and the rest as lower
  // bones; bone 0 is the root and bone 41 the hand, which makes 42.
  for (int i = 0; i < 40; ++i) {
    tables_.bones[10 + i] = {1 + i};
    skeleton[static_cast<size_t>(1 + i)] = arm[i < 20 ? 0 : 1];
  }
  ApplyLimbIK(limb, skeleton, tables_, 3, 1.0f, parameter_);
  // Bone 40 is the last lower bone, so its end is the hand and must land on (0.2, 0.1, 0.3).
  ExpectNear(skeleton[40].TransformPoint({0.0f, 0.0f, kLower}), parameter_.target.TransformPoint(limb.endOffset));
  ExpectNear(skeleton[1].position, {0.0f, 0.0f, 0.0f});
}

}  // namespace limb_ik_test
}  // namespace zrn
