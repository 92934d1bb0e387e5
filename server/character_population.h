#pragma once
// The World's character schedulers answered by the characters: light AI
// characters sleep and wake by their distance to the players, and human
// corpses are removed once old and alone.

#include "game/characters/light_ai/light_ai_simulation_lod.h"
#include "world/world_population.h"

class CharacterPopulation final : public WorldPopulation {
 public:
  // Each scheduled character is counted at the periods it is left with.
  Simulation Schedule(Entity& entity, const std::vector<Vector3>& points) override;
  // The pass's characters by their periods.
  void ReportPass() override;
  std::optional<float> CorpseAge(Entity& entity) override;

 private:
  LightAIPeriodTally periods_;
};
