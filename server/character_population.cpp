/*
 * Turns the nearest player distance into a sleep or wake answer for a light AI character, and
 * tallies the periods that ReportPass hands to the profiler.
 */
#include "server/character_population.h"

#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_simulation_lod.h"
#include "game/characters/man/man_corpse.h"
#include "world/player_proximity.h"

WorldPopulation::Simulation CharacterPopulation::Schedule(Entity& entity, const std::vector<Vector3>& points) {
  LightAI* const character = ScheduledLightAI(entity);
  // Other entities leave before the tally.
  if (character == nullptr) return Simulation::kNotScheduled;
  const float distance2 = NearestSquaredDistance(character->GetVisualState().Position(), points);
  const bool awake = ApplySimulationLOD(*character, distance2);
  // Counted after ApplySimulationLOD, so the tally sees the periods it has just set.
  periods_.Count(*character);
  return awake ? Simulation::kAwake : Simulation::kAsleep;
}

void CharacterPopulation::ReportPass() { periods_.Report(TheProfiler()); }

std::optional<float> CharacterPopulation::CorpseAge(Entity& entity) { return RemovableCorpseAge(entity); }
