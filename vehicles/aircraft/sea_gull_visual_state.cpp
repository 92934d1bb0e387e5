/*
 * Carries the bird's moves through blending, copying and cloning along with the entity's part. The
 * states handed in are cast without a check, so they must be sea gull states themselves.
 */
#include "vehicles/aircraft/sea_gull_visual_state.h"

#include "vehicles/aircraft/sea_gull_type.h"

SeaGullVisualState::SeaGullVisualState(const SeaGullType* type) : EntityVisualState(type) {}

void SeaGullVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  EntityVisualState::Interpolate(later, t, result);
  const auto& next = static_cast<const SeaGullVisualState&>(later);
  MoveState::Interpolate(moves, next.moves, t, static_cast<SeaGullVisualState&>(result).moves);
}

void SeaGullVisualState::CopyFrom(const ObjectVisualState& other) {
  EntityVisualState::CopyFrom(other);
  moves = static_cast<const SeaGullVisualState&>(other).moves;
}

// The defaulted copy constructor takes the moves along.
Ref<ObjectVisualState> SeaGullVisualState::Clone() const {
  return Ref<ObjectVisualState>(new SeaGullVisualState(*this));
}
