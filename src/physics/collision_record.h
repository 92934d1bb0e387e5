#pragma once
// What the engine keeps beside each Bullet collision object, reached
// through the object's user pointer: its entity and controller, its
// interaction layers, the engine's own flags (kept out of Bullet's
// collision flags, whose high bits mean other things) and the velocities
// before the step.

#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

class btCollisionObject;

namespace zrn {

class Entity;
class BulletController;

struct CollisionRecord {
  static constexpr uint32_t kFixedContacts = 0x80;
  static constexpr uint32_t kNoWorldGravity = 0x100;
  static constexpr uint32_t kNoContactResponse = 0x200;
  static constexpr uint32_t kTrigger = 0x400;

  Entity* entity = nullptr;
  BulletController* controller = nullptr;
  uint32_t layerMask = 0xFFFFFFFFu;
  float scale = 1.0f;
  uint32_t engineFlags = 0;
  // Blocks this object belongs to; the block registry is asked only when
  // both objects of a pair have some.
  int32_t blockCount = 0;
  btVector3 linearVelocityBefore{0, 0, 0};
  btVector3 angularVelocityBefore{0, 0, 0};
  // Layer masks of compound children, by child index.
  std::vector<uint32_t> childLayerMasks;
  // The material slot of each child (the one shape's at 0), -1 for none.
  std::vector<int32_t> childMaterialSlots;
};

inline CollisionRecord* RecordOf(const btCollisionObject* object);

}  // namespace zrn

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace zrn {

inline CollisionRecord* RecordOf(const btCollisionObject* object) {
  return object != nullptr ? static_cast<CollisionRecord*>(object->getUserPointer()) : nullptr;
}

}  // namespace zrn
