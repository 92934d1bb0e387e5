// Two-bone limb inverse kinematics: the rest pose, the solve against a
// hand-computed arm, blending by weight, limbs read from a character type.

#include "modelanim/skeletal/ik_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/modelanim/skeletal/fake_model_view.h"
#include "tests/modelanim/skeletal/skeleton_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace model_view_test {
namespace {

using vorn::test::Slot;

Matrix4 TranslationBy(const Vector3& offset) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.position = offset;
  return matrix;
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  // Each axis is checked by itself, and a component that is not a number makes the check fail.
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

// A straight arm along z: shoulder at 0, elbow at 1, wrist at 2, bending to
// +y; one upper and one lower bone at rest (identity skinning matrices).
IKEngine StraightArm(float upperTwist = 1.0f, float lowerTwist = 0.0f) {
  IKEngine arm;
  AutoArray<float> weights;
  weights.Add(upperTwist);
  weights.Add(lowerTwist);
  // The chain has one upper and one lower bone, so the split index is 0, the place of the last
  // upper bone. The weights follow the same order, one for each chain bone.
  arm.SetRestPose(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 2), Vector3(0, 1, 0), 0, weights);
  return arm;
}

TEST(IKEngine, RestPoseKeepsLengthsAndInverseFrames) {
  const IKEngine arm = StraightArm();
  EXPECT_FLOAT_EQ(arm.UpperLength(), 1.0f);
  EXPECT_FLOAT_EQ(arm.LowerLength(), 1.0f);
  // The lower frame has its origin at the elbow, so its inverse takes the elbow to zero. The upper
  // frame starts at the shoulder and runs along z, which leaves the elbow at (0, 0, 1).
  EXPECT_TRUE(Near(arm.LowerRestInverse().TransformPoint(Vector3(0, 0, 1)), Vector3(0, 0, 0))) << "origin at the elbow";
  EXPECT_TRUE(Near(arm.UpperRestInverse().TransformPoint(Vector3(0, 0, 1)), Vector3(0, 0, 1))) << "along its direction";
  IKEngine degenerate;
  // Shoulder and elbow lie at the same point here, so the upper arm has no direction to normalize.
  // The length must come out as exactly 0.
  degenerate.SetRestPose(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 2), Vector3(0, 1, 0), 0, {});
  EXPECT_EQ(degenerate.UpperLength(), 0.0f);
}

TEST(IKEngine, ANearerTargetAlongTheArmBendsItAwayFromTheRestBendAsComputedByHand) {
  const IKEngine arm = StraightArm();
  // Identity means that a bone is at rest: the solve works on matrices that move rest positions,
  // and the target is likewise a movement of the wrist away from (0, 0, 2).
  Matrix4 chain[2] = {kIdentityMatrix4, kIdentityMatrix4};
  // The wrist goes to (0, 0, 1.5): along the arm, so nothing turns the bend,
  // and a straight arm takes the rest bend (0, 1, 0). With both lengths 1:
  // k N = (1 - 1 + 2.25) / 3 = 0.75 and h = sqrt(1 - 0.5625).
  ASSERT_TRUE(arm.SolveTwoBone(chain, kIdentityMatrix4, TranslationBy(Vector3(0, 0, -0.5f)), 1.0f));
  // h is about 0.661, so the elbow lies at (0, -0.661, 0.75), on the side away from the rest bend.
  // Its distance from the shoulder is sqrt(0.4375 + 0.5625) = 1, the length of the upper arm.
  const Vector3 elbow(0, -std::sqrt(1.0f - 0.5625f), 0.75f);
  EXPECT_TRUE(Near(chain[0].TransformPoint(Vector3(0, 0, 0)), Vector3(0, 0, 0))) << "the shoulder stays";
  EXPECT_TRUE(Near(chain[0].TransformPoint(Vector3(0, 0, 1)), elbow));
  // Both bones have to carry the rest elbow to the same point, or the limb would come apart at the
  // joint.
  EXPECT_TRUE(Near(chain[1].TransformPoint(Vector3(0, 0, 1)), elbow)) << "the forearm starts at the elbow";
  EXPECT_TRUE(Near(chain[1].TransformPoint(Vector3(0, 0, 2)), Vector3(0, 0, 1.5f))) << "the wrist on its target";
  EXPECT_NEAR(chain[0].orientation.Up().x, 0.0f, 1e-5f) << "the bend did not turn";
}

