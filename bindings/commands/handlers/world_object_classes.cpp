/*
 * Keeps one process-wide pointer to the class tests and falls back to a built-in instance that
 * recognises no object, so callers need no null test.
 */
#include "bindings/commands/handlers/world_object_classes.h"

namespace world_object_classes {
namespace {
ScriptWorldObjectClasses* installed = nullptr;
}  // namespace
}  // namespace world_object_classes

ScriptWorldObjectClasses& TheScriptWorldObjectClasses() {
  static ScriptWorldObjectClasses none;
  return world_object_classes::installed != nullptr ? *world_object_classes::installed : none;
}

ScriptWorldObjectClasses* InstallScriptWorldObjectClasses(ScriptWorldObjectClasses* classes) {
  // Only the address is kept, so the object must outlive its installation.
  ScriptWorldObjectClasses* const previous = world_object_classes::installed;
  world_object_classes::installed = classes;
  return previous;
}
