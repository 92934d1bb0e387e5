// The character's visual state: interpolation of its layers, adjustments
// and identity flags, and the lazy decoding and blending of its pose.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_pose_program.h"
#include "game/characters/man/man_visual_state.h"

namespace {

// A pose program whose one command writes fixed bone records.
class FixedPoseCommand final : public zrn::AnimPoseIK {
 public:
  // The records are taken by value and moved in, so the fixture can pass a braced list and the
  // command keeps its own copy.
  explicit FixedPoseCommand(std::vector<zrn::AnimPoseEntry> bones) : bones_(std::move(bones)) {}
  // Copies the stored records straight into the pose and ignores the other arguments, so what a
  // test reads back depends only on the numbers given here. The loop stops at the shorter of the
  // two lists: a pose with more entries than records keeps the rest as they were.
  void Apply(const zrn::AnimPoseSkeleton&, std::span<zrn::AnimPoseEntry>, std::span<const int32_t>,
             std::span<zrn::AnimPoseEntry> pose) const override {
    for (size_t i = 0; i < pose.size() && i < bones_.size(); ++i) pose[i] = bones_[i];
  }

 private:
  std::vector<zrn::AnimPoseEntry> bones_;
};

// A turn about Y as a quaternion with w at index 3. The parameter is half the angle, so 0.2 stands
// for a turn of 0.4 radians, and sine with cosine keeps the length at 1.
zrn::AnimPoseEntry BoneRecord(float yawHalfAngle, float x) {
  zrn::AnimPoseEntry entry;
  entry.rotation[1] = std::sin(yawHalfAngle);
  entry.rotation[3] = std::cos(yawHalfAngle);
  entry.position[0] = x;
  return entry;
}

// Two commands of two bones each. Bone 0 differs in rotation (half angles 0 and 0.4) and in x (1
// and 3); bone 1 has the same rotation in both (0.2) and differs only in x (2 and 6).
class ManVisualStateTest : public ::testing::Test {
 protected:
  ManVisualStateTest()
      : first_({BoneRecord(0.0f, 1.0f), BoneRecord(0.2f, 2.0f)}),
        second_({BoneRecord(0.4f, 3.0f), BoneRecord(0.2f, 6.0f)}) {
    // The skeleton views the fixture's arrays, so they have to live as long as any state using it;
    // each test's states are locals and go first.
    skeleton_.bones = bones_;
    skeleton_.parents = parents_;
  }

  // Puts a state where PreparePose still has all the work to do: packed commands, a bone count,
  // the format that asks for decoding, and the skeleton to decode over.
  void Pack(ManVisualState& state, const FixedPoseCommand& command, int32_t boneCount) {
    zrn::AnimBlockWriter writer;
    zrn::WritePoseIK(writer, &command);
    // The length is capped at the state's fixed buffer, so a longer record is cut off and never
    // written past the end.
    std::memcpy(state.packedPose.data(), writer.Data(), std::min(writer.Size(), state.packedPose.size()));
    state.poseBoneCount = boneCount;
    state.poseFormat = ManVisualState::kPoseToDecode;
    state.SetPoseSkeleton(skeleton_);
  }

  const int32_t bones_[2] = {0, 1};
  const int32_t parents_[2] = {-1, 0};
  zrn::AnimPoseSkeleton skeleton_;
  FixedPoseCommand first_;
  FixedPoseCommand second_;
};

TEST_F(ManVisualStateTest, AtTZeroTheResultIsThisStateAndItsPoseDecodesToThisStatesBones) {
  ManVisualState a;
  ManVisualState b;
  Pack(a, first_, 2);
  Pack(b, second_, 2);
  a.movesState.primary.move = 4;
  a.movesState.primary.time = 0.25f;
  b.movesState.primary.move = 4;
  b.movesState.primary.time = 0.75f;
  a.fieldOfView = 0.7f;
  b.fieldOfView = 1.2f;
  a.aimPointPosition = Vector3(1.0f, 2.0f, 3.0f);
  a.legsTransform.position = Vector3(0.0f, 1.0f, 0.0f);

  ManVisualState out;
  // A factor of 0 must give this state's values even though b differs in time and field of view:
  // 0.25 and not 0.75, 0.7 and not 1.2.
  a.Interpolate(b, 0.0f, out);
  // Interpolate only marks the pose for blending. The bones are worked out when PreparePose is
  // called, which moves the format to kPoseReady.
  EXPECT_EQ(out.poseFormat, ManVisualState::kPoseToBlend);
  EXPECT_EQ(out.poseBoneCount, 2);
  EXPECT_FLOAT_EQ(out.movesState.primary.time, 0.25f);
  EXPECT_FLOAT_EQ(out.fieldOfView, 0.7f);
  EXPECT_EQ(out.aimPointPosition, a.aimPointPosition);
  EXPECT_EQ(out.legsTransform, a.legsTransform);
  out.PreparePose();
  EXPECT_EQ(out.poseFormat, ManVisualState::kPoseReady);
  // a is prepared only after out, so out's pose cannot depend on the test having decoded a first.
  a.PreparePose();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(out.poseBones[i].position[0], a.poseBones[i].position[0]) << i;
    EXPECT_FLOAT_EQ(out.poseBones[i].rotation[1], a.poseBones[i].rotation[1]) << i;
  }
  EXPECT_FLOAT_EQ(a.poseBones[1].position[0], 2.0f) << "this state's own decoded pose";
}

