// The hands on the held item's grip, and hands and feet on a vehicle's
// controls: the type's four limb chains solved after the moves posed the
// skeleton, by weights the moves' IK curves give over their phases.

#include <algorithm>

#include "core/profiler/profiler.h"
#include "entities/entity_ai_type.h"
#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/ik_animation.h"
#include "modelanim/skeletal/ik_animation_param.h"

Man::LimbIKWeights Man::GetLimbIKWeights(const ManVisualState& state) const {
  LimbIKWeights weights;
  // Each limb's curve is read at the phase of the moves being blended; 0 is the fallback, which
  // leaves the limb as the moves posed it.
  weights.rightHand = BlendMoveValue(
      state, [](const MoveInfoMan& move, float phase) { return move.RightHandIKWeight(phase); }, 0.0f);
  weights.leftHand = BlendMoveValue(
      state, [](const MoveInfoMan& move, float phase) { return move.LeftHandIKWeight(phase); }, 0.0f);
  weights.rightLeg = BlendMoveValue(
      state, [](const MoveInfoMan& move, float phase) { return move.RightLegIKWeight(phase); }, 0.0f);
  weights.leftLeg = BlendMoveValue(
      state, [](const MoveInfoMan& move, float phase) { return move.LeftLegIKWeight(phase); }, 0.0f);
  // A gesture may hold the hands back, never push them further.
  if (const MoveInfoGestureMan* const gesture = GestureMove(state.gesturesState.primary.move)) {
    const float phase = state.gesturesState.primary.time;
    // The smaller weight wins: a move at 1.0 under a gesture at 0.3 gives 0.3, and a move at 0.2
    // under a gesture at 1.0 stays 0.2. Legs are not affected by gestures.
    weights.rightHand = std::min(weights.rightHand, gesture->RightHandIKWeight(phase));
    weights.leftHand = std::min(weights.leftHand, gesture->LeftHandIKWeight(phase));
  }
  return weights;
}

void Man::ApplyHandIK(AutoArray<Matrix4>& matrices, const ManVisualState& state, const LODShape& model,
                      int32_t level) const {
  // A character carried by a vehicle takes its controls when the vehicle
  // gives targets; on its own feet it holds its item.
  if (HierParent() != nullptr) {
    PilotIKTargets targets;
    // Returns either way: when the vehicle gives no targets the pose is kept as animated, and the
    // weapon grip is not tried.
    if (GetPilotIKTargets(targets)) HandIKPilot(state, matrices, model, level, targets);
    return;
  }
  HandIKWeapon(state, matrices, model, level);
}

void Man::HandIKWeapon(const ManVisualState& state, AutoArray<Matrix4>& matrices, const LODShape& model,
                       int32_t level) const {
  const LimbIKWeights weights = GetLimbIKWeights(state);
  // Weights are tested first, so a pose that frees both hands skips the lookups below.
  if (weights.rightHand <= 0.0f && weights.leftHand <= 0.0f) return;
  const EntityAI* const held = GetEntityInHands();
  const EntityAIType* const heldType = held != nullptr ? held->GetAIType() : nullptr;
  if (heldType == nullptr) return;
  const MoveInfoMan* const move = ResolvedMove(state.movesState.primary.move);
  // The primary move alone decides whether the weapon grip applies, even while moves blend.
  if (move == nullptr || move->weaponIK < 1) return;
  const ManType& type = Type();
  if (type.weaponBoneIndex < 0) return;
  // The grip belongs to the item's type and is looked up for this model's skeleton; without a
  // match the hands keep their animated pose.
  AnimationRT* const grip = heldType->FindHandAnimation(model.skeleton.Get());
  if (grip == nullptr) return;
  // The target holds its own reference to the grip animation through both solves, and names the
  // weapon bone the hands are placed against.
  const AnimationRTIKParam target(Ref<AnimationRT>(grip), type.weaponBoneIndex);
  // The solver takes a mutable view while the model arrives const, hence the cast.
  AnimatedModelView& view = const_cast<LODShape&>(model).AnimatedView();
  // Both solves write into the same matrices, which must already hold the posed skeleton.
  if (weights.rightHand > 0.0f) type.ikHandRight.Apply(matrices, view, level, weights.rightHand, target);
  if (weights.leftHand > 0.0f) type.ikHandLeft.Apply(matrices, view, level, weights.leftHand, target);
}

void Man::HandIKPilot(const ManVisualState& state, AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level,
                      const PilotIKTargets& targets) const {
  const ProfilerScope scope("pltIK", "Man::HandIKPilot");
  LimbIKWeights weights = GetLimbIKWeights(state);
  // A negative index means no control for that limb. Zeroing its weight keeps the solver away from
  // its frame.
  if (targets.rightHand < 0) weights.rightHand = 0.0f;
  if (targets.leftHand < 0) weights.leftHand = 0.0f;
  if (targets.rightLeg < 0) weights.rightLeg = 0.0f;
  if (targets.leftLeg < 0) weights.leftLeg = 0.0f;
  const ManType& type = Type();
  AnimatedModelView& view = const_cast<LODShape&>(model).AnimatedView();
  const auto solvePair = [&](const IKAnimation& right, const IKAnimation& left, float rightWeight, float leftWeight,
                             int32_t rightIndex, int32_t leftIndex, const Matrix4& rightFrame,
                             const Matrix4& leftFrame) {
    // Two missing controls also have equal indices, but their weights were zeroed above, so that
    // pair leaves here. Past this line, equal indices mean a real control.
    if (rightWeight <= 0.0f && leftWeight <= 0.0f) return;
    if (rightIndex == leftIndex) {
      // One control held by both: one frame for the pair.
      const AnimationRTIKParamPilot shared(rightFrame);
      // With both indices at 2, say, both limbs are solved against the right limb's frame and the
      // left frame is not read.
      if (rightWeight > 0.0f) right.Apply(matrices, view, level, rightWeight, shared);
      if (leftWeight > 0.0f) left.Apply(matrices, view, level, leftWeight, shared);
      return;
    }
    // Different controls get a frame each, and a limb of zero weight is skipped without holding
    // back the other.
    if (rightWeight > 0.0f) right.Apply(matrices, view, level, rightWeight, AnimationRTIKParamPilot(rightFrame));
    if (leftWeight > 0.0f) left.Apply(matrices, view, level, leftWeight, AnimationRTIKParamPilot(leftFrame));
  };
  // Hands and legs are paired separately, so a hand and a leg with the same index still use their
  // own frames.
  solvePair(type.ikHandRight, type.ikHandLeft, weights.rightHand, weights.leftHand, targets.rightHand,
            targets.leftHand, targets.rightHandFrame, targets.leftHandFrame);
  solvePair(type.ikLegsRight, type.ikLegsLeft, weights.rightLeg, weights.leftLeg, targets.rightLeg, targets.leftLeg,
            targets.rightLegFrame, targets.leftLegFrame);
}
