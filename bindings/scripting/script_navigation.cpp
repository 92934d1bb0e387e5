/*
 * Keeps one replaceable pointer to the navigation mesh and falls back to a do-nothing mesh while
 * that pointer is null.
 */
#include "bindings/scripting/script_navigation.h"

#include "world/missing_step.h"

namespace game {

namespace script_navigation {
ScriptNavigationMesh* installed = nullptr;
}  // namespace script_navigation

bool ScriptNavigationMesh::Present() {
  static MissingStepNotice notice(
      "Game script navigation mesh (none: regions and doors not updated)");
  notice.Report();
  return false;
}

ScriptNavigationMesh& TheScriptNavigationMesh() {
  static ScriptNavigationMesh none;
  return script_navigation::installed != nullptr ? *script_navigation::installed : none;
}

// The pointer is borrowed: the caller keeps the mesh alive until another call replaces it.
ScriptNavigationMesh* InstallScriptNavigationMesh(ScriptNavigationMesh* mesh) {
  ScriptNavigationMesh* const previous = script_navigation::installed;
  script_navigation::installed = mesh;
  return previous;
}

}  // namespace game
