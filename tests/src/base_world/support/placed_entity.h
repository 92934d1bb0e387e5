#pragma once
// An entity that keeps its world transform, as the world objects deriving
// from the engine entity do, and counts how often it was moved; and the
// installation that makes script entity classes build it.

#include <new>

#include "src/base_world/entity.h"
#include "src/script/classes/managed_classes.h"

namespace zrn::test {

class PlacedEntity : public Entity {
 public:
  Matrix4 GetTransform() const override { return world_; }
  void SetWorldTransform(const Matrix4& world) override {
    world_ = world;
    ++moves;
  }
  void SetWorldOrigin(const Vector3& origin) override {
    world_.position = origin;
    ++moves;
  }
  Bounds GetWorldBounds() const override { return hasBounds ? bounds : Entity::GetWorldBounds(); }

  // The deleted mark alone, as a world that has not yet flushed the entity
  // leaves it.
  void MarkDeleted() { OverwriteFlags(Flags() | EntityFlags::kDeleted); }
  void ForceFlags(uint32_t flags) { OverwriteFlags(flags); }

  int moves = 0;
  bool hasBounds = false;
  Bounds bounds;

 private:
  Matrix4 world_ = kIdentityMatrix4;
};

inline Instance* ConstructPlacedEntity(void* memory) {
  return new (memory) PlacedEntity();
}

inline const EntityConstruction kPlacedEntityConstruction{
    static_cast<uint32_t>(sizeof(PlacedEntity)), &ConstructPlacedEntity};

// Script entity classes declared from now on build placed entities.
inline void InstallPlacedEntities() {
  InstallEntityConstruction(&kPlacedEntityConstruction);
}

inline PlacedEntity& Placed(Instance& instance) {
  return static_cast<PlacedEntity&>(*AsEntity(&instance));
}

}  // namespace zrn::test