TEST_F(ManVisualStateTest, BetweenTwoPosesTranslationsBlendAndRotationsSlerp) {
  ManVisualState a;
  ManVisualState b;
  Pack(a, first_, 2);
  Pack(b, second_, 2);
  ManVisualState out;
  // At one half, x goes from 1 and 3 to 2, and from 2 and 6 to 4. Bone 0's half angles 0 and 0.4
  // meet at 0.2, while bone 1 has 0.2 on both sides and stays there.
  a.Interpolate(b, 0.5f, out);
  out.PreparePose();
  EXPECT_FLOAT_EQ(out.poseBones[0].position[0], 2.0f);
  EXPECT_FLOAT_EQ(out.poseBones[1].position[0], 4.0f);
  EXPECT_NEAR(out.poseBones[0].rotation[1], std::sin(0.2f), 1e-5f) << "half way along the arc";
  EXPECT_NEAR(out.poseBones[1].rotation[1], std::sin(0.2f), 1e-5f);
  EXPECT_FLOAT_EQ(out.poseBones[2].rotation[3], 1.0f) << "bones past the count stay as constructed";
}

TEST_F(ManVisualStateTest, APoseOfNoBonesDecodesNothingAndIsReady) {
  ManVisualState a;
  // The packed record is a full one whose first bone has x = 1, so a zero in poseBones[0] shows
  // that the count of 0 kept it from being written.
  Pack(a, first_, 0);
  a.PreparePose();
  EXPECT_EQ(a.poseFormat, ManVisualState::kPoseReady);
  EXPECT_FLOAT_EQ(a.poseBones[0].position[0], 0.0f);
  EXPECT_FLOAT_EQ(a.poseBones[0].rotation[3], 1.0f);
}

TEST_F(ManVisualStateTest, IdenticalAimOrientationsInterpolateExactly) {
  ManVisualState a;
  ManVisualState b;
  Matrix4 aim;
  aim.orientation.SetRotationY(0.3f);
  aim.orientation.ScaleInPlace(1.0f);
  a.aimAdjustments.SetAim(aim);
  // Only the position differs between the two aims, so the orientations compare equal and must
  // come through bit for bit, while x still blends: 0.37 * 2 = 0.74.
  Matrix4 moved = aim;
  moved.position = Vector3(2.0f, 0.0f, 0.0f);
  b.aimAdjustments.SetAim(moved);
  ManVisualState out;
  a.Interpolate(b, 0.37f, out);
  EXPECT_EQ(out.aimAdjustments.Aim().orientation, aim.orientation) << "no quaternion round trip";
  EXPECT_FLOAT_EQ(out.aimAdjustments.Aim().position.x, 0.74f);
}

TEST_F(ManVisualStateTest, DifferentOrientationsSlerpAndMatricesBlendElementWise) {
  ManVisualState a;
  ManVisualState b;
  b.leanTransform.orientation.SetRotationZ(0.8f);
  // A zero matrix has no rotation to slerp, so it tells the two methods apart: the identity's 1
  // and this 0 give 0.5 in a weighted sum.
  b.shakeBodyTransform.orientation.SetZero();
  ManVisualState out;
  a.Interpolate(b, 0.5f, out);
  // The lean runs from no turn to 0.8 radians about Z, so the slerp's midpoint is a clean rotation
  // of 0.4, which an element-wise average would not give.
  Matrix3 half;
  half.SetRotationZ(0.4f);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(out.leanTransform.orientation(row, column), half(row, column), 1e-4f) << row << column;
    }
  }
  EXPECT_FLOAT_EQ(out.shakeBodyTransform.orientation(0, 0), 0.5f) << "the plain weighted sum";
}

TEST_F(ManVisualStateTest, AnIdentityFlagHoldsOnlyWhenBothStatesHaveIt) {
  struct Case {
    bool a;
    bool b;
  };
  // All four pairs are run, so neither state's flag alone can decide the result.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    ManVisualState a;
    ManVisualState b;
    a.aimAdjustments.SetAimIdentity(c.a);
    b.aimAdjustments.SetAimIdentity(c.b);
    a.gettingOut = c.a;
    b.gettingOut = c.b;
    ManVisualState out;
    a.Interpolate(b, 0.5f, out);
    EXPECT_EQ(out.aimAdjustments.AimIdentity(), c.a && c.b);
    EXPECT_EQ(out.gettingOut, c.a && c.b);
  }
}

TEST_F(ManVisualStateTest, ACloneKeepsTheCharacterMembers) {
  ManVisualState a;
  a.poseBoneCount = 7;
  a.gestureWeight = 0.5f;
  a.aimAdjustments.SetAimIdentity(false);
  Matrix4 head = kIdentityMatrix4;
  head.position = Vector3(0.0f, 1.5f, 0.0f);
  a.aimAdjustments.SetHead(head);
  Ref<ObjectVisualState> copy = a.Clone();
  // Clone answers with the base type, so the character state has to be recovered and checked
  // before its members are read.
  ManVisualState* const state = AsManState(copy.Get());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->poseBoneCount, 7);
  EXPECT_FLOAT_EQ(state->gestureWeight, 0.5f);
  EXPECT_FALSE(state->aimAdjustments.AimIdentity());
  EXPECT_EQ(state->aimAdjustments.Head(), a.aimAdjustments.Head());
  ManVisualState target;
  // CopyFrom fills an existing state and has to carry the same members as Clone.
  target.CopyFrom(a);
  EXPECT_EQ(target.poseBoneCount, 7);
  EXPECT_EQ(target.aimAdjustments.Head(), a.aimAdjustments.Head());
}

}  // namespace
