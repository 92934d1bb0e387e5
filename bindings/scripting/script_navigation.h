#pragma once
// What the game object's natives ask of the World's navigation mesh: its
// presence, a region to update, and doors whose animation changed. Until
// the mesh is built the stand-in has none (said once in the report log).

#include <cstdint>

#include "core/math/vector3.h"

class Object;

namespace game {

class ScriptNavigationMesh {
 public:
  virtual ~ScriptNavigationMesh() = default;
  virtual bool Present();
  // The mesh's answer for the box between the two points.
  virtual bool UpdateRegion(const Vector3& regionMin, const Vector3& regionMax) { return false; }
  // The object's model animation of that name, at the position, moved.
  virtual void AnimationChanged(const Object& object, const char* animation, const Vector3& position) {}
};

// The installed mesh (never null); null installs the stand-in again.
// Returns the previous.
ScriptNavigationMesh& TheScriptNavigationMesh();
ScriptNavigationMesh* InstallScriptNavigationMesh(ScriptNavigationMesh* mesh);

}  // namespace game
