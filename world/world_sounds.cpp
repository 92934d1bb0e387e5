/*
 * Supplies the default world sounds and the pointer that lets another WorldSounds replace them.
 * The managers made here are the base classes with their empty methods, whereas sound sources are
 * real entities.
 */
#include "world/world_sounds.h"

#include "entities/dyn_sound_source.h"
#include "entities/entity.h"
#include "landscape/landscape.h"

namespace {

WorldSounds* installedSounds = nullptr;

}  // namespace

void WorldSounds::LoadWorldSounds(Landscape* landscape, const ParamEntry* sounds) {
  if (landscape != nullptr) landscape->CreateWorldSoundSources(sounds);
}

Ref<Entity> WorldSounds::MakeSoundSource(const std::string& simulation, const Vector3& position) {
  Ref<Entity> source(new DynSoundSource(simulation.c_str()));
  Matrix4 placed = kIdentityMatrix4;
  // Only the translation is replaced, so the source keeps the identity orientation.
  placed.position = position;
  source->SetTransform(placed);
  return source;
}

std::unique_ptr<EnvSoundManager> WorldSounds::MakeEnvSoundManager(const ParamEntry*) {
  return std::make_unique<EnvSoundManager>();
}

std::unique_ptr<BulletSoundManager> WorldSounds::MakeBulletSoundManager() {
  return std::make_unique<BulletSoundManager>();
}

WorldSounds& TheWorldSounds() {
  static WorldSounds none;
  return installedSounds != nullptr ? *installedSounds : none;
}

// Ownership stays with the caller, and null brings back the static default.
WorldSounds* InstallWorldSounds(WorldSounds* sounds) {
  WorldSounds* const previous = installedSounds;
  installedSounds = sounds;
  return previous;
}
