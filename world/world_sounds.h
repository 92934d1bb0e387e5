#pragma once
// The sounds the World sets up for each landscape: the world's own sounds
// (its "Sounds" class, held by the landscape), the environment sound
// manager made from its "EnvSounds" class and the bullet sound manager;
// and the frame's sound pass where the process simulates sound. The
// stand-in makes managers that play nothing, and simulates no sound.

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
  // Once a frame in the sound pass, at the listener.
  virtual void Simulate(float deltaT, const Vector3& listener) {}
  // A shot fired at the position (a new fast entity) hushes the shooting.
  virtual void NotifyShot(const Vector3& position) {}
  // Lets go of every sound it plays; the next step starts them anew.
  virtual void Reset() {}
};

// The sounds of passing and hitting bullets.
class BulletSoundManager {
 public:
  virtual ~BulletSoundManager() = default;
  // A new fast entity (a projectile) the listener may hear pass.
  virtual void Add(Entity& projectile) {}
  // Once a frame in the sound pass.
  virtual void Simulate() {}
  // Forgets every projectile tracked.
  virtual void Clear() {}
};

class World;

class WorldSounds {
 public:
  virtual ~WorldSounds() = default;
  // Whether the frame runs its sound pass at all (the engine's answer).
  virtual bool IsSoundSimulated() const { return false; }
  // After the entities' own sound steps: the listener from the camera, the
  // environment and bullet sounds, the scene's frame step and the sound
  // system's commit.
  virtual void PerformSoundPass(World& world, float deltaT) {}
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
