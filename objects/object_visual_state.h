#pragma once
// The placement of an object as it is drawn and sent: a frame with its
// cached scale, reference counted so that entities can keep a history of
// them and blend between two for smooth drawing of network updates.

#include <functional>

#include "core/math/frame_base.h"
#include "core/ref_count.h"

class ObjectVisualState : public FrameBase, public RefCount {
 public:
  // The identity, scale 1, uniform mode, no references.
  ObjectVisualState() = default;
  // A copy starts with no references.
  ObjectVisualState(const ObjectVisualState& other) : FrameBase(other), RefCount() {}
  ObjectVisualState& operator=(const ObjectVisualState&) = delete;

  // The state between this (the earlier one) and later at t, into result.
  virtual void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const;
  // Transform and both scales.
  virtual void CopyFrom(const ObjectVisualState& other);
  virtual Ref<ObjectVisualState> Clone() const;

  using CopyCall = std::function<void(ObjectVisualState& copy, float value)>;
  // Calls call with a temporary copy of this state, of this state's class;
  // an empty call is a
  // programming error reported through the error funnel and does nothing.
  void CallWithCopy(const CopyCall& call, float value) const;
};
