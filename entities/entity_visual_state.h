#pragma once
// The placement of an entity at the end of one of its simulation steps:
// the object's frame with the velocity, acceleration and animation phases
// of that moment, the length of the step that produced it, and a cached
// inverse transform. Entities keep a short history of them to draw and
// send a smooth state between steps. Allocated from a pool of its own size.

#include <cstddef>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "objects/object_visual_state.h"

class EntityType;

// One animation's phase and the phase it moves towards.
struct AnimationPhaseState {
  float phase = 0.0f;
  float wanted = 0.0f;
};

class EntityVisualState : public ObjectVisualState {
 public:
  // With the type's count of animation states (none for null).
  explicit EntityVisualState(const EntityType* type = nullptr);
  EntityVisualState(const EntityVisualState& other);
  EntityVisualState& operator=(const EntityVisualState&) = delete;

  // The pool serves this class's own size; derived states use the heap.
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);

  // The setters mark the cached inverse stale.
  void SetPosition(const Vector3& position) override;
  void SetTransform(const Matrix4& transform) override;
  float SetTransformDetect(const Matrix4& transform) override;
  void SetDirectionAndUp(const Vector3& direction, const Vector3& up) override;
  void SetOrientation(const Matrix3& orientation) override;
  void SetScale(float scale) override;
  // The inverse, recomputed when stale; the identity for a state of scale 0.
  Matrix4 GetInvTransform() const override;
  bool InverseStale() const { return invTransformDirty_; }
  // Has the next GetInvTransform compute the inverse afresh.
  void MarkInverseStale() { invTransformDirty_ = true; }

  // The frame as the object's; the vectors and the animation phases
  // (not the wanted phases) blended linearly when the result is an
  // entity's state.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  float DeltaT() const { return deltaT_; }
  void SetDeltaT(float deltaT) { deltaT_ = deltaT; }
  const Vector3& Speed() const { return speed_; }
  // The world speed; the model-space speed follows from the orientation.
  void SetSpeed(const Vector3& speed);
  const Vector3& ModelSpeed() const { return modelSpeed_; }
  void SetModelSpeed(const Vector3& speed) { modelSpeed_ = speed; }
  const Vector3& Acceleration() const { return acceleration_; }
  void SetAcceleration(const Vector3& acceleration) { acceleration_ = acceleration; }
  AutoArray<AnimationPhaseState>& AnimationStates() { return animationStates_; }
  const AutoArray<AnimationPhaseState>& AnimationStates() const { return animationStates_; }
  Vector3& SpeedRef() { return speed_; }

 private:

  float deltaT_ = 0.0f;
  Vector3 speed_;
  Vector3 modelSpeed_;
  Vector3 acceleration_;
  AutoArray<AnimationPhaseState> animationStates_;
  mutable bool invTransformDirty_ = false;
  mutable Matrix4 invTransform_ = kIdentityMatrix4;
};

// An entity's state as the given visual state; null when it is none.
inline EntityVisualState* AsEntityState(ObjectVisualState* state) { return dynamic_cast<EntityVisualState*>(state); }
