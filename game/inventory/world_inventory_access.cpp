/*
 * Answers inventory questions about ids by resolving them to live objects and reading their state.
 * Each query goes through Find, directly or by way of FindEntityAI, except DrivenVehicle, which
 * asks its own finder. An object's kind is tested before it is cast, and a failed step ends in
 * false, null or an empty optional. Nothing is cached, so an answer describes the world at the
 * moment of the call.
 */
#include "game/inventory/world_inventory_access.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "network/messages/network_object.h"
#include "objects/object_world_box.h"

namespace world_inventory_access {
namespace {

// An item without a parent has nobody to object, so a null parent accepts; otherwise the parent
// judges the present item against the incoming one.
bool Accepts(EntityAI* parent, EntityAI& present, EntityAI& incoming) {
  return parent == nullptr || parent->CanSwapItem(present, incoming);
}

}  // namespace
}  // namespace world_inventory_access

NetworkObject* WorldInventoryAccess::Find(const NetworkId& id) const {
  // The finder may be empty, and calling an empty std::function throws, so it is tested before the
  // call. A null id never reaches it.
  return id.IsNull() || !find_ ? nullptr : find_(id);
}

EntityAI* WorldInventoryAccess::FindEntityAI(const NetworkId& id) const {
  NetworkObject* const object = Find(id);
  // The kind test must come before the static_cast, which checks nothing at run time.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(object)
                                                                             : nullptr;
}

std::optional<NetworkId> WorldInventoryAccess::HierarchyRoot(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Entity)) return std::nullopt;
  // An entity without a parent is its own root, so the loop may end without a step and return the
  // id of the entity asked about.
  const Entity* at = static_cast<const Entity*>(object);
  for (int32_t depth = 0; at->HierParent() != nullptr; ++depth) {
    // A chain longer than any hierarchy may be is no answer to trust.
    if (depth > Entity::kMaxHierarchyDepth) return std::nullopt;
    at = at->HierParent();
  }
  return at->GetNetworkId();
}

bool WorldInventoryAccess::IsInventoryItem(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  return object != nullptr && object->IsKindOf(NetworkObjectKind::InventoryItem);
}

bool WorldInventoryAccess::IsEntity(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Entity);
}

bool WorldInventoryAccess::IsInventoryEntity(const NetworkId& id) { return FindEntityAI(id) != nullptr; }

bool WorldInventoryAccess::IsPerson(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Person);
}

bool WorldInventoryAccess::IsInReach(const NetworkId& a, const NetworkId& b, float margin) {
  NetworkObject* const first = Find(a);
  NetworkObject* const second = Find(b);
  if (first == nullptr || second == nullptr || !first->IsKindOf(NetworkObjectKind::Object) ||
      !second->IsKindOf(NetworkObjectKind::Object) || !std::isfinite(margin)) {
    // A NaN or infinite margin is refused before it can spoil the box arithmetic.
    return false;
  }
  const ObjectBox boxA = ObjectReachBox(static_cast<const Object&>(*first), margin);
  const ObjectBox boxB = ObjectReachBox(static_cast<const Object&>(*second), margin);
  // Comparisons with NaN are false, so a broken box could slip through an overlap test; it counts
  // as out of reach instead.
  if (!boxA[0].IsFinite() || !boxA[1].IsFinite() || !boxB[0].IsFinite() || !boxB[1].IsFinite()) return false;
  return ObjectBoxesMeet(boxA, boxB);
}

std::optional<IInventoryAccess::BrainFlags> WorldInventoryAccess::Brain(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return std::nullopt;
  const PersonBrain* const brain = static_cast<const Person*>(object)->Brain();
  if (brain == nullptr) return std::nullopt;
  // An empty result means there is no person or no brain, which differs from two false flags.
  // Every life state other than Alive sets the first flag.
  return BrainFlags{brain->lifeState != static_cast<int32_t>(LifeState::Alive), brain->captive != 0};
}

std::optional<Vector3> WorldInventoryAccess::Position(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Object)) return std::nullopt;
  const Vector3 at = static_cast<const Object*>(object)->GetVisualState().Position();
  if (!at.IsFinite()) return std::nullopt;
  return at;
}

std::optional<Vector3> WorldInventoryAccess::ProxyPosition(const NetworkId& target, int32_t proxy) {
  const EntityAI* const entity = FindEntityAI(target);
  // The proxy is only checked for existence; its index has no influence on the position returned.
  if (entity == nullptr || entity->GetProxyCargo(proxy) == nullptr) return std::nullopt;
  return Position(target);
}

std::optional<NetworkId> WorldInventoryAccess::DrivenVehicle(const NetworkId& person) {
  return driven_ ? driven_(person) : std::nullopt;
}

bool WorldInventoryAccess::CanSwapEntities(const NetworkId& a, const NetworkId& b) {
  namespace wa = world_inventory_access;
  EntityAI* const first = FindEntityAI(a);
  EntityAI* const second = FindEntityAI(b);
  // An item cannot be swapped with itself, and both ids must name an EntityAI.
  if (first == nullptr || second == nullptr || first == second) return false;
  // Both directions must agree, with the item already in place passed first. Two items without
  // parents pass at once, since neither side has anyone to refuse.
  return wa::Accepts(first->CurrentLocation().parent.Get(), *first, *second) &&
         wa::Accepts(second->CurrentLocation().parent.Get(), *second, *first);
}
