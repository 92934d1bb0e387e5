#pragma once
// The World's character schedulers answered by the characters: light AI
// characters sleep and wake by their distance to the players, and human
// corpses are removed once old and alone.

#include "world/world_population.h"

class CharacterPopulation final : public WorldPopulation {
 public:
  Simulation Schedule(Entity& entity, const std::vector<Vector3>& points) override;
  std::optional<float> CorpseAge(Entity& entity) override;
};
