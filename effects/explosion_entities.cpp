/*
 * Steps two short-lived entities: an explosion, which lasts as long as its effects source reports
 * that it is running, and a collapse, which turns progress over time into the destruction phase of
 * a linked object. Both end inside Simulate by marking themselves deleted, after a check that this
 * has not already happened. The creation functions make them without effects or a target;
 * StartEffects, SetCollapse or loading an archive supplies those.
 */
#include "effects/explosion_entities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/param_archive.h"
#include "effects/effects_world.h"
#include "effects/smoke/crater.h"
#include "effects/smoke/slop.h"
#include "effects/smoke/smoke_source_vehicle.h"
#include "effects/smoke/smoke.h"
#include "entities/effect_variables.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object.h"

namespace explosion_entities {
namespace {

Object* MakeExplosion(EntityType& type, bool, const CreationRecord&) { return new Explosion(&type, RString(), 1.0f); }
Object* MakeObjectDestructed(EntityType& type, bool, const CreationRecord&) { return new ObjectDestructed(&type); }

}  // namespace
}  // namespace explosion_entities

// Intensity 1 gives 0.6, max(0.018, 0.0001) = 0.018, 0.3, 0.009 and 1. The work stays in double so
// that each factor is rounded only once, at its cast to float.
ExplosionFactors ExplosionFactors::ForIntensity(float intensity) {
  const double i = intensity;
  const double a = 0.6 * i;
  const double c = 0.3 * i;
  const double d = 0.03 * c;
  const double b = std::max(0.03 * a, 0.001 * std::min(i, 0.1));
  return {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d), intensity};
}

Explosion::Explosion(EntityType* type, const RString& effectsClass, float intensity)
    : Entity(nullptr, type, CreationRecord{}) {
  SetSimulationPrecision(0.2f);
  StartEffects(effectsClass, intensity);
}

void Explosion::StartEffects(const RString& effectsClass, float intensity) {
  if (effectsClass.IsEmpty()) return;
  EffectVariables variables(0, 0.0f);
  const ExplosionFactors f = ExplosionFactors::ForIntensity(intensity);
  // All five factors are plain floats, so a swapped pair would still compile; keep the order that
  // Init expects. The life-time factor is the unscaled intensity.
  effects_.Init(effectsClass, this, variables, f.intensity, f.interval, f.fireIntensity, f.fireInterval, f.lifeTime);
}

void Explosion::Simulate(float deltaT, int32_t level) {
  // A true result from the effects source keeps the entity alive. Above level 2 the short circuit
  // skips the source and control falls through to deletion.
  if (level <= 2 && !effects_.Simulate(deltaT, level)) return;
  if (!IsMarkedDeleted()) DoSetDelete();
}

LSError Explosion::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  return archive.SerializeObject("effects", effects_, 1);
}

// Progress 0, 0.5 and 1 give phases of about 0, 0.3 and 1, so the collapse starts slowly and
// speeds up.
float CollapsePhase(float anim) { return 0.8f * anim * anim + 0.19999999f * anim; }

float CollapseSpeed(float collapseTime) {
  // The negated comparison also catches NaN. A time of 4 seconds passes and gives a rate of 0.25
  // per second.
  if (!(collapseTime > 0.0f) || !std::isfinite(collapseTime)) return std::numeric_limits<float>::infinity();
  return 1.0f / collapseTime;
}

ObjectDestructed::ObjectDestructed(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}

// Call this before the first step, since a step with an empty link deletes the entity. Progress is
// not reset.
void ObjectDestructed::SetCollapse(Object* object, float collapseTime) {
  destroy_ = ObjectLink(object);
  destSpeed_ = CollapseSpeed(collapseTime);
}

void ObjectDestructed::Simulate(float deltaT, int32_t) {
  Object* const object = destroy_.Get();
  // The radius is measured only while progress is still 0; the navigation mesh update at the end
  // uses that size.
  if (anim_ == 0.0f && object != nullptr) radius_ = object->GetScaledRadius();
  EffectsWorld& world = TheEffectsWorld();
  // Away from the camera the collapse is not played out: progress jumps to the end and completes
  // in this same step.
  if (object == nullptr || !world.IsNearCamera(*this)) anim_ = 1.0f;
  if (object == nullptr || object->GetShape() == nullptr) {
    if (!IsMarkedDeleted()) DoSetDelete();
    return;
  }
  anim_ += deltaT * destSpeed_;
  // A collapse whose rate made no number (an infinite rate in a step of
  // no time) is complete all the same.
  if (anim_ >= 1.0f || std::isnan(anim_)) {
    if (world.HasNavMesh()) {
      const Vector3 at = object->GetVisualState().Position();
      // The box is flat, with both corners at the object's height. Radius 5 at (100, 20, 50) gives
      // (95, 20, 45) to (105, 20, 55).
      world.UpdateNavMeshAround(*object, Vector3(at.x - radius_, at.y, at.z - radius_),
                                Vector3(at.x + radius_, at.y, at.z + radius_));
    }
    anim_ = 1.0f;
    // There is no return here, because the final phase still has to be written to the object
    // below.
    if (!IsMarkedDeleted()) DoSetDelete();
  }
  const float phase = CollapsePhase(anim_);
  // The object's phase is read on a scale of 0 to 255 and is only ever raised here: at 128, about
  // 0.502, a computed phase of 0.3 changes nothing.
  if (phase > static_cast<float>(object->DestroyPhase()) / 255.0f) object->SetDestroyPhase(phase);
}

LSError ObjectDestructed::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  if (const LSError error = SerializeLink(archive, "destroy", destroy_); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("anim", anim_, 1); error != LSOK) return error;
  if (const LSError error = archive.SerializeFloat("destSpeed", destSpeed_, 1); error != LSOK) return error;
  // A saved game is outside input: a rate that is no positive number
  // completes the collapse.
  if (archive.IsLoading() && !(destSpeed_ > 0.0f)) destSpeed_ = std::numeric_limits<float>::infinity();
  // Infinite or NaN progress counts as finished, so the next step completes the collapse.
  if (archive.IsLoading() && !std::isfinite(anim_)) anim_ = 1.0f;
  return LSOK;
}

EntityType* ExplosionType() { return GVehicleTypeBank().New("#explosion"); }
EntityType* ObjectDestructedType() { return GVehicleTypeBank().New("#objectdestructed"); }

void RegisterExplosionEntitiesCreation() {
  for (EntityCreationTable* rows : {&InternalCreationRows(), &PlainCreationRows()}) {
    rows->Register("explosion", explosion_entities::MakeExplosion);
    rows->Register("objectdestructed", explosion_entities::MakeObjectDestructed);
  }
  RegisterSmokeCreation();
  RegisterSlopCreation();
  RegisterSmokeSourceCreation();
  RegisterCraterCreation();
}
