#pragma once
// The component through which an entity of the older world layer keeps its
// transform: each operation is given the entity it acts for, and the
// component itself holds no state (one instance serves every object).

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/zrn/base_item.h"
#include "src/base_world/bounds.h"

namespace zrn {

class Entity;

class TransformComponent : public EntityComponent {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || EntityComponent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "TransformComponent"; }

  virtual Matrix4 GetTransform(const Entity& entity) const = 0;
  virtual void SetTransform(Entity& entity, const Matrix4& transform) const = 0;
  virtual void SetOrientation(Entity& entity, const Matrix3& orientation) const = 0;
  virtual void SetPosition(Entity& entity, const Vector3& position) const = 0;
  virtual Matrix4 GetInvTransform(const Entity& entity) const = 0;
  virtual float GetScale(const Entity& entity) const = 0;
  virtual Bounds GetWorldBounds(const Entity& entity) const = 0;
};

}  // namespace zrn
