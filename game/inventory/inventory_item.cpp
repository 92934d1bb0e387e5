#include "game/inventory/inventory_item.h"

#include "entities/entity_events.h"
#include "game/inventory/surface_placement.h"

InventoryItem::InventoryItem(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}

void InventoryItem::SwitchOn(bool on) {
  if (on == on_) return;
  on_ = on;
  // This process is authoritative for its items: the event is raised here.
  RaiseEvent(EntityEventTypeFromName(on ? "PowerOn" : "PowerOff"));
  OnSwitched(on);
  MarkNetworkDirty(0);
}

void InventoryItem::PlaceOnSurface(Matrix4& transform, bool roadsOnly) const {
  PlaceItemOnSurface(*this, transform, roadsOnly);
}
