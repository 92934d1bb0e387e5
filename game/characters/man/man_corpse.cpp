/*
 * Decides which entities count as removable human corpses and measures in game seconds how long
 * one has lain, with a clock that starts on first use.
 */
#include "game/characters/man/man_corpse.h"

#include "entities/entity_ai_type.h"
#include "core/time.h"
#include "game/characters/man/man.h"

float CorpseAge(Man& man) {
  if (!man.DeadFlag()) return 0.0f;
  const Time now = GlobalGameTime;
  if (man.deathTime == Time()) {
    man.deathTime = now;
    return 0.0f;
  }
  return now.DiffSeconds(man.deathTime);
}

std::optional<float> RemovableCorpseAge(Entity& entity) {
  if (!entity.IsEntityAI() || !entity.IsKindOf(NetworkObjectKind::Man)) return std::nullopt;
  // Infected and animals are the economy's to remove.
  if (entity.IsKindOf(NetworkObjectKind::LightAI)) return std::nullopt;
  Man& man = static_cast<Man&>(entity);
  const EntityAIType* const type = man.GetAIType();
  if (type != nullptr && type->IsStaticKind()) return std::nullopt;
  // A body destroyed at damage 1.0 but without the dead flag passes here; CorpseAge then answers 0
  // and starts no clock.
  if (!man.DeadFlag() && !(man.GetDamage() >= 1.0f)) return std::nullopt;
  return CorpseAge(man);
}
