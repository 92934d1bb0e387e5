// The sea gull's skeletal moves: the move it plays from the start (the
// action "default"), the moves played on each step, a state machine's
// switch to the move of an action, and the bones the playing moves pose.

#include "modelanim/moves/move_pose.h"
#include "models/lod_shape.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_moves {
namespace {

constexpr const char* kDefaultAction = "default";
constexpr int32_t kStartUpDegree = 0;

// A bird's states are all its type's.
MoveState& MovesOf(ObjectVisualState& state) { return static_cast<SeaGullVisualState&>(state).moves; }

}  // namespace
}  // namespace sea_gull_moves

const MoveState& SeaGullAuto::Moves() const { return sea_gull_moves::MovesOf(CurrentState()); }

void SeaGullAuto::StepMoves(float deltaT) {
  using namespace sea_gull_moves;
  const MovesTypeBase* const moves = Type().movesType.Get();
  if (moves == nullptr) return;
  MoveState& playing = MovesOf(CurrentState());
  if (playing.primary.move < 0) {
    const int32_t start = moves->FindActionByUpDegree(kStartUpDegree, moves->GetActionId(kDefaultAction)).move;
    if (start >= 0) movesLayer_.SwitchMove(playing, start, Ref<ActionContextBase>());
  }
  MoveStepResult result;
  bool passedEnd = false;
  movesLayer_.Advance(playing, *moves, deltaT, 1.0f, result, passedEnd, false, nullptr);
}

void SeaGullAuto::SwitchAction(int32_t action) {
  using namespace sea_gull_moves;
  const MovesTypeBase* const moves = Type().movesType.Get();
  if (moves == nullptr) return;
  MoveState& playing = MovesOf(CurrentState());
  const ActionMap* map = moves->GetMoveActionMap(playing.primary.move, movesLayer_.AnimSubclass());
  if (map == nullptr) map = moves->NoActions().Get();
  if (map == nullptr) return;
  const int32_t move = map->GetEntry(action).move;
  if (move >= 0) movesLayer_.SwitchMove(playing, move, Ref<ActionContextBase>());
}

bool SeaGullAuto::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  const MovesTypeBase* const moves = Type().movesType.Get();
  if (moves == nullptr) return SeaGull::AnimateBones(matrices, model, level);
  AnimationBlendLists lists;
  // The drawn state's moves, blended as its place is.
  movesLayer_.AddBlends(sea_gull_moves::MovesOf(GetVisualState()), lists, *moves, 1.0f, nullptr);
  // A level without slots leaves the array as it came: it must start empty.
  matrices.Clear();
  PrepareLevelMatrices(matrices, const_cast<LODShape&>(model).AnimatedView(), level, lists);
  return matrices.Size() > 0;
}
