#pragma once
// What makes the projectile an ammunition's simulation kind flies as. The
// projectile classes come later: until a factory is installed nothing is
// made, and the first launch that asks says so in the report log.

#include "core/ref_count.h"

class AmmoType;
class Entity;
class EntityAIFull;
class Object;
class WeaponModePtr;

class ShotFactory {
 public:
  virtual ~ShotFactory() = default;
  // The projectile with its seed, or null for a kind nothing makes.
  // `effective`: this copy deals the damage.
  virtual Ref<Entity> CreateShot(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                 Object* target, bool effective) = 0;
};

// The installed factory, or the stand-in; never null.
ShotFactory& CurrentShotFactory();
// Installing null goes back to the stand-in; the previous one is returned.
ShotFactory* InstallShotFactory(ShotFactory* factory);

Ref<Entity> CreateShotByAmmoSimulation(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                       Object* target, bool effective);
