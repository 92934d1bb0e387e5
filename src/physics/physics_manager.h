#pragma once
// The physics manager: the one engine module through which the rest of the
// engine reaches the physics (worlds, collision shapes, materials). The base
// answers every physics operation neutrally; BulletManager implements them.

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/math/vector3.h"
#include "core/zrn/module.h"
#include "src/physics/physics_world.h"

class btCollisionShape;

namespace zrn {

class PhysicsMaterial;

// Bounds under the identity transform: minimum x, y, z then maximum x, y, z.
struct ShapeBounds {
  float values[6] = {};
};

class PhysicsManager : public Module {
 public:
  PhysicsManager();
  ~PhysicsManager() override;
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;

  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override;
  const char* GetClassName() const override { return "PhysicsManager"; }

  // Makes this manager the one GetPhysicsManager answers.
  virtual void RegisterGlobal();

  // The name is not used.
  virtual std::unique_ptr<PhysicsWorld> CreateWorld(std::string_view name) { return nullptr; }
  // Deletes a shape made by one of the shape constructors; any other shape,
  // null included, is ignored. A shape bodies still use goes when the last
  // of them lets it go.
  virtual void DestroyShape(btCollisionShape* shape) {}
  // Whether the shape came from a shape constructor and is not destroyed;
  // shape handles from scripts are checked before they are used.
  virtual bool IsLiveShape(const btCollisionShape* shape) const { return false; }
  // Draws the shape's debug shape placed by the transform when the type
  // mask holds its type's bit (1 hull, 2 box, 4 capsule and cylinder,
  // 8 sphere, 16 triangle mesh); nothing without a drawing layer.
  virtual void DrawShapeDebug(const btCollisionShape& shape, const Matrix4& transform, uint32_t mask) {}
  // The shape is going: what was kept for it goes too.
  virtual void ForgetShape(const btCollisionShape* shape) {}
  virtual btCollisionShape* CreateSphereShape(float radius) { return nullptr; }
  // Half extents are half the size.
  virtual btCollisionShape* CreateBoxShape(const Vector3& size) { return nullptr; }
  virtual btCollisionShape* CreatePlaneShape(const Vector3& normal, float constant) { return nullptr; }
  // The axis is the first non-zero extent component of z, x, y; null when
  // all three are zero.
  virtual btCollisionShape* CreateCapsuleShape(float radius, const Vector3& extent) { return nullptr; }
  virtual btCollisionShape* CreateCylinderShape(float radius, const Vector3& extent) { return nullptr; }
  virtual ShapeBounds GetShapeBounds(const btCollisionShape& shape) const { return {}; }

  // Each answers a material with one reference for the caller, or null.
  virtual PhysicsMaterial* GetDefaultMaterial() { return nullptr; }
  virtual PhysicsMaterial* FindMaterial(std::string_view name) { return nullptr; }
  virtual PhysicsMaterial* GetOrCreateMaterial(std::string_view name) { return nullptr; }

  virtual bool LoadMaterials(const char* fileName) { return false; }
  // The ragdoll definitions; the file name is not read, as they are
  // compiled in. False when a definition could not be read whole.
  virtual bool LoadRagdolls(const char* fileName) { return false; }
};

// The process's manager, or null.
PhysicsManager* GetPhysicsManager();

}  // namespace zrn
