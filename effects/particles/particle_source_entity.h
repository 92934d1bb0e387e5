#pragma once
// The entities that carry particle sources in the world: the older
// engine's source, whose record scripts fill, and the newer engine's,
// which shows a particle effect of its own.

#include <cstdint>

#include "effects/particles/particle_source_base.h"
#include "entities/entity.h"

class CParticleSource : public Entity, public CParticleSourceBase {
 public:
  CParticleSource(EntityType* type, const CreationRecord& record);
  // Emits only while the camera is near; never on the dedicated server.
  void Simulate(float deltaT, int32_t listIndex) override;
  // The entity's entries, then the record's.
  LSError Serialize(ParamArchive& archive) override;
};

class CParticleSourceZrn : public Entity {
 public:
  CParticleSourceZrn(EntityType* type, const CreationRecord& record);
  // What it shows is the engine entity's visual object (a particle effect
  // of the newer engine): the step brings the entity's transforms up to
  // date and runs the effect, and the entity goes once the effect reports
  // it has finished.
  void Simulate(float deltaT, int32_t listIndex) override;
};

// Registers "particlesource" and "particlesourceZrn" with the entity
// factory.
void RegisterParticleSourceEntities();
