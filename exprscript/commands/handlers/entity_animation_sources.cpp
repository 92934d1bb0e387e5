/*
 * Sets and reads animation phases by name on the entity itself, and finds a model animation's
 * index through the entity's type.
 */
#include "exprscript/commands/handlers/entity_animation_sources.h"

#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "modelanim/animation_holder.h"

void EntityAnimationSources::SetPhase(Entity& entity, const RString& name, float phase) {
  entity.SetAnimationSourcePhase(name.CStr(), phase);
}

float EntityAnimationSources::Phase(const Entity& entity, const RString& name) {
  return entity.GetAnimationSourcePhase(name.CStr());
}

// Gives the first match, ignoring case: with "door" and "Hatch", asking for "hatch" gives 1. An
// entity without a type, a type without a holder and an unknown name all give -1.
int32_t EntityAnimationSources::ModelAnimation(const Entity& entity, const RString& name) {
  const EntityType* const type = entity.GetEntityType();
  const AnimationHolder* const holder = type != nullptr ? type->ModelAnimationHolder() : nullptr;
  if (holder == nullptr) return -1;
  for (int32_t i = 0; i < holder->animations.Size(); ++i) {
    if (StrICmp(holder->animations[i].name.CStr(), name.CStr()) == 0) return i;
  }
  return -1;
}

void InstallEntityAnimationSources() {
  static EntityAnimationSources sources;
  InstallScriptAnimationSources(&sources);
}
