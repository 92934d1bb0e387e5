/*
 * Implements the particle-source record's copying, attachment, conversion to world space and
 * serialization. The position, direction and speed queries first ask one helper for a living
 * attached object and only then turn to the carrying entity, so an attachment outranks the
 * carrier. The attachment itself is written into the particle type, not into the record, and
 * records can share one type, so attaching through one of them shows in the others. Serialization
 * runs in passes when loading: the first pass decides whether a type exists, and the type's
 * entries depend on that decision.
 */
#include "effects/particles/particle_source_base.h"

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "entities/archive_defaults.h"
#include "entities/entity.h"
#include "models/lod_shape.h"
#include "objects/object.h"

// Because the type is shared rather than cloned, a later AttachObject or DetachObject on either
// record changes both. A later Load on one of them separates the two again, since it installs a
// type of its own.
void CParticleSourceBase::AssignParticle(const CParticleSourceBase& other) {
  name = other.name;
  particleShape = other.particleShape;
  frameSequence = other.frameSequence;
  shape = other.shape;
  animationName = other.animationName;
  type = other.type;
  onSurface = other.onSurface;
}

void CParticleSourceBase::SetCircle(float radius, const Vector3& velocity) {
  circleRadius = radius;
  circleVelocity = velocity;
}

// Overwrites the type's emission position along with the link. Load replaces the type object, so
// an attachment meant to last has to be made after it.
void CParticleSourceBase::AttachObject(Object* object, const Vector3& position) {
  if (type == nullptr) return;
  type->isObject = true;
  type->object = ObjectLink(object);
  type->position = position;
}

// The position goes back to zero, not to the value it had before the attachment, which is not kept
// anywhere.
void CParticleSourceBase::DetachObject() {
  if (type == nullptr) return;
  type->isObject = false;
  type->object = ObjectLink();
  type->position = Vector3{};
}

namespace {

// The object the type's emission point is attached to, when it still lives.
const Object* AttachedParticleObject(const CParticleType* type) {
  // A missing type, a type that is not attached and an attached object that is gone all give null.
  // A caller that must tell the last case apart has to test isObject itself, as GetSourceSpeed
  // does.
  if (type == nullptr || !type->isObject) return nullptr;
  return type->object.Get();
}

}  // namespace

Vector3 CParticleSourceBase::GetSourcePosition(const Object* entity) const {
  // This is the object's own origin: neither type->position nor a bone offset enters here.
  if (const Object* const attached = AttachedParticleObject(type.Get())) return attached->GetTransform().position;
  if (entity != nullptr) return entity->GetTransform().position;
  ErrF("%s", "No source?");
  return Vector3{};
}

Vector3 CParticleSourceBase::PositionToWorld(const Object* entity, const Vector3& point) const {
  if (const Object* const attached = AttachedParticleObject(type.Get())) {
    const LODShape* const model = attached->GetShape();
    // Bones animate on the first level of a model with a skeleton.
    if (type->bones.Size() > 0 && type->bones[0].boneIndex >= 0 && model != nullptr &&
        model->skeleton != nullptr) {
      // In the bone case the point argument takes no part. The bone carries boneOffset into model
      // space, type->position is added there, and the object's transform comes last. With a zero
      // boneOffset, a bone that moves the origin to (0, 1, 0) and a position of (0, 0.5, 0), local
      // is (0, 1.5, 0) before the step to world space.
      const Matrix4 bone = attached->GetBoneTransform(0, type->bones[0].boneIndex);
      const Vector3 local = bone.TransformPoint(type->boneOffset) + type->position;
      return attached->GetTransform().TransformPoint(local);
    }
    return attached->PositionModelToWorld(point);
  }
  if (entity != nullptr) return entity->PositionModelToWorld(point);
  // With neither an attached object nor an entity there is no frame to convert from, so the point
  // is taken as world coordinates already.
  return point;
}

Vector3 CParticleSourceBase::DirectionToWorld(const Object* entity, const Vector3& vector) const {
  // Only types with orientToSource turn their directions with the source; for the others, and
  // without a type, the vector already counts as a world direction.
  if (type == nullptr || !type->orientToSource) return vector;
  if (const Object* const attached = AttachedParticleObject(type.Get())) {
    return attached->DirectionModelToWorld(vector);
  }
  if (entity != nullptr) return entity->GetTransform().TransformDirection(vector);
  return vector;
}

Vector3 CParticleSourceBase::GetSourceSpeed(const Object* entity, const Vector3& added) const {
  if (const Object* const attached = AttachedParticleObject(type.Get())) return added + attached->ScriptGetSpeed();
  // When the type is marked as attached but its object is gone, the carrying entity's velocity is
  // deliberately not used, unlike in the position queries, which do fall back to the entity. With
  // added (0, 1, 0) and an entity moving at (5, 0, 0), this returns (0, 1, 0); a type that is not
  // attached gives (5, 1, 0).
  if (type != nullptr && type->isObject) return added;
  if (entity != nullptr) return added + entity->ScriptGetSpeed();
  return added;
}

