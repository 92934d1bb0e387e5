#pragma once
// The AI brains behind the entities, which the units' AI layer brings: the
// brain an entity answers as its own (a person's, a crewed vehicle's
// commander) and the person a brain commands. Until that layer installs its
// answers no entity has a brain.

#include <cstdint>

class AIBrain;
class Entity;

class WorldBrains {
 public:
  virtual ~WorldBrains() = default;
  // The entity's own brain, or null.
  virtual AIBrain* OwnBrain(const Entity& entity) { return nullptr; }
  // The person the brain commands; null when it has none alive.
  virtual Entity* BrainPerson(const AIBrain& brain) { return nullptr; }
  // The side of the entity's AI unit; 4 (none) when it has no unit.
  virtual int32_t UnitSide(const Entity& entity) { return 4; }
};

// The installed brains; never null.
WorldBrains& TheWorldBrains();
// Installs one (null: the stand-in again) and returns the previous.
WorldBrains* InstallWorldBrains(WorldBrains* brains);
