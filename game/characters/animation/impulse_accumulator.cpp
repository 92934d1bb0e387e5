/*
 * Sums force and torque for one target at a time, so targets A, B, A make three deliveries.
 */
#include "game/characters/animation/impulse_accumulator.h"

void ImpulseAccumulator::Add(EntityAIFull* target, const Vector3& force, const Vector3& torque) {
  if (target == target_.Get()) {
    force_ += force;
    torque_ += torque;
    return;
  }
  // Comes before target_ and the sums are overwritten, or the old target's impulse would be lost.
  Flush();
  target_ = Ref<EntityAIFull>(target);
  force_ = force;
  torque_ = torque;
}

void ImpulseAccumulator::Flush() {
  if (target_ != nullptr) target_->AddImpulse(force_, torque_);
  target_.Free();
  force_ = Vector3();
  torque_ = Vector3();
}
