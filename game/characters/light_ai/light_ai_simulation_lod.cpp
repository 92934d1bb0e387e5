#include "game/characters/light_ai/light_ai_simulation_lod.h"

#include <cmath>

#include "core/profiler/profiler.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "game/characters/light_ai/light_ai.h"

LightAI* ScheduledLightAI(Entity& entity) {
  // The kind first: the pass also meets every sleeping item, and the
  // type's "Static" test walks its base classes by name.
  if (!entity.IsEntityAI()) return nullptr;
  LightAI* const character = CastToLightAICharacter(&entity);
  if (character == nullptr) return nullptr;
  const EntityAIType* const type = character->GetAIType();
  if (type != nullptr && type->IsStaticKind()) return nullptr;
  const ILightAIAgent* const agent = character->Agent();
  if (agent != nullptr && agent->LeavesCharacterAlone()) return nullptr;
  return character;
}

bool ApplySimulationLOD(LightAI& character, float distance2) {
  const bool awake = character.UpdateSimulationLOD(distance2);
  if (awake && character.IsAsleep()) character.WakeUp();
  if (!awake && !character.IsAsleep()) character.FallAsleep();
  return awake;
}

void LightAIPeriodTally::Count(const Entity& character) {
  // The periods are set from the band's own constants, but a float
  // stored and read back is compared with a little room.
  constexpr float kSame = 1e-4f;
  for (size_t band = 0; band < kLightAIStepBands; ++band) {
    const LightAIStepPeriods& periods = kLightAIStepBandPeriods[band];
    if (std::fabs(character.SimulationPrecision() - periods.simulation) < kSame &&
        std::fabs(character.SimulationPrecisionAI() - periods.ai) < kSame) {
      ++bands_[band];
      return;
    }
  }
  ++other_;
}

void LightAIPeriodTally::Report(Profiler& profiler) {
  for (size_t band = 0; band < kLightAIStepBands; ++band) {
    ProfilerCounter(profiler, kBandCounters[band], static_cast<float>(bands_[band]), "count", false);
  }
  ProfilerCounter(profiler, kOtherCounter, static_cast<float>(other_), "count", false);
  bands_.fill(0);
  other_ = 0;
}
