/*
 * Forwards one registration call to the clothing, optics, suppressor and map-and-watch modules, in
 * that order, adding nothing itself.
 */
#include "game/inventory/equipment_item_types.h"

#include "game/inventory/clothing.h"
#include "game/inventory/item_optics.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/map_and_watch_items.h"

void RegisterEquipmentItemTypes() {
  RegisterClothingTypes();
  RegisterItemOpticsTypes();
  RegisterItemSuppressorTypes();
  RegisterMapAndWatchTypes();
}
