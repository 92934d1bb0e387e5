/*
 * Turns the playing moves into blended animation and into figures about their motion. The
 * MoveQueue methods look up the records of the primary and secondary playback and weight them by
 * primaryFactor, mostly leaving out a playback whose share is negligible. The free functions read
 * matrices and points from blend lists, which have to be filled beforehand, as AddBlends and
 * AddBlendsStartPose do.
 */
#include "modelanim/moves/move_pose.h"

#include <algorithm>

#include "modelanim/moves/move_queue.h"


void MoveQueue::AddBlends(const MoveState& state, AnimationBlendLists& lists, const MovesTypeBase& type,
                          float maskWeight, const BlendAnimSelections* mask) const {
  const auto add = [&](const MovePlayback& playback, float weight) {
    const MoveInfoBase* const info = Info(type, playback.move);
    if (info == nullptr || !info->animation) return;
    info->animation->AddBlend(lists, playback.time, weight, mask, maskWeight, &playback.window,
                              const_cast<MoveInfoBase*>(info));
  };
  // The two shares add up to 1: a factor of 0.75 plays the primary at 0.75 and the secondary at
  // 0.25. Near either end only one playback is added.
  if (state.primaryFactor > kMoveWeightZero) add(state.primary, state.primaryFactor);
  if (state.primaryFactor < kMoveWeightOne) add(state.secondary, 1.0f - state.primaryFactor);
}

void MoveQueue::AddBlendsStartPose(const MoveState& state, AnimationBlendLists& lists,
                                   const MovesTypeBase& type) const {
  const auto add = [&](const MovePlayback& playback, float weight) {
    const MoveInfoBase* const info = Info(type, playback.move);
    if (info == nullptr || !info->animation) return;
    // Looped animations are taken at phase 0, others at the phase they have reached. The pose goes
    // in unmasked and without the playback's own window.
    const float time = info->animation->Looped() == 1 ? 0.0f : playback.time;
    info->animation->AddBlend(lists, time, weight, nullptr, 1.0f, nullptr);
  };
  if (state.primaryFactor > kMoveWeightZero) add(state.primary, state.primaryFactor);
  if (state.primaryFactor < kMoveWeightOne) add(state.secondary, 1.0f - state.primaryFactor);
}

void MoveQueue::PreloadPhases(MoveState& state, const MovesTypeBase& type, float dt) const {
  const auto preload = [&](MovePlayback& playback) {
    const MoveInfoBase* const info = Info(type, playback.move);
    if (info == nullptr || !info->animation) return;
    // The range reaches one step back from the current phase: at 0.8 with speed 0.5 and dt 0.1 it
    // is 0.75 to 0.8. Just after a wrap its start can be negative.
    const float from = playback.time - info->GetSpeed() * dt;
    info->animation->PreloadPhases(playback.window, from, playback.time);
  };
  if (state.primaryFactor > kMoveWeightZero) preload(state.primary);
  if (state.primaryFactor < kMoveWeightOne) preload(state.secondary);
}

MoveVelocity MoveQueue::GetMoveVelocity(const MoveState& state, const MovesTypeBase& type) const {
  return GetMoveVelocity(state, type, CurrentAnimSpeedCoef());
}

MoveVelocity MoveQueue::GetMoveVelocity(const MoveState& state, const MovesTypeBase& type,
                                        float animSpeedCoef) const {
  MoveVelocity velocity;
  const MoveInfoBase* const primary = Info(type, state.primary.move);
  const float primarySpeed = primary != nullptr ? primary->GetSpeed(animSpeedCoef) : 0.0f;
  // Moves at or above kInstantMoveSpeed are left out of the velocity. The step is negated,
  // matching the sign of the offsets Advance returns.
  if (primary != nullptr && primary->animation && primarySpeed < kInstantMoveSpeed) {
    const float speed = primarySpeed;
    velocity.vx = -speed * primary->animation->Step().x;
    velocity.vz = -speed * primary->animation->Step().z;
    velocity.relMin = std::max(0.0f, primary->relSpeedMin);
    velocity.relMax = std::min(1000.0f, primary->relSpeedMax);
  }
  if (state.primaryFactor < kMoveWeightOne) {
    const MoveInfoBase* const secondary = Info(type, state.secondary.move);
    const float speed = secondary != nullptr ? secondary->GetSpeed(animSpeedCoef) : 0.0f;
    if (secondary != nullptr && secondary->animation && speed < kInstantMoveSpeed) {
      const float f = state.primaryFactor;
      velocity.vx = (1.0f - f) * (-speed * secondary->animation->Step().x) + f * velocity.vx;
      velocity.vz = (1.0f - f) * (-speed * secondary->animation->Step().z) + f * velocity.vz;
      // The blend allows only what both moves allow: 0.5 to 1.2 with 0.8 to 1.5 leaves 0.8 to 1.2.
      velocity.relMin = std::max(velocity.relMin, secondary->relSpeedMin);
      velocity.relMax = std::min(velocity.relMax, secondary->relSpeedMax);
    }
  }
  return velocity;
}

