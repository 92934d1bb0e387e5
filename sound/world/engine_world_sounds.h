#pragma once
// The World's sounds as the sound engine makes them: the frame's sound
// pass runs only where the engine simulates sound (never on the dedicated
// server), the bullet sounds hear from the sound system's listener and
// track nothing where sound is not simulated, the sound sources play
// their effects, the sounds on objects play with their titles, and what
// lies between a sound's source and the listener is the World's answer.

#include "world/world_sounds.h"

class EngineWorldSounds final : public WorldSounds {
 public:
  bool IsSoundSimulated() const override;
  void PerformSoundPass(World& world, float deltaT) override;
  std::unique_ptr<EnvSoundManager> MakeEnvSoundManager(const ParamEntry* envSounds) override;
  std::unique_ptr<BulletSoundManager> MakeBulletSoundManager() override;
};

// Installs the World's sounds, the sources' effects, the sounds on objects
// and the scene's obstructions for the process's life.
void InstallEngineWorldSounds();
