#pragma once
// The scripts' animation sources over the entities themselves: the phases
// of the type's sources of a name, and the index of a model animation.

#include <cstdint>

#include "core/strings/rstring.h"
#include "bindings/commands/handlers/object_command_seams.h"

class Entity;

class EntityAnimationSources final : public ScriptAnimationSources {
 public:
  void SetPhase(Entity& entity, const RString& name, float phase) override;
  float Phase(const Entity& entity, const RString& name) override;
  // Case ignored; -1 when the type's model has no animation of the name.
  int32_t ModelAnimation(const Entity& entity, const RString& name) override;
};

// Installs the entity sources for the process's scripts.
void InstallEntityAnimationSources();