float MoveQueue::GetElapsedSeconds(const MoveState& state, const MovesTypeBase& type) const {
  // At a factor of exactly 0.5 the secondary counts as dominant. Phase 0.6 at speed 0.5 is 1.2
  // seconds.
  const MovePlayback& dominant = state.primaryFactor > 0.5f ? state.primary : state.secondary;
  const MoveInfoBase* const info = Info(type, dominant.move);
  if (info == nullptr || !info->animation) return 0.0f;
  const float speed = info->GetSpeed();
  return speed > 0.0f ? dominant.time / speed : 0.0f;
}

float MoveQueue::GetRemainingSeconds(const MoveState& state, const MovesTypeBase& type) const {
  const MoveInfoBase* const info = Info(type, state.primary.move);
  if (info == nullptr) return 0.0f;
  const float speed = info->GetSpeed();
  // From phase 0.25 at speed 0.5, 1.5 seconds remain. A speed below the threshold gives 0 instead
  // of a division by almost nothing.
  return speed >= kMoveWeightZero ? (1.0f - state.primary.time) / speed : 0.0f;
}

void PrepareLevelMatrices(AutoArray<Matrix4>& matrices, AnimatedModelView& shape, int32_t level,
                          const AnimationBlendLists& lists) {
  const Skeleton* const skeleton = shape.GetSkeleton();
  const SkeletalLevelBones* const bones = shape.LevelBones(level);
  if (skeleton == nullptr || bones == nullptr) return;
  lists.EvaluateLevel(matrices, *bones, *skeleton);
  const int32_t count = bones->BoneListSize();
  // Only the added tail is set to identity; the matrices already in the array stay as they are.
  if (matrices.Size() < count) {
    const int32_t start = matrices.Size();
    matrices.Resize(count);
    for (int32_t i = start; i < count; ++i) matrices[i].SetIdentity();
  }
}

void GetAnimatedBoneMatrix(const AnimationBlendLists& lists, const MovesTypeBase& type, Matrix4& matrix,
                           int32_t bone) {
  if (bone == -1 || !type.GetSkeleton()) return;
  matrix = lists.BoneMatrixInModel(bone, *type.GetSkeleton());
  // Blending several rotations can leave axes that are no longer perpendicular unit vectors, so
  // the orientation is rebuilt from its own direction and up.
  matrix.orientation.SetDirectionAndUpFromSelf();
}

Vector3 GetAnimatedPoint(const AnimationBlendLists& lists, const MovesTypeBase& type, AnimatedModelView& shape,
                         int32_t level, int32_t point) {
  // The negative test comes before LockLevel, so this exit owes no unlock; past the lock, control
  // must reach UnlockLevel.
  if (point < 0) return Vector3();
  shape.LockLevel(level);
  Vector3 result;
  if (point < shape.PointCount(level)) {
    result = shape.PointPosition(level, point);
    const VertexBoneWeights* const weights = shape.PointWeights(level, point);
    const SkeletalLevelBones* const bones = shape.LevelBones(level);
    if (weights != nullptr && bones != nullptr && type.GetSkeleton()) {
      // A point stored without pairs keeps its place, as skinning keeps it.
      result = lists.TransformPoint(result, *type.GetSkeleton(), *bones, weights->count, weights->pairs);
    }
  }
  shape.UnlockLevel(level);
  return result;
}
