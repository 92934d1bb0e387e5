#include "game/characters/light_ai/light_ai_simulation_lod.h"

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
