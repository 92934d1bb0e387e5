#pragma once
// What a character's death, throws and placed explosives ask of the layers
// around it: the network manager's notice that a player's character died
// (by default told through the character's voice relay), the ragdoll the
// dead body falls with (by default the character's own), and the
// projectile an ammunition makes with its placing in the world (by default
// the projectile classes' own, added to the World and announced).

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"

class AmmoType;
class Entity;
class Man;

class ManWorldSteps {
 public:
  virtual ~ManWorldSteps() = default;
  // The player's character died; the position and speed it is told with.
  virtual void NotifyPlayerDied(int32_t player, const Vector3& position, const Vector3& speed);
  virtual void StartRagdoll(Man& man);
  // The projectile of the ammunition's simulation, not yet in the world;
  // null when none is made.
  virtual Ref<Entity> CreateShot(const AmmoType& ammo, Man& owner);
  // The projectile joins the world (its fast-moving entities when `fast`)
  // and is announced to the network.
  virtual void AddShotToWorld(Entity& shot, bool fast);
};

ManWorldSteps& CurrentManWorldSteps();
// Null goes back to doing nothing; the previous is returned.
ManWorldSteps* InstallManWorldSteps(ManWorldSteps* steps);
