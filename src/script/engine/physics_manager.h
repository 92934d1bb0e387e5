#pragma once
// The process's physics manager as the script natives see it: collision
// shapes and physics materials. The physics layer implements and installs
// it; until then GetPhysicsManager answers null.

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

// A collision shape; scripts hold it as an opaque handle.
class PhysicsGeometry;

// A named physics material, reference counted by its holders.
class PhysicsMaterial {
 public:
  virtual const char* Name() const = 0;
  virtual void Release() = 0;

 protected:
  virtual ~PhysicsMaterial() = default;
};

class PhysicsManager {
 public:
  virtual ~PhysicsManager() = default;

  // A box of those full edge lengths.
  virtual PhysicsGeometry* CreateBoxGeometry(const Vector3& size) = 0;
  virtual PhysicsGeometry* CreateSphereGeometry(float radius) = 0;
  // The manager picks the capsule's axis from the extent.
  virtual PhysicsGeometry* CreateCapsuleGeometry(float radius, const Vector3& extent) = 0;
  virtual void DestroyGeometry(PhysicsGeometry* geometry) = 0;
  // Whether the geometry was made here and is not destroyed yet; a handle
  // from a script is checked before it is used.
  virtual bool IsLiveGeometry(const PhysicsGeometry* geometry) const = 0;

  // The material of that name with a reference for the caller, or null.
  virtual PhysicsMaterial* FindMaterial(const char* name) = 0;
  // The default material with a reference for the caller.
  virtual PhysicsMaterial* GetDefaultMaterial() = 0;
};

// The installed manager, or null; the installer keeps it alive while it is
// installed.
PhysicsManager* GetPhysicsManager();
void SetPhysicsManager(PhysicsManager* manager);

}  // namespace zrn
