/*
 * Holds the replaceable lookup from a script's object to its world object; the default reports a
 * missing step and finds none.
 */
#include "exprscript/commands/values/script_object_classes.h"

#include "app/app_links.h"

namespace {

ScriptObjectClasses* installedClasses = nullptr;

}  // namespace

// The base answer is one shared constant brain, so callers get a non-null pointer they must not
// delete.
const ScriptBrain* ScriptEntityAI::GetCommandingBrain() const {
  static const ScriptBrain standIn;
  return &standIn;
}

ScriptGameObject* ScriptObjectClasses::AsGameObject(ScriptObject&) {
  ReportMissingStep("Find the world object behind a script's object value");
  return nullptr;
}

ScriptObjectClasses& TheScriptObjectClasses() {
  static ScriptObjectClasses none;
  return installedClasses != nullptr ? *installedClasses : none;
}

ScriptObjectClasses* InstallScriptObjectClasses(ScriptObjectClasses* classes) {
  ScriptObjectClasses* const previous = installedClasses;
  installedClasses = classes;
  return previous;
}
