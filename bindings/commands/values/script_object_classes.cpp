#include "bindings/commands/values/script_object_classes.h"

#include "app/app_links.h"
#include "bindings/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptObjectClasses>& ClassesSlot() {
  static SeamSlot<ScriptObjectClasses> slot;
  return slot;
}

}  // namespace

// One immutable brain serves all entities that don't override this; its Person() is null, meaning
// the asking entity.
const ScriptBrain* ScriptEntityAI::GetCommandingBrain() const {
  static const ScriptBrain standIn;
  return &standIn;
}

ScriptGameObject* ScriptObjectClasses::AsGameObject(ScriptObject&) {
  ReportMissingStep("Find the world object behind a script's object value");
  return nullptr;
}

ScriptObjectClasses& TheScriptObjectClasses() {
  return ClassesSlot().Get();
}

ScriptObjectClasses* InstallScriptObjectClasses(ScriptObjectClasses* classes) {
  return ClassesSlot().Install(classes);
}
