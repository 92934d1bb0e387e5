#pragma once
// Impulses a character gives one entity after another within a step,
// summed per entity so each receives one impulse: a new target hands the
// sums to the one before.

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity_ai.h"

class ImpulseAccumulator {
 public:
  ImpulseAccumulator() = default;
  ImpulseAccumulator(const ImpulseAccumulator&) = delete;
  ImpulseAccumulator& operator=(const ImpulseAccumulator&) = delete;
  // What is still summed goes to its target: nothing is lost.
  ~ImpulseAccumulator() { Flush(); }

  void Add(EntityAIFull* target, const Vector3& force, const Vector3& torque);
  // The sums go to their target now.
  void Flush();
  EntityAIFull* Target() const { return target_.Get(); }
  const Vector3& Force() const { return force_; }
  const Vector3& Torque() const { return torque_; }

 private:
  // Held so that a target removed meanwhile is still there to take them.
  Ref<EntityAIFull> target_;
  Vector3 force_;
  Vector3 torque_;
};
