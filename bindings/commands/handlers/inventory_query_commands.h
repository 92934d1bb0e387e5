#pragma once
// Scripts look into inventories (cargo, the whole tree, a slot, the hands,
// the parent, the slots a type offers), lock inventories, slots and the
// item in a person's hands, place items in a person's quick bar and read or
// change an item's quantity and temperature, which live in its script
// variables. A quantity is held to its type's "stackedMax"; a number that
// is not finite changes nothing.

class GameState;
class GameValue;

GameValue ItemsInCargo(GameState* state, const GameValue& entity);
GameValue ItemsInInventory(GameState* state, const GameValue& entity);
GameValue ItemInSlot(GameState* state, const GameValue& entity, const GameValue& slotName);
GameValue ItemInHands(GameState* state, const GameValue& person);
GameValue ItemParent(GameState* state, const GameValue& item);
GameValue ItemEnumSlots(GameState* state, const GameValue& item);
GameValue ItemHasSlot(GameState* state, const GameValue& item, const GameValue& slotName);
GameValue GetItemSlot(GameState* state, const GameValue& item);
GameValue GetSlotLock(GameState* state, const GameValue& entity, const GameValue& slotName);
GameValue SetSlotLock(GameState* state, const GameValue& entity, const GameValue& slotAndLock);
GameValue LockItemToHands(GameState* state, const GameValue& person, const GameValue& item);
GameValue UnlockItemFromHands(GameState* state, const GameValue& person, const GameValue& item);
GameValue LockInventory(GameState* state, const GameValue& item);
GameValue UnlockInventory(GameState* state, const GameValue& item);
GameValue LockInventoryFromScript(GameState* state, const GameValue& item);
GameValue UnlockInventoryFromScript(GameState* state, const GameValue& item);
GameValue IsLockedInventory(GameState* state, const GameValue& item);
GameValue LockInventoryWithKey(GameState* state, const GameValue& item, const GameValue& key);
GameValue UnlockInventoryWithKey(GameState* state, const GameValue& item, const GameValue& key);
GameValue GetQuickBarIndexOfEntity(GameState* state, const GameValue& person, const GameValue& item);
GameValue SetEntityToQuickBarIndex(GameState* state, const GameValue& person, const GameValue& itemAndIndex);
GameValue ItemQuantity(GameState* state, const GameValue& item);
GameValue ItemMaxQuantity(GameState* state, const GameValue& item);
GameValue AddItemQuantity(GameState* state, const GameValue& item, const GameValue& amount);
GameValue SetItemQuantity(GameState* state, const GameValue& item, const GameValue& amount);
GameValue GetItemTemperature(GameState* state, const GameValue& item);
GameValue SetItemTemperature(GameState* state, const GameValue& item, const GameValue& degrees);
GameValue AirTemperature(GameState* state);
