#pragma once
// A parachute's state at the end of a step, beside the crewed vehicle's:
// how far the canopy is open (0 closed, 1 starting to open, 2 fully open,
// 3 collapsed after landing). The step moves it; the canopy's animations
// and the archive read it.

#include "core/ref_count.h"
#include "vehicles/transport/transport_visual_state.h"

class ParachuteType;

class ParachuteVisualState : public TransportVisualState {
 public:
  static constexpr float kClosed = 0.0f;
  static constexpr float kOpening = 1.0f;
  static constexpr float kOpen = 2.0f;
  static constexpr float kCollapsed = 3.0f;

  explicit ParachuteVisualState(const ParachuteType* type);
  ParachuteVisualState(const ParachuteVisualState& other) = default;

  // The crewed vehicle's blend, then the opening state linearly.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  float openState = kClosed;
};
