#pragma once
// The walks of an entity's inventory tree: its attachments, the items of
// its main cargo and of each proxy cargo, each again the root of a tree;
// then the trees of the persons it carries (a vehicle's crew), seat by
// seat, who carry inventories of their own. Every walk stops at the first
// call of the step that answers true and then answers true itself. A tree
// deeper than the hierarchy allows (a loop a faulty script made) is not
// followed further, with one report line per walk.

#include <cstdint>

#include "entities/cargo.h"
#include "entities/entity_ai.h"

namespace inventory_tree {

// The deepest tree a walk follows.
inline constexpr int32_t kMaxDepth = Entity::kMaxHierarchyDepth;

void ReportTooDeep(const EntityAI& root);

template <typename Each>
bool AnyChild(const EntityAI& entity, Each&& each) {
  for (const EntityAttachment& attachment : entity.Attachments()) {
    if (attachment.item && each(*attachment.item)) return true;
  }
  if (const Cargo* const cargo = entity.GetCargo()) {
    if (cargo->AnyItem(each)) return true;
  }
  for (int32_t proxy = 0; proxy < entity.ProxyCargoCount(); ++proxy) {
    if (entity.GetProxyCargo(proxy)->AnyItem(each)) return true;
  }
  return false;
}

// The persons the entity carries, in seat order, empty seats skipped.
template <typename Each>
bool AnyOccupant(const EntityAI& entity, Each&& each) {
  const int32_t seats = entity.InventoryOccupantSeats();
  for (int32_t seat = 0; seat < seats; ++seat) {
    EntityAI* const person = entity.InventoryOccupant(seat);
    if (person != nullptr && each(*person)) return true;
  }
  return false;
}

enum class Order { kPreOrder, kPostOrder, kBottomUp };
// Whether a walk goes on into the trees of the persons an entity carries.
enum class Reach { kWithOccupants, kOwnTree };

// The entity's own tree in the given order. Answers through `tooDeep`
// whether the walk gave up on a branch.
template <typename Step>
bool WalkOwn(EntityAI& entity, Order order, Reach reach, Step& step, int32_t depth, bool& tooDeep);

template <typename Step>
bool Walk(EntityAI& entity, Order order, Reach reach, Step& step, int32_t depth, bool& tooDeep) {
  if (depth > kMaxDepth) {
    tooDeep = true;
    return false;
  }
  if (WalkOwn(entity, order, reach, step, depth, tooDeep)) return true;
  if (reach == Reach::kOwnTree) return false;
  return AnyOccupant(entity, [&](EntityAI& person) { return Walk(person, order, reach, step, depth + 1, tooDeep); });
}

template <typename Step>
bool WalkOwn(EntityAI& entity, Order order, Reach reach, Step& step, int32_t depth, bool& tooDeep) {
  const auto below = [&](EntityAI& child) { return Walk(child, order, reach, step, depth + 1, tooDeep); };
  switch (order) {
    case Order::kPreOrder:
      return step(entity) || AnyChild(entity, below);
    case Order::kBottomUp:
      return AnyChild(entity, below) || step(entity);
    case Order::kPostOrder: {
      for (const EntityAttachment& attachment : entity.Attachments()) {
        if (attachment.item && below(*attachment.item)) return true;
      }
      if (step(entity)) return true;
      if (const Cargo* const cargo = entity.GetCargo()) {
        if (cargo->AnyItem(below)) return true;
      }
      for (int32_t proxy = 0; proxy < entity.ProxyCargoCount(); ++proxy) {
        if (entity.GetProxyCargo(proxy)->AnyItem(below)) return true;
      }
      return false;
    }
  }
  return false;
}

template <typename Step>
bool WalkFrom(EntityAI& root, Order order, Reach reach, Step&& step) {
  bool tooDeep = false;
  const bool stopped = Walk(root, order, reach, step, 0, tooDeep);
  if (tooDeep) ReportTooDeep(root);
  return stopped;
}

}  // namespace inventory_tree

// The entity first, then its attachments' trees, its main cargo's items'
// trees and its proxy cargos' items' trees.
template <typename Step>
bool VisitInventoryPreOrder(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kPreOrder, inventory_tree::Reach::kWithOccupants, step);
}
// The attachments' trees, the entity, then the cargos' items' trees.
template <typename Step>
bool VisitInventoryPostOrder(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kPostOrder, inventory_tree::Reach::kWithOccupants, step);
}
// Every child's tree before the entity itself.
template <typename Step>
bool VisitInventoryBottomUp(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kBottomUp, inventory_tree::Reach::kWithOccupants, step);
}
// The same without the trees of the persons the entity carries: what is
// the entity's own and goes where it goes.
template <typename Step>
bool VisitOwnInventoryBottomUp(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kBottomUp, inventory_tree::Reach::kOwnTree, step);
}
// The attachments, the main cargo's and the proxy cargos' items, then the
// persons the entity carries; no recursion, not the entity itself.
template <typename Step>
bool VisitDirectChildren(const EntityAI& entity, Step&& step) {
  return inventory_tree::AnyChild(entity, step) || inventory_tree::AnyOccupant(entity, step);
}
