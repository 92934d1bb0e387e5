#pragma once
// The World's questions about brains answered by the AI units: a person's
// own unit, a crewed vehicle's commander's, the person a unit commands and
// the side of an entity's unit.

#include "world/world_brains.h"

class UnitWorldBrains final : public WorldBrains {
 public:
  AIBrain* OwnBrain(const Entity& entity) override;
  Entity* BrainPerson(const AIBrain& brain) override;
  int32_t UnitSide(const Entity& entity) override;
};
