#include "game/inventory/equipment_item_types.h"

#include "game/inventory/clothing.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/item_suppressor.h"

void RegisterEquipmentItemTypes() {
  RegisterClothingTypes();
  RegisterItemOpticsTypes();
  RegisterItemSuppressorTypes();
}
