#pragma once
// What makes the projectile of an ammunition: the class its simulation
// kind flies as (shells, bullets, spread shots), with the Landscape's next
// object id; a missile flies at the target it is given, and the retired
// time bomb is made as a pipe bomb, with a line. A shooter with 256 live
// shots, or a World with 20,000, gets none, counted. Tests install a
// factory of their own.

#include <cstdint>

#include "core/ref_count.h"

class AmmoType;
class Entity;
class EntityAIFull;
class Object;
class WeaponModePtr;

class ShotFactory {
 public:
  virtual ~ShotFactory() = default;
  // The projectile, or null for a kind nothing makes.
  // `effective`: this copy deals the damage.
  virtual Ref<Entity> CreateShot(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                 Object* target, bool effective) = 0;
};

// The installed factory, or the projectile classes' own; never null.
ShotFactory& CurrentShotFactory();
// Installing null goes back to the projectile classes; the previous one
// is returned.
ShotFactory* InstallShotFactory(ShotFactory* factory);

Ref<Entity> CreateShotByAmmoSimulation(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode,
                                       Object* target, bool effective);

// The projectile classes' factory itself: the shooter may be none (a
// received creation naming no parent), and so may the mode.
Ref<Entity> MakeShotOfAmmo(EntityAIFull* shooter, const AmmoType& ammo, const WeaponModePtr* mode, Object* target,
                           bool effective);

// How many shots the caps refused since the start.
int64_t RefusedShotCount();
