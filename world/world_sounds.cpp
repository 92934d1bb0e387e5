#include "world/world_sounds.h"

#include "world/missing_step.h"

namespace {

WorldSounds* installedSounds = nullptr;
MissingStepNotice worldSoundsNotice("Load the world's sounds");

}  // namespace

void WorldSounds::LoadWorldSounds(const ParamEntry*) { worldSoundsNotice.Report(); }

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
