/*
 * Converts the poses held in a character's visual states into bone matrices. The entity leads to
 * its state history, and the newest state and the one before it pass through the same conversion.
 * An earlier pose that is missing or has another bone count is replaced by the current one.
 */
#include "game/characters/man/man_animation_graph.h"

#include "core/math/quaternion.h"
#include "game/characters/man/man.h"

namespace {

void PoseMatrices(ManVisualState& state, AutoArray<Matrix4>& out) {
  state.PreparePose();
  out.Resize(state.poseBoneCount);
  for (int32_t i = 0; i < state.poseBoneCount; ++i) {
    const zrn::AnimPoseEntry& bone = state.poseBones[static_cast<size_t>(i)];
    const Quaternion rotation(bone.rotation[0], bone.rotation[1], bone.rotation[2], bone.rotation[3]);
    out[i].SetFromQuaternionAndPosition(rotation, Vector3(bone.position[0], bone.position[1], bone.position[2]));
  }
}

}  // namespace

bool ManAnimationGraph::GetBonePoses(const Entity& entity, AutoArray<Matrix4>& current, AutoArray<Matrix4>& previous) {
  // Asked only when a body goes limp, never per frame.
  const auto* const man = dynamic_cast<const Man*>(&entity);
  if (man == nullptr) return false;
  ManVisualState& now = man->ManState();
  if (now.poseBoneCount <= 0) return false;
  PoseMatrices(now, current);
  // The history runs from the oldest state to the current one.
  const int32_t count = man->HistoryCount();
  // With three states the current one is entry 2 and the one before it entry 1; a single state has
  // no predecessor.
  ManVisualState* const before = count > 1 ? AsManState(&man->HistoryState(count - 2)) : nullptr;
  if (before != nullptr && before->poseBoneCount == now.poseBoneCount) {
    PoseMatrices(*before, previous);
  } else {
    previous = current;
  }
  return true;
}