TEST(IKEngine, ATargetBeyondReachPointsTheArmStraightAtIt) {
  const IKEngine arm = StraightArm();
  Matrix4 chain[2] = {kIdentityMatrix4, kIdentityMatrix4};
  // The wrist aimed at (5, 0, 0), two and a half arm lengths away.
  ASSERT_TRUE(arm.SolveTwoBone(chain, kIdentityMatrix4, TranslationBy(Vector3(5, 0, -2)), 1.0f));
  // The arm is 2 long, so the elbow should be near (1, 0, 0) and the wrist near (2, 0, 0). The
  // direction is checked loosely, but the length closely, since a target out of reach must not
  // stretch the bone.
  const Vector3 elbow = chain[0].TransformPoint(Vector3(0, 0, 1));
  EXPECT_TRUE(Near(elbow, Vector3(1, 0, 0), 0.05f));
  EXPECT_NEAR(elbow.Size(), 1.0f, 1e-4f) << "the upper arm keeps its length";
  EXPECT_TRUE(Near(chain[1].TransformPoint(Vector3(0, 0, 2)), Vector3(2, 0, 0), 0.05f));
}

TEST(IKEngine, AHalfWeightMovesEveryChainBoneHalfWay) {
  const IKEngine arm = StraightArm(0.5f, 0.5f);
  // The bones start away from rest so that the blend has to begin at the animated matrices; a
  // blend that began at identity would fail the comparison.
  Matrix4 animated[2] = {TranslationBy(Vector3(0, 0.1f, 0)), TranslationBy(Vector3(0.2f, 0, 0))};
  // The solve changes the chain in place, so each weight needs a copy of its own.
  Matrix4 full[2] = {animated[0], animated[1]};
  Matrix4 half[2] = {animated[0], animated[1]};
  const Matrix4 target = TranslationBy(Vector3(0.3f, 0.4f, -0.6f));
  ASSERT_TRUE(arm.SolveTwoBone(full, kIdentityMatrix4, target, 1.0f));
  ASSERT_TRUE(arm.SolveTwoBone(half, kIdentityMatrix4, target, 0.5f));
  for (int bone = 0; bone < 2; ++bone) {
    for (int column = 0; column < 3; ++column) {
      // At weight 0.5 every column is the plain mean of the animated and the fully solved one. The
      // blend works element by element, so the result need not be a pure rotation.
      EXPECT_TRUE(Near(half[bone].orientation.Column(column),
                       (full[bone].orientation.Column(column) + animated[bone].orientation.Column(column)) * 0.5f));
    }
    EXPECT_TRUE(Near(half[bone].position, (full[bone].position + animated[bone].position) * 0.5f));
  }
}

// Moving the wrist by (0, 0, -2) puts it on the shoulder, which leaves no direction to point the
// arm in. The solve returns false and must not have written anything; the first bone starts at (0,
// 1, 0) so that a reset to identity would show.
TEST(IKEngine, ATargetAtTheShoulderLeavesTheChain) {
  const IKEngine arm = StraightArm();
  Matrix4 chain[2] = {TranslationBy(Vector3(0, 1, 0)), kIdentityMatrix4};
  EXPECT_FALSE(arm.SolveTwoBone(chain, kIdentityMatrix4, TranslationBy(Vector3(0, 0, -2)), 1.0f));
  EXPECT_TRUE(Near(chain[0].position, Vector3(0, 1, 0)));
}

// An arm of the bones shoulder, upper, lower, wrist, finger in a model whose
// memory points lie as StraightArm's.
FakeModelView ArmModel() {
  // The bones are numbered 0 to 4 in this order. The point "bend" is a position and not a
  // direction: it lies at the elbow plus the rest bend (0, 1, 0).
  FakeModelView model({"shoulder", "upper", "lower", "wrist", "finger"});
  model.memoryPoints = {{"sh", Vector3(0, 0, 0)}, {"el", Vector3(0, 0, 1)}, {"bend", Vector3(0, 1, 1)},
                        {"wr", Vector3(0, 0, 2)}};
  return model;
}

