#pragma once
// The sounds the World sets up for each landscape: the world's own sounds
// (its "Sounds" class, held by the landscape), the environment sound
// manager made from its "EnvSounds" class and the bullet sound manager.
// The stand-in makes managers that play nothing and no sound sources.

#include <memory>
#include <string>

#include "core/math/vector3.h"
#include "core/ref_count.h"

class Entity;
class Landscape;
class ParamEntry;

// The ambient sounds of the world's environment.
class EnvSoundManager {
 public:
  virtual ~EnvSoundManager() = default;
};

// The sounds of passing and hitting bullets.
class BulletSoundManager {
 public:
  virtual ~BulletSoundManager() = default;
};

class WorldSounds {
 public:
  virtual ~WorldSounds() = default;
  // The class (null: a world without one) becomes the world's sounds: the
  // landscape (null: none) makes a sound source of each of its entries.
  virtual void LoadWorldSounds(Landscape* landscape, const ParamEntry* sounds);
  // A dynamic sound source of the effect at the position (on the server
  // it plays nothing but is kept, saved and listed like any entity).
  virtual Ref<Entity> MakeSoundSource(const std::string& simulation, const Vector3& position);
  // A missing class makes an empty manager.
  virtual std::unique_ptr<EnvSoundManager> MakeEnvSoundManager(const ParamEntry* envSounds);
  virtual std::unique_ptr<BulletSoundManager> MakeBulletSoundManager();
};

WorldSounds& TheWorldSounds();
WorldSounds* InstallWorldSounds(WorldSounds* sounds);
