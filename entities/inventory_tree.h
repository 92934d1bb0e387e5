#pragma once
// The walks of an entity's inventory tree: its attachments, the items of
// its main cargo and of each proxy cargo, each again the root of a tree.
// Every walk stops at the first call of the step that answers true and
// then answers true itself. A tree deeper than the hierarchy allows (a
// loop a faulty script made) is not followed further, with one report line
// per walk.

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

enum class Order { kPreOrder, kPostOrder, kBottomUp };

// Answers through `tooDeep` whether the walk gave up on a branch.
template <typename Step>
bool Walk(EntityAI& entity, Order order, Step& step, int32_t depth, bool& tooDeep) {
  if (depth > kMaxDepth) {
    tooDeep = true;
    return false;
  }
  const auto below = [&](EntityAI& child) { return Walk(child, order, step, depth + 1, tooDeep); };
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
bool WalkFrom(EntityAI& root, Order order, Step&& step) {
  bool tooDeep = false;
  const bool stopped = Walk(root, order, step, 0, tooDeep);
  if (tooDeep) ReportTooDeep(root);
  return stopped;
}

}  // namespace inventory_tree

// The entity first, then its attachments' trees, its main cargo's items'
// trees and its proxy cargos' items' trees.
template <typename Step>
bool VisitInventoryPreOrder(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kPreOrder, step);
}
// The attachments' trees, the entity, then the cargos' items' trees.
template <typename Step>
bool VisitInventoryPostOrder(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kPostOrder, step);
}
// Every child's tree before the entity itself.
template <typename Step>
bool VisitInventoryBottomUp(EntityAI& root, Step&& step) {
  return inventory_tree::WalkFrom(root, inventory_tree::Order::kBottomUp, step);
}
// The attachments, the main cargo's and the proxy cargos' items; no
// recursion, not the entity itself.
template <typename Step>
bool VisitDirectChildren(const EntityAI& entity, Step&& step) {
  return inventory_tree::AnyChild(entity, step);
}
