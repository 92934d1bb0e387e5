/*
 * Keeps one pointer to the hooks in use, which starts at a default object and falls back to it on
 * null, so TheScriptWorldHooks can dereference it unchecked.
 */
#include "exprscript/script_world_hooks.h"

#include "core/diagnostics.h"

namespace {

ScriptWorldHooks gDefaultHooks;
ScriptWorldHooks* gHooks = &gDefaultHooks;
bool gReportedMissingWorld = false;

}  // namespace

bool ScriptWorldHooks::NativeFlag(int condition) {
  // One flag serves all conditions, so only the very first question is logged.
  if (!gReportedMissingWorld) {
    gReportedMissingWorld = true;
    LstF("No world answers native wait flag %d: treated as unset", condition);
  }
  return false;
}

ScriptWorldHooks& TheScriptWorldHooks() {
  return *gHooks;
}

void SetScriptWorldHooks(ScriptWorldHooks* hooks) {
  gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
