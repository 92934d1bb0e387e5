#include "game/inventory/world_inventory_access.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "network/messages/network_object.h"

namespace world_inventory_access {
namespace {

ObjectBox BoxInWorld(const Object& object) {
  ObjectBox local;
  const Vector3 at = object.GetVisualState().Position();
  if (!object.GetCollisionBox(local)) {
    const float radius = object.GetRadius();
    return {Vector3(at.x - radius, at.y - radius, at.z - radius), Vector3(at.x + radius, at.y + radius, at.z + radius)};
  }
  ObjectBox box{Vector3(FLT_MAX, FLT_MAX, FLT_MAX), Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX)};
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 placed = object.PositionModelToWorld(
        Vector3(local[corner & 1].x, local[(corner >> 1) & 1].y, local[(corner >> 2) & 1].z));
    box[0] = Vector3(std::min(box[0].x, placed.x), std::min(box[0].y, placed.y), std::min(box[0].z, placed.z));
    box[1] = Vector3(std::max(box[1].x, placed.x), std::max(box[1].y, placed.y), std::max(box[1].z, placed.z));
  }
  return box;
}

bool Overlap(float lowA, float highA, float lowB, float highB, float margin) {
  return lowA - margin <= highB && lowB - margin <= highA;
}

bool Accepts(EntityAI* parent, EntityAI& present, EntityAI& incoming) {
  return parent == nullptr || parent->CanSwapItem(present, incoming);
}

}  // namespace
}  // namespace world_inventory_access

NetworkObject* WorldInventoryAccess::Find(const NetworkId& id) const {
  return id.IsNull() || !find_ ? nullptr : find_(id);
}

EntityAI* WorldInventoryAccess::FindEntityAI(const NetworkId& id) const {
  NetworkObject* const object = Find(id);
  return object != nullptr && object->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(object)
                                                                             : nullptr;
}

std::optional<NetworkId> WorldInventoryAccess::HierarchyRoot(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Entity)) return std::nullopt;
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
  namespace wa = world_inventory_access;
  NetworkObject* const first = Find(a);
  NetworkObject* const second = Find(b);
  if (first == nullptr || second == nullptr || !first->IsKindOf(NetworkObjectKind::Object) ||
      !second->IsKindOf(NetworkObjectKind::Object) || !std::isfinite(margin)) {
    return false;
  }
  const ObjectBox boxA = wa::BoxInWorld(static_cast<const Object&>(*first));
  const ObjectBox boxB = wa::BoxInWorld(static_cast<const Object&>(*second));
  if (!boxA[0].IsFinite() || !boxA[1].IsFinite() || !boxB[0].IsFinite() || !boxB[1].IsFinite()) return false;
  return wa::Overlap(boxA[0].x, boxA[1].x, boxB[0].x, boxB[1].x, margin) &&
         wa::Overlap(boxA[0].y, boxA[1].y, boxB[0].y, boxB[1].y, margin) &&
         wa::Overlap(boxA[0].z, boxA[1].z, boxB[0].z, boxB[1].z, margin);
}

std::optional<IInventoryAccess::BrainFlags> WorldInventoryAccess::Brain(const NetworkId& id) {
  NetworkObject* const object = Find(id);
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person)) return std::nullopt;
  const PersonBrain* const brain = static_cast<const Person*>(object)->Brain();
  if (brain == nullptr) return std::nullopt;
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
  if (first == nullptr || second == nullptr || first == second) return false;
  return wa::Accepts(first->CurrentLocation().parent.Get(), *first, *second) &&
         wa::Accepts(second->CurrentLocation().parent.Get(), *second, *first);
}
