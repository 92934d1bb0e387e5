/*
 * Forwards script requests about a named animation to the entity: phases go to the entity's own
 * sources, model animation indices come from its type's holder.
 */
#include "bindings/commands/handlers/entity_animation_sources.h"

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

int32_t EntityAnimationSources::ModelAnimation(const Entity& entity, const RString& name) {
  const EntityType* const type = entity.GetEntityType();
  // An entity without a type, or a type without a holder, ends in -1 just as an unknown name does.
  const AnimationHolder* const holder = type != nullptr ? type->ModelAnimationHolder() : nullptr;
  return holder != nullptr ? holder->FindAnimation(name.CStr()) : -1;
}

void InstallEntityAnimationSources() {
  // Static because only its address is handed over.
  static EntityAnimationSources sources;
  InstallScriptAnimationSources(&sources);
}
