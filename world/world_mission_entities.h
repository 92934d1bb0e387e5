#pragma once
// What the mission start asks of the script values and the entities above
// the World: an object as a script value (for `this` of an init statement
// and the arguments of mission events) and an entity's mission-start hook.
// The stand-in makes a nil value and runs no hook, and says so once.

#include "exprscript/game_value.h"

class Entity;
class Object;

class WorldMissionEntities {
 public:
  virtual ~WorldMissionEntities() = default;
  virtual GameValue ObjectValue(Object* object);
  // Run once on every entity the mission created, after the init
  // statements.
  virtual void OnMissionStart(Entity& entity);
};

// The installed one; never null.
WorldMissionEntities& TheWorldMissionEntities();
// Installs one (null: the stand-in again) and returns the previous.
WorldMissionEntities* InstallWorldMissionEntities(WorldMissionEntities* entities);
