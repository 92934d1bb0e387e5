// A character's limb IK: the weights the moves' curves give, nothing done
// at weight 0, a hand reaching its control, and two hands on one control
// sharing its frame.

#include <gtest/gtest.h>

#include <vector>

#include "models/lod_shape.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "tests/game/characters/animation/man_animation_fixture.h"

namespace man_type_test {
namespace {

// The curves belong to the move records of the type and not to one character. A test that raises a
// weight therefore sets it back to 0 at its end.
class ManIKTest : public ManAnimationTest {
 protected:
  MoveInfoMan& CurrentMove() {
    const MoveInfoMan* const move = man_->ResolvedMove(man_->ManState().movesState.primary.move);
    EXPECT_NE(move, nullptr);
    // The test sets the curves of the shared record in place.
    return const_cast<MoveInfoMan&>(*move);
  }
  // Leaves a single value in the curve, so the weight is the same wherever the move stands in
  // time.
  static void SetCurve(AutoArray<float>& curve, float weight) {
    curve.Clear();
    curve.Add(weight);
  }
  AutoArray<Matrix4> MovesPose() {
    AutoArray<Matrix4> matrices;
    EXPECT_TRUE(man_->AnimateBones(matrices, *model_, 0));
    return matrices;
  }
  // The result is empty when the level has no bones or the bone fills no slot. A loop over an
  // empty result checks nothing, so callers must make sure there is at least one slot.
  std::vector<int32_t> HandSlots(const char* bone) {
    const SkeletalLevelBones* const bones = model_->AnimatedView().LevelBones(0);
    const AutoArray<int32_t>* const entries = bones != nullptr ? bones->EntriesOfBone(Bone(bone)) : nullptr;
    std::vector<int32_t> slots;
    if (entries != nullptr) slots.assign(entries->begin(), entries->end());
    return slots;
  }
  // A control a little in front of the right hand's rest place.
  static Matrix4 ControlAt(const Vector3& position) {
    // Only the position differs from identity, so the control asks for no turn of the hand.
    Matrix4 frame = kIdentityMatrix4;
    frame.position = position;
    return frame;
  }
};

TEST_F(ManIKTest, TheWeightsFollowTheCurvesOfTheCurrentMoveAndItsPartner) {
  UseSurvivor();
  MoveInfoMan& stand = CurrentMove();
  SetCurve(stand.rightHandIKCurve, 1.0f);
  SetCurve(stand.leftHandIKCurve, 0.0f);
  SetCurve(stand.rightLegIKCurve, 0.5f);
  Man::LimbIKWeights weights = man_->GetLimbIKWeights(man_->ManState());
  EXPECT_FLOAT_EQ(weights.rightHand, 1.0f);
  EXPECT_FLOAT_EQ(weights.leftHand, 0.0f);
  EXPECT_FLOAT_EQ(weights.rightLeg, 0.5f);
  EXPECT_FLOAT_EQ(weights.leftLeg, 0.0f);

  // Half way into a move without curves.
  ManVisualState& state = man_->ManState();
  // "Bare" has no curves and counts as 0. At factor 0.5 the right hand gets 0.5 * 1 + 0.5 * 0 =
  // 0.5, and the right leg 0.5 * 0.5 = 0.25.
  state.movesState.secondary.move = type_->moveType->GetMoveId("Bare");
  state.movesState.primaryFactor = 0.5f;
  weights = man_->GetLimbIKWeights(state);
  EXPECT_FLOAT_EQ(weights.rightHand, 0.5f);
  EXPECT_FLOAT_EQ(weights.rightLeg, 0.25f);
  SetCurve(stand.rightHandIKCurve, 0.0f);
  SetCurve(stand.rightLegIKCurve, 0.0f);
}

TEST_F(ManIKTest, AHandReachesItsControlOnlyWithWeight) {
  UseSurvivor();
  // Checked first, so that a hand which fails to move below cannot be put down to a missing rest
  // pose.
  ASSERT_TRUE(type_->ikHandRight.HasRestPose());
  const std::vector<int32_t> right = HandSlots("righthand");
  const std::vector<int32_t> left = HandSlots("lefthand");
  ASSERT_FALSE(right.empty());
  ASSERT_FALSE(left.empty());
  Man::PilotIKTargets targets;
  // The numbers are control indices: 0 is a valid control, and -1, used further down, means the
  // hand has none.
  targets.rightHand = 0;
  targets.rightHandFrame = ControlAt(Vector3(-0.5f, 1.3f, 0.3f));
  targets.leftHand = 1;
  targets.leftHandFrame = ControlAt(Vector3(0.5f, 1.3f, 0.3f));

  MoveInfoMan& stand = CurrentMove();
  SetCurve(stand.rightHandIKCurve, 0.0f);
  SetCurve(stand.leftHandIKCurve, 0.0f);
  const AutoArray<Matrix4> pose = MovesPose();
  // HandIKPilot changes the matrices in place, so each run starts from a new copy of the same
  // pose.
  AutoArray<Matrix4> matrices = pose;
  man_->HandIKPilot(man_->ManState(), matrices, *model_, 0, targets);
  // The comparison is exact and covers every slot: weight 0 must leave the pose untouched, not
  // merely close.
  for (int32_t i = 0; i < pose.Size(); ++i) EXPECT_EQ(matrices[i], pose[i]) << "curves at 0: slot " << i;

  SetCurve(stand.rightHandIKCurve, 1.0f);
  matrices = pose;
  man_->HandIKPilot(man_->ManState(), matrices, *model_, 0, targets);
  bool moved = false;
  // One changed slot is enough, since the bone may fill several slots. The left hand's slots must
  // all stay exactly equal.
  for (const int32_t slot : right) moved = moved || !(matrices[slot] == pose[slot]);
  EXPECT_TRUE(moved) << "the right hand goes to its control";
  for (const int32_t slot : left) EXPECT_EQ(matrices[slot], pose[slot]) << "the left hand has no weight";

  // The curve is still at 1 here, so only the missing control can explain why the hand stays put.
  targets.rightHand = -1;
  matrices = pose;
  man_->HandIKPilot(man_->ManState(), matrices, *model_, 0, targets);
  for (const int32_t slot : right) EXPECT_EQ(matrices[slot], pose[slot]) << "no control for the hand";
  SetCurve(stand.rightHandIKCurve, 0.0f);
}

TEST_F(ManIKTest, TwoHandsOnOneControlShareItsFrame) {
  UseSurvivor();
  MoveInfoMan& stand = CurrentMove();
  SetCurve(stand.rightHandIKCurve, 1.0f);
  SetCurve(stand.leftHandIKCurve, 1.0f);
  const AutoArray<Matrix4> pose = MovesPose();
  Man::PilotIKTargets shared;
  shared.rightHand = 2;
  shared.leftHand = 2;
  shared.rightHandFrame = ControlAt(Vector3(0.0f, 1.2f, 0.4f));
  // Far from the right hand's frame on purpose: if the left hand used it, its slots would differ
  // from those of the run with two equal frames.
  shared.leftHandFrame = ControlAt(Vector3(5.0f, -3.0f, 9.0f));  // not used
  Man::PilotIKTargets same = shared;
  same.leftHandFrame = shared.rightHandFrame;
  Man::PilotIKTargets apart = shared;
  // Only the index changes, so the left hand now has a control of its own and follows the distant
  // frame.
  apart.leftHand = 3;

  AutoArray<Matrix4> sharedPose = pose;
  AutoArray<Matrix4> samePose = pose;
  AutoArray<Matrix4> apartPose = pose;
  man_->HandIKPilot(man_->ManState(), sharedPose, *model_, 0, shared);
  man_->HandIKPilot(man_->ManState(), samePose, *model_, 0, same);
  man_->HandIKPilot(man_->ManState(), apartPose, *model_, 0, apart);
  bool apartDiffers = false;
  for (const int32_t slot : HandSlots("lefthand")) {
    EXPECT_EQ(sharedPose[slot], samePose[slot]) << "the left hand follows the right's frame";
    // Guards the equality above, which would also hold if the left hand never moved or had no
    // slots. In both cases apartDiffers stays false and the test fails.
    apartDiffers = apartDiffers || !(apartPose[slot] == samePose[slot]);
  }
  EXPECT_TRUE(apartDiffers) << "two controls: each hand its own frame";
  SetCurve(stand.rightHandIKCurve, 0.0f);
  SetCurve(stand.leftHandIKCurve, 0.0f);
}

}  // namespace
}  // namespace man_type_test
