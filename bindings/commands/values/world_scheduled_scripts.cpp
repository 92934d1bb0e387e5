/*
 * Lets script values count, read and add the scheduled scripts of the current World, which is
 * looked up on each call and may be absent.
 */
#include "bindings/commands/values/world_scheduled_scripts.h"

#include "exprscript/script_scheduler.h"
#include "exprscript/script_vm.h"
#include "world/world.h"

int WorldScheduledScripts::Count() const {
  const World* const world = GetWorld();
  return world == nullptr ? 0 : world->Scripts().Count(ScriptScheduler::Kind::kScheduledScript);
}

// Without a World the count is 0, so the range check also guards the GetWorld() call after it.
ScriptVM* WorldScheduledScripts::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return GetWorld()->Scripts().At(index);
}

void WorldScheduledScripts::Add(ScriptVM* script) {
  // Holds a reference for the whole call, so the script stays alive while it is handed over.
  const Ref<ScriptVM> held(script);
  World* const world = GetWorld();
  if (world == nullptr) {
    ScheduledScriptList::Add(script);
    return;
  }
  world->AddScriptVM(held, false);
}

// The list is static, so the installed pointer stays valid after this returns.
ScheduledScriptList* InstallWorldScheduledScripts() {
  static WorldScheduledScripts list;
  return InstallScheduledScriptList(&list);
}
