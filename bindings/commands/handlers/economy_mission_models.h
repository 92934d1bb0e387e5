#pragma once
// The economy's view of a building's model: the memory level of the
// object's model from the shape bank (its vertex positions, named
// selections with their vertices and faces, and proxies with the selection
// of their face, model path and transform) and the object's transform, so
// that the loot places of the map's buildings are read out of their models.

#include "economy/loot_models.h"

class MissionEconomyModels final : public IEconomyModels {
 public:
  // No memory level without a model, or when the model has none or its
  // memory level's geometry cannot be read.
  LootObject Describe(const Entity& object) const override;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomyModels();
