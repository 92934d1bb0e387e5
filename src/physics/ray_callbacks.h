#pragma once
// Result callbacks for the character controllers' rays and sweeps: the
// closest hit that is not the character's own collision object. Each is a
// stack object made for one query. They start with group 1, mask -1 and
// every layer; the world's interaction-layer test applies when a query
// carries the world's filter and a narrower layer mask. The hit position
// is taken from the fraction and the query's own ends, never from the
// callback's stored ends, which stay zero.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstdint>

namespace zrn {

class CollisionFilter;

// The layer part of a query's filter: the query's layers against each
// object's, through the world's interaction table.
struct QueryLayers {
  const CollisionFilter* filter = nullptr;
  uint32_t layerMask = 0xFFFFFFFFu;

  bool Admits(const btBroadphaseProxy* proxy) const;
};

// A ray that passes through the controller's own object.
class ClosestFromMeRay final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  explicit ClosestFromMeRay(const btCollisionObject* me);

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  QueryLayers layers;

 private:
  const btCollisionObject* me_;
};

// A ray that ignores one object and keeps the nearest of the others, in
// whatever order they are reported.
class RayExceptOne final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  explicit RayExceptOne(const btCollisionObject* ignored);

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

  QueryLayers layers;

 private:
  const btCollisionObject* ignored_;
};

// A convex sweep that ignores one object and keeps the nearest of the
// others.
class ClosestExceptOne final : public btCollisionWorld::ClosestConvexResultCallback {
 public:
  explicit ClosestExceptOne(const btCollisionObject* ignored);

  bool needsCollision(btBroadphaseProxy* proxy) const override;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

  QueryLayers layers;

 private:
  const btCollisionObject* ignored_;
};

}  // namespace zrn
