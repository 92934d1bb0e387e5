#pragma once
// Which pairs of bodies may touch: Bullet's groups and masks, the
// interaction layers and the collision blocks, tested together in one
// broadphase filter that ray and sweep queries read too.

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

class btCollisionObject;

namespace zrn {

class PhysicsCollisionBlock {
 public:
  PhysicsCollisionBlock(const btCollisionObject* first, int32_t firstChild, const btCollisionObject* second)
      : first(first), firstChild(firstChild), second(second) {}
  const btCollisionObject* first;
  // -1 for the whole body.
  int32_t firstChild;
  const btCollisionObject* second;
};

class CollisionFilter final : public btOverlapFilterCallback {
 public:
  static constexpr int kLayerCount = 32;

  CollisionFilter();

  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

  // Whether masks A and B interact: some layer i of A whose table entry
  // meets B.
  bool LayersInteract(uint32_t a, uint32_t b) const;
  void SetLayerInteraction(bool enable, uint32_t a, uint32_t b);
  // The layers layer i interacts with.
  uint32_t Interactions(int layer) const { return table_[static_cast<size_t>(layer)]; }

  PhysicsCollisionBlock* AddBlock(const btCollisionObject* a, int32_t child, const btCollisionObject* b);
  bool IsLiveBlock(const PhysicsCollisionBlock* block) const;
  void RemoveBlock(PhysicsCollisionBlock* block);
  // Every block naming the object.
  void RemoveBlocksOf(const btCollisionObject* object);
  // The blocks naming one object name the other instead (a body that
  // changes its Bullet object keeps its blocks); their handles stay live.
  void MoveBlocks(const btCollisionObject* from, const btCollisionObject* to);
  // Whether a whole-body block names the two objects.
  bool Blocked(const btCollisionObject* a, const btCollisionObject* b) const;
  // Whether a block of one child names the two objects, and whether one
  // names the object's child and the other object.
  bool HasChildBlocks(const btCollisionObject* a, const btCollisionObject* b) const;
  bool HasBlocks() const { return !blocks_.empty(); }
  bool ChildBlocked(const btCollisionObject* object, int32_t child, const btCollisionObject* other) const;

 private:
  using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
  static Pair Ordered(const btCollisionObject* a, const btCollisionObject* b);

  std::array<uint32_t, kLayerCount> table_{};
  std::multimap<Pair, std::unique_ptr<PhysicsCollisionBlock>> blocks_;
  std::set<const PhysicsCollisionBlock*> live_;
};

}  // namespace zrn
