#include "world/world_sounds.h"

#include "entities/entity.h"
#include "landscape/landscape.h"

namespace {

WorldSounds* installedSounds = nullptr;

}  // namespace

void WorldSounds::LoadWorldSounds(Landscape* landscape, const ParamEntry* sounds) {
  if (landscape != nullptr) landscape->CreateWorldSoundSources(sounds);
}

Ref<Entity> WorldSounds::MakeSoundSource(const std::string&, const Vector3&) { return nullptr; }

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

WorldSounds* InstallWorldSounds(WorldSounds* sounds) {
  WorldSounds* const previous = installedSounds;
  installedSounds = sounds;
  return previous;
}
