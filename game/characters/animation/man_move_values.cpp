// The values of a character's current moves that other operations ask
// for: a range over the move and its blend partner, and the flags both
// layers agree on; and the size others see it at.

#include <algorithm>

#include "game/characters/man/man.h"

// The range spans both sides of the blend whatever their weights: (1, 3) with a partner of (2, 5)
// gives (1, 5). A move that does not resolve counts as the fallback, which can widen the range
// too.
std::pair<float, float> Man::GetMoveValueRange(const ManVisualState& state, MoveRangeAccessor accessor,
                                               std::pair<float, float> fallback) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  std::pair<float, float> range = current != nullptr ? accessor(*current) : fallback;
  // At full primary weight the partner has no say, so its move is not even looked up.
  if (moves.primaryFactor >= kNetworkWeightOne) return range;
  const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
  const std::pair<float, float> other = partner != nullptr ? accessor(*partner) : fallback;
  range.first = std::min(range.first, other.first);
  range.second = std::max(range.second, other.second);
  return range;
}

int32_t Man::TestCurrentMoves(const ManVisualState& state, MoveFlagsAccessor accessor, int32_t fallback) const {
  const MoveState& moves = state.movesState;
  const MoveInfoMan* const current = ResolvedMove(moves.primary.move);
  int32_t flags = current != nullptr ? accessor(*current) : fallback;
  if (moves.primaryFactor >= kNetworkWeightOne) return flags;
  const MoveInfoMan* const partner = ResolvedMove(moves.secondary.move);
  // A bit survives only when both sides have it: 6 and 3 give 2. With a fallback of 0, a partner
  // that does not resolve clears every flag.
  return flags & (partner != nullptr ? accessor(*partner) : fallback);
}

// Follows the rule of TestCurrentMoves, but reads the gesture layer of the character's own state
// instead of a state passed in.
int32_t Man::TestCurrentGestures(MoveFlagsAccessor accessor, int32_t fallback) const {
  const MoveState& gestures = ManState().gesturesState;
  const MoveInfoGestureMan* const current = GestureMove(gestures.primary.move);
  int32_t flags = current != nullptr ? accessor(*current) : fallback;
  if (gestures.primaryFactor >= kNetworkWeightOne) return flags;
  const MoveInfoGestureMan* const partner = GestureMove(gestures.secondary.move);
  return flags & (partner != nullptr ? accessor(*partner) : fallback);
}

float Man::GetApparentSize() const { return GetRadius() * 0.2293578f; }
