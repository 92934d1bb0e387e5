/*
 * Defines two entities that show particles and registers their makers with the creation tables.
 * The first is both an entity and a particle-source record: its step advances the entity, then
 * hands itself to the record's emission step as the carrier. The second holds no record; it runs
 * its visual object and deletes itself when that reports its end.
 */
#include "effects/particles/particle_source_entity.h"

#include "config/param_archive.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/visual_object.h"

CParticleSource::CParticleSource(EntityType* type, const CreationRecord& record) : Entity(nullptr, type, record) {}

void CParticleSource::Simulate(float deltaT, int32_t listIndex) {
  Entity::Simulate(deltaT, listIndex);
  // The test comes after the entity's own step, so the entity keeps advancing far from the camera
  // while the record's emission step is skipped entirely.
  if (!TheParticleEmissionScene().IsCameraNear(GetTransform().position)) return;
  CParticleSourceBase::Simulate(this, deltaT);
}

LSError CParticleSource::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  return CParticleSourceBase::Serialize(archive);
}

CParticleSourceZrn::CParticleSourceZrn(EntityType* type, const CreationRecord& record)
    : Entity(nullptr, type, record) {}

void CParticleSourceZrn::Simulate(float deltaT, int32_t) {
  // Only this entity is marked: its children keep their own state.
  SetFlags(zrn::EntityFlags::kDirty, false);
  zrn::Entity::Update();
  zrn::VisualObject* const visual = GetVisualObject();
  // Without a visual object nothing is run and the entity stays. Animate comes before the deletion
  // test, so the effect still steps on an entity already marked, but SetDelete is not called for
  // it again.
  if (visual != nullptr && visual->Animate(deltaT, 0, nullptr) != 0 && !IsMarkedDeleted()) SetDelete();
}

namespace {

Object* MakeParticleSourceEntity(EntityType& type, bool, const CreationRecord& record) {
  return new CParticleSource(&type, record);
}

Object* MakeParticleSourceZrnEntity(EntityType& type, bool, const CreationRecord& record) {
  return new CParticleSourceZrn(&type, record);
}

}  // namespace

void RegisterParticleSourceEntities() {
  // Both names go into both tables, so a lookup in either one finds the same maker.
  for (EntityCreationTable* table : {&ObjectCreationRows(), &InternalCreationRows()}) {
    table->Register("particlesource", MakeParticleSourceEntity);
    table->Register("particlesourceZrn", MakeParticleSourceZrnEntity);
  }
}
