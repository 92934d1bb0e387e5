#include "game/inventory/inventory_item.h"

InventoryItem::InventoryItem(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
