/*
 * Ages a short-lived effect entity step by step until it deletes itself. Simulate advances a
 * looping animation phase first and the fade envelope second, because the envelope's last decision
 * depends on whether the first loop has ended. The envelope spends three countdowns in turn,
 * fade-in, full visibility and fade-out, and scales the entity's own alpha by the result.
 * StartFadeOut cuts these countdowns short, and Serialize stores them so that a loaded effect goes
 * on from the same point.
 */
#include "effects/smoke/smoke.h"

#include <algorithm>
#include <cmath>

#include "config/param_archive.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "src/base_world/entity_flags.h"

namespace smoke_entity {
namespace {

// With no fades and no time to live, firstLoop_ alone keeps this entity alive: the phase gains 2
// per second, so it ends after about half a second.
Object* MakeSmoke(EntityType& type, bool, const CreationRecord&) {
  return new Smoke(type.GetShape(), &type, 0.5f, 0.0f);
}

// 1 / seconds when above 0, else the given value.
float InverseOr(float seconds, float none) { return seconds > 0.0f ? 1.0f / seconds : none; }

}  // namespace
}  // namespace smoke_entity

float SmokeAnimationSpeed(float animationPeriod) {
  return animationPeriod > 0.0f ? 1.0f / animationPeriod : 100000.0f;
}

Smoke::Smoke(LODShape* shape, EntityType* type, float animationPeriod, float timeToLive)
    : Entity(shape, type, CreationRecord{}),
      animationSpeed_(SmokeAnimationSpeed(animationPeriod)),
      timeToLive_(timeToLive) {
  SetKind(ObjectKind::Effect);
  SetSimulationPrecision(0.2f);
  SetSecondaryPrecisions(0.0f);
  RandomizeSimulationTime();
}

// Sets the full length and the time left together, so a call restarts the fade. A length of 2
// gives an inverse of 0.5.
void Smoke::SetFadeIn(float seconds) {
  fadeIn_ = fadeInTime_ = std::max(seconds, 0.0f);
  invFadeIn_ = smoke_entity::InverseOr(fadeIn_, 0.0f);
}

void Smoke::SetFadeOut(float seconds) {
  fadeOut_ = fadeOutTime_ = std::max(seconds, 0.0f);
  invFadeOut_ = smoke_entity::InverseOr(fadeOut_, 0.0f);
}

void Smoke::Simulate(float deltaT, int32_t) {
  animation_ += deltaT * animationSpeed_;
  if (animation_ >= 1.0f) {
    // A phase of exactly 1 stays 1 for this step: the nearest integer of
    // 0.5 is 0 (ties to even).
    animation_ = std::clamp(animation_, 0.0f, 1000.0f);
    firstLoop_ = false;
    // Takes off the whole loops and keeps the fraction: 2.7 loses nearbyint(2.2) = 2 and leaves
    // 0.7.
    animation_ -= std::nearbyint(animation_ - 0.5f);
  }
  SimulateEnvelope(deltaT);
}

// One phase runs per step, and time left over from it is not passed to the next. The value is
// taken before the countdown, so a fade-in starts at exactly 0; with 0.5 of 2 seconds left it is 1
// - 0.5 * 0.5 = 0.75.
void Smoke::SimulateEnvelope(float deltaT) {
  if (fadeInTime_ > 0.0f) {
    fadeValue_ = 1.0f - fadeInTime_ * invFadeIn_;
    fadeInTime_ -= deltaT;
  } else if (timeToLive_ > 0.0f) {
    fadeValue_ = 1.0f;
    timeToLive_ -= deltaT;
  } else if (fadeOutTime_ > 0.0f) {
    // After a fade-out the effect must not jump back to full alpha to finish its first loop.
    firstLoop_ = false;
    fadeValue_ = fadeOutTime_ * invFadeOut_;
    fadeOutTime_ -= deltaT;
  } else if (firstLoop_) {
    fadeValue_ = 1.0f;
  } else {
    fadeValue_ = 0.0f;
    visible_ = false;
    ClearFlags(zrn::EntityFlags::kVisible, false);
    // This branch can be reached again before the entity is gone, hence the test.
    if (!IsMarkedDeleted()) DoSetDelete();
  }
  // A NaN alpha (outside input of a load) draws nothing.
  const float factor = alpha_ * fadeValue_;
  alphaFactor_ = factor > 0.0f ? std::min(factor, 1.0f) : 0.0f;
}

void Smoke::StartFadeOut(float time) {
  timeToLive_ = 0.0f;
  if (time < fadeInTime_) {
    fadeValue_ = 1.0f - fadeInTime_ * invFadeIn_;
    fadeOutTime_ = time;
    fadeInTime_ = 0.0f;
    firstLoop_ = false;
    // The slope starts from the level already reached. With 3 of 4 fade-in seconds left and a time
    // of 1, the level is 0.25 and falls from there to 0 in one second.
    invFadeOut_ = fadeValue_ / time;
  }
  if (time < fadeOutTime_) {
    const float level = fadeOutTime_ * invFadeOut_;
    fadeOutTime_ = time;
    firstLoop_ = false;
    fadeValue_ = level;
    invFadeOut_ = level / time;
  }
}

LSError Smoke::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  struct FloatEntry {
    const char* name;
    float* value;
  };
  // The tables hold pointers to the members, so the same loop writes them on a save and fills them
  // on a load.
  const FloatEntry before[] = {{"animation", &animation_}, {"animationSpeed", &animationSpeed_},
                               {"timeToLive", &timeToLive_}};
  for (const FloatEntry& entry : before) {
    if (const LSError error = archive.SerializeFloat(entry.name, *entry.value, 1); error != LSOK) return error;
  }
  if (const LSError error = archive.SerializeBool("firstLoop", firstLoop_, 1); error != LSOK) return error;
  const FloatEntry after[] = {{"alpha", &alpha_},   {"fadeValue", &fadeValue_}, {"fadeIn", &fadeIn_},
                              {"fadeInTime", &fadeInTime_}, {"fadeOut", &fadeOut_},
                              {"fadeOutTime", &fadeOutTime_}};
  for (const FloatEntry& entry : after) {
    if (const LSError error = archive.SerializeFloat(entry.name, *entry.value, 1); error != LSOK) return error;
  }
  if (archive.IsLoading() && archive.GetPass() == 1) {
    invFadeIn_ = smoke_entity::InverseOr(fadeIn_, 1e9f);
    invFadeOut_ = smoke_entity::InverseOr(fadeOut_, 1e9f);
  }
  return LSOK;
}

void RegisterSmokeCreation() {
  for (EntityCreationTable* rows : {&InternalCreationRows(), &PlainCreationRows()}) {
    rows->Register("smoke", smoke_entity::MakeSmoke);
  }
}
