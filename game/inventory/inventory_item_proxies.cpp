// An item's proxies: the places of its model where the entities attached
// to it show, and the placing of those entities down the attachment tree.

#include "entities/entity_type.h"
#include "game/inventory/inventory_item.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"

namespace inventory_item_proxies {
namespace {

// The kind of a proxy type that shows a round (a projectile proxy).
constexpr int32_t kProjectileProxyKind = 7;
// Deep enough for any real attachment tree; a loop cannot hold the walk.
constexpr int32_t kMaxProxyDepth = 32;

const ProxyObject* ProxyAt(const EntityType& type, int32_t level, int32_t index) {
  const ProxyRecords& records = type.LevelProxies();
  if (index < 0 || index >= records.Count(level)) return nullptr;
  return records.Get(level, index).definition.Get();
}

// The slot the proxy's type names, -1 for none; the kind of that type
// through `kind`.
int32_t ProxySlot(EntityType& owner, const ProxyObject& proxy, int32_t& kind) {
  kind = 0;
  EntityType* const proxyType = owner.FindProxyType(proxy.name.CStr());
  if (proxyType == nullptr) return -1;
  kind = proxyType->VariantCode();
  return proxyType->GetInventorySlotCount() > 0 ? proxyType->GetInventorySlot(0) : -1;
}

bool IsTurnedModel(const Object& shown) {
  const LODShape* const model = shown.GetShape();
  return model != nullptr && (model->loadFlags & 1) != 0;
}

}  // namespace
}  // namespace inventory_item_proxies

EntityAI* InventoryItem::GetProxyItem(int32_t level, int32_t index) const {
  using namespace inventory_item_proxies;
  EntityType* const type = GetEntityType();
  const ProxyObject* const proxy = type != nullptr ? ProxyAt(*type, level, index) : nullptr;
  if (proxy == nullptr) return nullptr;
  int32_t kind = 0;
  const int32_t slot = ProxySlot(*type, *proxy, kind);
  if (kind == kProjectileProxyKind) return GetProxyEntity(index);
  return slot >= 0 ? FindAttachment(slot) : nullptr;
}

Matrix4 InventoryItem::ProxyWorldTransform(const Matrix4& parent, const ProxyObject& proxy, int32_t level,
                                           const Object& shown) const {
  Matrix4 local = proxy.transform;
  if (proxy.bone >= 0) {
    local = Matrix34Multiply(GetBoneTransform(level, proxy.bone), local);
    local.orientation.SetDirectionAndUpFromSelf();
  }
  Matrix4 world = Matrix34Multiply(parent, local);
  if (inventory_item_proxies::IsTurnedModel(shown)) {
    Matrix4 halfTurn;
    halfTurn.SetScale(-1.0f, 1.0f, -1.0f);
    world = Matrix34Multiply(world, halfTurn);
  }
  return world;
}

void InventoryItem::UpdateProxyTransforms(const Matrix4& transform) { UpdateProxyTransformsBelow(transform, 0); }

void InventoryItem::UpdateProxyTransformsBelow(const Matrix4& transform, int32_t depth) {
  using namespace inventory_item_proxies;
  EntityType* const type = GetEntityType();
  const LODShape* const model = GetShape();
  if (type == nullptr || model == nullptr || depth >= kMaxProxyDepth) return;
  const int32_t level = model->memoryLevel;
  const ProxyRecords& records = type->LevelProxies();
  for (int32_t i = 0; i < records.Count(level); ++i) {
    const ProxyObject* const proxy = records.Get(level, i).definition.Get();
    // A slot record shows what its ordinary record shows.
    if (proxy == nullptr || records.Get(level, i).slot >= 0) continue;
    int32_t kind = 0;
    const int32_t slot = ProxySlot(*type, *proxy, kind);
    EntityAI* const shown = slot >= 0 ? FindAttachment(slot) : nullptr;
    if (shown == nullptr || !shown->HasShape()) continue;
    const Matrix4 placed = ProxyWorldTransform(transform, *proxy, level, *shown);
    shown->SetTransform(placed);
    if (shown->IsKindOf(NetworkObjectKind::InventoryItem)) {
      static_cast<InventoryItem*>(shown)->UpdateProxyTransformsBelow(placed, depth + 1);
    }
  }
}

void InventoryItem::OnWorldFrame() {
  if (HierParent() == nullptr) UpdateProxyTransforms(CurrentState().Transform());
}
