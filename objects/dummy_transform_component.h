#pragma once
// The transform component every object of the older layer shares: it holds
// nothing and hands each request to the object's visual state.

#include "src/base_world/transform_component.h"

class DummyTransformComponent final : public zrn::TransformComponent {
 public:
  static const zrn::TypeInfo kTypeInfo;
  // The one instance, made at start-up and kept until exit.
  static const DummyTransformComponent& Instance();

  bool IsKindOf(const zrn::TypeInfo* type) const override {
    return type == &kTypeInfo || zrn::TransformComponent::IsKindOf(type);
  }
  const zrn::TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "DummyTransformComponent"; }

  // Each does nothing (or answers the identity) for an entity that is no object.
  Matrix4 GetTransform(const zrn::Entity& entity) const override;
  void SetTransform(zrn::Entity& entity, const Matrix4& transform) const override;
  // The orientation without a scale update; both mark the transform changed.
  void SetOrientation(zrn::Entity& entity, const Matrix3& orientation) const override;
  void SetPosition(zrn::Entity& entity, const Vector3& position) const override;
  Matrix4 GetInvTransform(const zrn::Entity& entity) const override;
  float GetScale(const zrn::Entity& entity) const override;
  zrn::Bounds GetWorldBounds(const zrn::Entity& entity) const override;
};
