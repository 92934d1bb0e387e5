#pragma once
// The hierarchy record of an entity that has a parent or children: the
// parent, the parent's pivot the entity hangs from, the next child of the
// same parent, the first own child and the transform relative to the
// parent's pivot. Children form a singly linked list, new ones at its end.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/zrn/base_item.h"

namespace zrn {

class Entity;

class EntityHierarchy : public EntityComponent {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || EntityComponent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "EntityHierarchy"; }

  Entity* parent = nullptr;
  uint32_t pivot = 0;
  Entity* nextSibling = nullptr;
  Entity* firstChild = nullptr;
  Matrix4 local = kIdentityMatrix4;
  // A loaded record carries the world transform only: the next update
  // derives the local transform from it and the parent's pivot.
  bool localFromWorld = false;
};

}  // namespace zrn
