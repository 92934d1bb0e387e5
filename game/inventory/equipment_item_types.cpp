#include "game/inventory/equipment_item_types.h"

#include "game/inventory/clothing.h"

void RegisterEquipmentItemTypes() { RegisterClothingTypes(); }