// The lists to and from the elbow pair each bone name with its weight. "missing" and "nail" are
// not in ArmModel, and neither is the left wrist, which makes the left limb incomplete. "Upper" is
// found as bone 1 although the model compares names exactly, so it has to arrive there in lower
// case.
const char* const kArmClass = R"(class Soldier {
  rightArmToElbow[] = {"Upper", 1, "missing", 1};
  rightArmFromElbow[] = {"lower", 0};
  rightHand[] = {"finger", "nail"};
  rightWrist = "wrist";
  rightShoulder = "shoulder";
  rightArmPoints[] = {"sh", "el", "bend", "wr"};
  leftArmToElbow[] = {}; leftArmFromElbow[] = {}; leftHand[] = {};
  leftWrist = "lwrist"; leftShoulder = "shoulder"; leftArmPoints[] = {};
};)";

TEST(IKHandAnimation, LoadsTheLimbFromTheTypeAndReportsUnknownBones) {
  ParamFile file;
  skeleton_test::ParseInto(file, kArmClass);
  const FakeModelView model = ArmModel();
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  IKHandAnimation right;
  right.Load(model, true, file.FindEntry("Soldier"));
  // Unknown bones are reported in the order they are read, the arm before the hand, and loading
  // goes on without them.
  EXPECT_EQ(log.Texts(Slot::LstF), (std::vector<std::string>{"IK: unknown bone missing in /Soldier/",
                                                             "IK: unknown bone nail in /Soldier/"}));
  ASSERT_EQ(right.Bones().Size(), 2);
  EXPECT_EQ(right.Bones()[0], 1);
  EXPECT_EQ(right.Bones()[1], 2);
  // Two upper bones are listed but only one exists. Counting the missing one would give 1 and make
  // the lower arm part of the upper.
  EXPECT_EQ(right.SplitIndex(), 0) << "the upper bones found, not those listed";
  ASSERT_EQ(right.HandBones().Size(), 1);
  EXPECT_EQ(right.WristBone(), 3);
  EXPECT_TRUE(right.HasRestPose());
  EXPECT_FLOAT_EQ(right.UpperLength(), 1.0f);
  EXPECT_TRUE(Near(right.BendDirection(), Vector3(0, 1, 0)));

  IKHandAnimation left;
  left.Load(model, false, file.FindEntry("Soldier"));
  EXPECT_FALSE(left.HasRestPose()) << "no wrist bone";
}

TEST(IKHandAnimation, ApplyPutsTheWristOnTheTargetAndCarriesTheHand) {
  ParamFile file;
  skeleton_test::ParseInto(file, kArmClass);
  FakeModelView model = ArmModel();
  // Gives the lower arm a second entry, which is why the set below holds six matrices for a model
  // of five bones.
  model.levelBones.SetEntries(2, {2, 5});
  IKHandAnimation arm;
  arm.Load(model, true, file.FindEntry("Soldier"));
  AutoArray<Matrix4> set;
  for (int i = 0; i < 6; ++i) set.Add(kIdentityMatrix4);
  const Matrix4 move = TranslationBy(Vector3(0, 0, -0.5f));
  const AnimationRTIKParamPilot pilot(move);
  // The limb's bones are numbered as in the skeleton, but the set is indexed by the level's
  // entries, so each result has to be written to every entry of its bone.
  arm.Apply(set, model, 0, 1.0f, pilot);
  EXPECT_TRUE(Near(set[3].position, move.position)) << "the wrist takes the target";
  EXPECT_TRUE(Near(set[4].position, move.position)) << "the hand bone follows the fixed transform";
  EXPECT_TRUE(Near(set[2].TransformPoint(Vector3(0, 0, 2)), Vector3(0, 0, 1.5f)));
  EXPECT_TRUE(Near(set[5].position, set[2].position)) << "every entry of a bone";

  // The upper arm now has no entry in the level. The limb is then left alone as a whole, wrist and
  // hand included, so no part of it moves without the rest.
  model.levelBones.SetEntries(1, {});
  // A second set is needed because the first was changed by the call above.
  AutoArray<Matrix4> untouched;
  for (int i = 0; i < 6; ++i) untouched.Add(kIdentityMatrix4);
  arm.Apply(untouched, model, 0, 1.0f, pilot);
  for (const Matrix4& matrix : untouched) EXPECT_TRUE(matrix == kIdentityMatrix4) << "a chain bone the level lacks";
}

}  // namespace
}  // namespace model_view_test
