/*
 * Runs a ground stain that grows, holds and fades. Init splits the life into phases, and each step
 * advances the animation, rescales the stain from its untouched base transform and then runs the
 * fade envelope.
 */
#include "effects/smoke/slop.h"

#include <algorithm>

#include "entities/entity_creation.h"
#include "entities/entity_type.h"

namespace slop_entity {
namespace {

Object* MakeSlop(EntityType& type, bool, const CreationRecord&) {
  return new Slop(type.GetShape(), &type, kIdentityMatrix4, 180.0f, 1.0f);
}

float InverseOrZero(float seconds) { return seconds > 0.0f ? 1.0f / seconds : 0.0f; }

// Below this the stain's orientation would not be invertible.
constexpr float kSmallestScale = 0.1f;

}  // namespace
}  // namespace slop_entity

Slop::Slop(LODShape* shape, EntityType* type, const Matrix4& transform, float timeToLive, float size)
    : Smoke(shape, type, timeToLive, timeToLive), baseTransform_(transform) {
  Init(timeToLive, size);
}

void Slop::Init(float timeToLive, float size) {
  fadeIn_ = fadeInTime_ = invFadeIn_ = 0.0f;
  // A life of 180 s gives 19.8 s of growth, 135 s to live and a 45 s fade-out.
  fadeOut_ = fadeOutTime_ = 0.25f * timeToLive;
  invFadeOut_ = slop_entity::InverseOrZero(fadeOut_);
  size_ = size;
  growTime_ = 0.11f * timeToLive;
  invGrowTime_ = slop_entity::InverseOrZero(growTime_);
  timeToLive_ = 0.75f * timeToLive;
}

void Slop::Simulate(float deltaT, int32_t level) {
  animation_ = std::min(animation_ + deltaT * animationSpeed_, 1.0f);
  if (growTime_ > 0.0f) {
    // Read before the countdown, so the first step has growth 0 and shows the smallest scale. Once
    // the time runs out, the other branch pins it to exactly 1.
    grow_ = 1.0f - growTime_ * invGrowTime_;
    growTime_ -= deltaT;
  } else {
    grow_ = 1.0f;
  }
  Matrix4 transform = baseTransform_;
  // Scales the base orientation, not the current one, so the factor does not compound from step to
  // step.
  transform.orientation.Scale(baseTransform_.orientation, std::max(size_ * grow_, slop_entity::kSmallestScale));
  SetTransform(transform);
  SimulateEnvelope(deltaT);
  Entity::Simulate(deltaT, level);
}

void RegisterSlopCreation() {
  for (EntityCreationTable* rows : {&InternalCreationRows(), &PlainCreationRows()}) {
    rows->Register("slop", slop_entity::MakeSlop);
  }
}
