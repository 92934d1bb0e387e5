/*
 * Decides whether two bodies may collide, going from cheap mask tests to a lookup of blocks. The
 * layer table is kept symmetric, and blocks are keyed by an address-ordered pair, so neither
 * answer depends on which body comes first. The map owns the blocks, live_ holds the same
 * addresses for checking handles, and the records count blocks per object; adding and removing
 * update all three together. Blocks of a single child do not stop a pair here and are asked about
 * separately.
 */
#include "src/physics/collision_filter.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <functional>
#include <vector>

#include "src/physics/collision_record.h"

namespace zrn {

// Each layer starts out interacting only with itself: masks 0x1 and 0x2 do not meet until
// SetLayerInteraction joins them.
CollisionFilter::CollisionFilter() {
  for (int i = 0; i < kLayerCount; ++i) table_[static_cast<size_t>(i)] = 1u << i;
}

bool CollisionFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  // Both directions must agree: each body's group has to be in the other's mask.
  if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
      (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
    return false;
  }
  const auto* const a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* const b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const CollisionRecord* const recordA = RecordOf(a);
  const CollisionRecord* const recordB = RecordOf(b);
  // Objects without a record have no layers or blocks, so Bullet's groups and masks alone decide.
  if (recordA == nullptr || recordB == nullptr) return true;
  if (!LayersInteract(recordA->layerMask, recordB->layerMask)) return false;
  // The counts spare most pairs the map lookup, since a block between two objects is counted on
  // both.
  if (recordA->blockCount > 0 && recordB->blockCount > 0 && Blocked(a, b)) return false;
  return true;
}

bool CollisionFilter::LayersInteract(uint32_t a, uint32_t b) const {
  for (int i = 0; i < kLayerCount; ++i) {
    if ((a & (1u << i)) != 0 && (b & table_[static_cast<size_t>(i)]) != 0) return true;
  }
  return false;
}

// Writes both directions, which keeps the table symmetric and lets LayersInteract test one side
// only. Enabling 0x1 with 0x6 adds 0x6 to entry 0 and 0x1 to entries 1 and 2.
void CollisionFilter::SetLayerInteraction(bool enable, uint32_t a, uint32_t b) {
  for (int i = 0; i < kLayerCount; ++i) {
    uint32_t& entry = table_[static_cast<size_t>(i)];
    uint32_t bits = 0;
    if ((a & (1u << i)) != 0) bits |= b;
    if ((b & (1u << i)) != 0) bits |= a;
    entry = enable ? (entry | bits) : (entry & ~bits);
  }
}

CollisionFilter::Pair CollisionFilter::Ordered(const btCollisionObject* a, const btCollisionObject* b) {
  // std::less gives a total order even for pointers to unrelated objects, which the plain operator
  // does not promise.
  return std::less<const btCollisionObject*>()(b, a) ? Pair{b, a} : Pair{a, b};
}

// The filter keeps ownership of the returned handle. Blocking the same pair twice makes two
// blocks, and each has to be removed.
PhysicsCollisionBlock* CollisionFilter::AddBlock(const btCollisionObject* a, int32_t child,
                                                 const btCollisionObject* b) {
  auto block = std::make_unique<PhysicsCollisionBlock>(a, child, b);
  PhysicsCollisionBlock* const made = block.get();
  blocks_.emplace(Ordered(a, b), std::move(block));
  live_.insert(made);
  if (CollisionRecord* const record = RecordOf(a)) ++record->blockCount;
  if (CollisionRecord* const record = RecordOf(b)) ++record->blockCount;
  return made;
}

bool CollisionFilter::IsLiveBlock(const PhysicsCollisionBlock* block) const {
  // Compares the address without reading through it, so a handle whose block is already gone may
  // be passed.
  return block != nullptr && live_.count(block) != 0;
}

void CollisionFilter::RemoveBlock(PhysicsCollisionBlock* block) {
  if (!IsLiveBlock(block)) return;
  const auto range = blocks_.equal_range(Ordered(block->first, block->second));
  for (auto at = range.first; at != range.second; ++at) {
    // Several blocks can share a pair, so the exact one is sought.
    if (at->second.get() != block) continue;
    // The counts are lowered first, because erasing the map entry destroys the block they are
    // reached through.
    if (CollisionRecord* const record = RecordOf(block->first)) --record->blockCount;
    if (CollisionRecord* const record = RecordOf(block->second)) --record->blockCount;
    live_.erase(block);
    blocks_.erase(at);
    return;
  }
}

void CollisionFilter::RemoveBlocksOf(const btCollisionObject* object) {
  // The object can be either half of a key, so the whole map is walked. Both objects of a matching
  // block must still exist, as their records are updated.
  for (auto at = blocks_.begin(); at != blocks_.end();) {
    PhysicsCollisionBlock* const block = at->second.get();
    if (block->first != object && block->second != object) {
      ++at;
      continue;
    }
    if (CollisionRecord* const record = RecordOf(block->first)) --record->blockCount;
    if (CollisionRecord* const record = RecordOf(block->second)) --record->blockCount;
    live_.erase(block);
    at = blocks_.erase(at);
  }
}

void CollisionFilter::MoveBlocks(const btCollisionObject* from, const btCollisionObject* to) {
  if (from == to) return;
  std::vector<std::unique_ptr<PhysicsCollisionBlock>> moved;
  for (auto at = blocks_.begin(); at != blocks_.end();) {
    PhysicsCollisionBlock& block = *at->second;
    if (block.first != from && block.second != from) {
      ++at;
      continue;
    }
    if (block.first == from) block.first = to;
    if (block.second == from) block.second = to;
    // The addresses are part of the key, so an entry has to be taken out and inserted again. The
    // block itself stays where it is in memory, and live_ needs no change.
    moved.push_back(std::move(at->second));
    at = blocks_.erase(at);
  }
  for (std::unique_ptr<PhysicsCollisionBlock>& block : moved) {
    const Pair key = Ordered(block->first, block->second);
    blocks_.emplace(key, std::move(block));
  }
}

bool CollisionFilter::Blocked(const btCollisionObject* a, const btCollisionObject* b) const {
  const auto range = blocks_.equal_range(Ordered(a, b));
  for (auto at = range.first; at != range.second; ++at) {
    if (at->second->firstChild < 0) return true;
  }
  return false;
}

bool CollisionFilter::HasChildBlocks(const btCollisionObject* a, const btCollisionObject* b) const {
  const auto range = blocks_.equal_range(Ordered(a, b));
  for (auto at = range.first; at != range.second; ++at) {
    if (at->second->firstChild >= 0) return true;
  }
  return false;
}

bool CollisionFilter::ChildBlocked(const btCollisionObject* object, int32_t child,
                                   const btCollisionObject* other) const {
  const auto range = blocks_.equal_range(Ordered(object, other));
  for (auto at = range.first; at != range.second; ++at) {
    const PhysicsCollisionBlock& block = *at->second;
    // The child index belongs to the block's first object, so order matters here. After
    // AddBlock(a, 2, b), asking for a, 2, b is true and for b, 2, a is false.
    if (block.first == object && block.firstChild == child) return true;
  }
  return false;
}

}  // namespace zrn
