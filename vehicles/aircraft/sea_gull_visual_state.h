#pragma once
// A sea gull's state at the end of a step: the entity's, with the skeletal
// moves it plays, so that a drawn bird blends its moves between two steps
// as it blends its place.

#include "core/ref_count.h"
#include "entities/entity_visual_state.h"
#include "modelanim/moves/move_state.h"

class SeaGullType;

class SeaGullVisualState : public EntityVisualState {
 public:
  explicit SeaGullVisualState(const SeaGullType* type);
  SeaGullVisualState(const SeaGullVisualState& other) = default;

  // The entity's blend, then the moves'.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  MoveState moves;
};