namespace {

// Every entry stops the serialization at its first error.
#define VORN_PARTICLE_ENTRY(call)                    \
  do {                                               \
    if (const LSError error = (call); error != LSOK) \
      return error;                                  \
  } while (false)

// Needs an existing type, since it fills fields in place. An error returns at once, so the entries
// after the failing one are not processed and their fields keep what they held.
LSError SerializeParticleTypeEntries(ParamArchive& archive, CParticleType& type) {
  VORN_PARTICLE_ENTRY(archive.SerializeEnum("particleType", type.particleType, 1, ParticleKindNames()));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("timerPeriod", type.timerPeriod, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("lifeTime", type.lifeTime, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeVector3("position", type.position, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeVector3("moveVelocity", type.moveVelocity, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("rotationVelocity", type.rotationVelocity, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("weight", type.weight, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("volume", type.volume, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("rubbing", type.rubbing, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("angle", type.angle, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloatArray("size", type.size, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeColorArray("color", type.color, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloatArray("animationSpeed", type.animationSpeed, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("randomDirectionPeriod", type.randomDirectionPeriod, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("randomDirectionIntensity", type.randomDirectionIntensity, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeString("onTimerScript", type.onTimerScript, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeString("beforeDestroyScript", type.beforeDestroyScript, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeBool("isObject", type.isObject, 1));
  VORN_PARTICLE_ENTRY(SerializeLink(archive, "object", type.object));
  return LSOK;
}

}  // namespace

LSError CParticleSourceBase::Serialize(ParamArchive& archive) {
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("interval", interval, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("nextTime", nextTime, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("circleRadius", circleRadius, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeVector3("circleVelocity", circleVelocity, 1));
  if (archive.IsSaving()) {
    // The flag is derived from the pointer and has no field of its own; the local exists because
    // the archive call needs a variable to work on.
    bool hasType = type != nullptr;
    VORN_PARTICLE_ENTRY(archive.SerializeBool("hasType", hasType, 1));
  } else if (archive.GetPass() == 1) {
    // Only the first pass decides; the later one fills the type made here.
    bool hasType = true;
    VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "hasType", hasType, true));
    // Replaces whatever type the record held, while other records sharing the old one keep it.
    // Doing this again on a later pass would throw away the values that the first pass had read
    // into the type.
    type = hasType ? new CParticleType() : nullptr;
  }
  // Without a type its entries are skipped in both directions, which is why hasType has to be
  // handled before this line.
  if (type != nullptr) VORN_PARTICLE_ENTRY(SerializeParticleTypeEntries(archive, *type));
  VORN_PARTICLE_ENTRY(archive.SerializeString("particleShape", particleShape, 1));
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "particleFSNtieth", frameSequence.ntieth, 1));
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "particleFSIndex", frameSequence.index, 0));
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "particleFSFrameCount", frameSequence.frameCount, 1));
  // The archive holds a bool while the field is an integer, so the value travels through a local.
  // A loop of 5 is saved as true and comes back as 1.
  bool loops = frameSequence.Loops();
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "particleFSLoop", loops, true));
  // Written back on the first loading pass only; saving leaves the field's exact value alone.
  if (archive.IsLoading() && archive.GetPass() == 1) frameSequence.loop = loops ? 1 : 0;
  VORN_PARTICLE_ENTRY(archive.SerializeString("animationName", animationName, 1));
  ParticleRandomization& spread = randomization;
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("lifeTimeVar", spread.lifeTimeVar, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeVector3("positionVar", spread.positionVar, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeVector3("moveVelocityVar", spread.moveVelocityVar, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("rotationVelocityVar", spread.rotationVelocityVar, 1));
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "angleVar", spread.angleVar, 0.0f));
  // The archive name differs from the field here, and likewise for colorCoef below. The strings
  // are the archive format, so renaming them to match the fields would cut the link to data
  // already saved.
  VORN_PARTICLE_ENTRY(SerializeWithDefault(archive, "sizeCoef", spread.sizeVar, 0.0f));
  const Color noSpread{0.0f, 0.0f, 0.0f, 0.0f};
  // A spread of exactly zero in all four channels is left out when saving, so a first loading pass
  // must read a missing entry as zero. For example (0, 0, 0, 0) writes nothing, while (0.1, 0, 0,
  // 0) writes colorCoef.
  if (!archive.IsSaving() || !(spread.colorVar == noSpread)) {
    if (archive.IsLoading() && archive.GetPass() == 1 && !archive.Exists("colorCoef")) {
      spread.colorVar = noSpread;
    } else {
      VORN_PARTICLE_ENTRY(archive.SerializeColor("colorCoef", spread.colorVar, 1));
    }
  }
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("randomDirectionPeriodVar", spread.randomDirectionPeriodVar, 1));
  VORN_PARTICLE_ENTRY(archive.SerializeFloat("randomDirectionIntensityVar", spread.randomDirectionIntensityVar, 1));
  return LSOK;
}

#undef VORN_PARTICLE_ENTRY
