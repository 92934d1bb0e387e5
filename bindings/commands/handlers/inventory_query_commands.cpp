/*
 * Answers what scripts ask about inventories and makes the changes that are not moves: locks,
 * quick bar places, quantity and temperature. A handler first turns its script values into world
 * entities, and a value that names none gives nil or a neutral result. The tree listing is built
 * by two functions that call each other and share one depth count. Slot and hand locks are applied
 * directly on the server and go out as a request anywhere else. Quantity and temperature are read
 * from the entity's script variables, where a missing one counts as 0.
 */
#include "bindings/commands/handlers/inventory_query_commands.h"

#include <cmath>

#include "entities/cargo.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "bindings/commands/handlers/weather_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "landscape/weather.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "world/world_network.h"

namespace inventory_query_commands {
namespace {

// The lock bits of scripts: the script's own and the one "from script".
constexpr uint32_t kScriptLock = 2;
// The two values share no bit, so each pair of lock commands leaves the other's lock alone: with
// both set the mask holds 6, and clearing 2 leaves 4.
constexpr uint32_t kFromScriptLock = 4;

// Built by the same conversion as a found item, so a script gets the same kind of value for a miss
// as for a hit.
GameValue NoObject() { return GameValueFromWorldObject(nullptr); }

// Null both for a value that is no entity and for an entity that is not a person. The kind is
// tested before the static cast, which checks nothing itself.
Person* PersonOf(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(entity) : nullptr;
}

// Callers take a negative id as an unknown name. ItemHasSlot and GetSlotLock leave that test to
// TypeOffersSlot.
int32_t SlotOf(const GameValue& name) { return CurrentInventorySlots().FindSlot(name.GetString().CStr()); }

// Reads what the type offers, not what is attached now, so an empty slot counts as much as a
// filled one.
bool TypeOffersSlot(const EntityAI& entity, int32_t slot) {
  const EntityAIType* const type = entity.GetAIType();
  if (type == nullptr || slot < 0) return false;
  for (const AttachmentSlotInfo& offered : type->Inventory().attachments) {
    if (offered.slotId == slot) return true;
  }
  return false;
}

// Declared ahead because the two functions call each other: contents end with the cargo, and each
// cargo item lists its own contents.
void AppendCargo(const EntityAI& entity, GameArrayType& items, int depth);

// The entity's attachments, each followed at once by its own contents,
// then its cargo the same way. The tree is bounded by the hierarchy's depth.
void AppendContents(const EntityAI& entity, GameArrayType& items, int depth) {
  // The limit itself is still listed; anything deeper is left out without an error.
  if (depth > Entity::kMaxHierarchyDepth) return;
  for (const EntityAttachment& attachment : entity.Attachments()) {
    EntityAI* const item = attachment.item.Get();
    if (item == nullptr) continue;
    items.Add(GameValueFromWorldObject(item));
    AppendContents(*item, items, depth + 1);
  }
  // The cargo belongs to this same entity, so the depth is passed on unchanged; AppendCargo adds
  // one for what its items hold.
  AppendCargo(entity, items, depth);
}

void AppendCargo(const EntityAI& entity, GameArrayType& items, int depth) {
  const Cargo* const cargo = entity.GetCargo();
  if (cargo == nullptr) return;
  cargo->AnyItem([&items, depth](EntityAI& item) {
    items.Add(GameValueFromWorldObject(&item));
    AppendContents(item, items, depth + 1);
    // AnyItem is a search that a true answer would end, so false keeps it going through the whole
    // cargo.
    return false;
  });
}

// A variable of another type reads as 0 and is not converted, so a text stored under the name does
// not reach the arithmetic of the callers.
float NumberVariable(const EntityAI& entity, const char* name) {
  GameValue value;
  if (!entity.Variables().VarGet(name, value) || value.GetType() != GameScalar) return 0.0f;
  return value.GetScalar();
}

// The most that one item of this type can hold. It is 0 for an entity that is no inventory item,
// which makes AddItemQuantity end at 0 for it.
float StackedMax(const EntityAI& entity) {
  if (!entity.IsKindOf(NetworkObjectKind::InventoryItem)) return 0.0f;
  const InventoryItemType* const type = static_cast<const InventoryItem&>(entity).ItemType();
  return type != nullptr ? static_cast<float>(type->StackedMax()) : 0.0f;
}

// The inventory lock bits change with the entity's next update.
GameValue ChangeLock(const GameValue& value, uint32_t bits, bool set) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr) return GameValue();
  if (set) {
    entity->LockInventory(bits);
  } else {
    entity->UnlockInventory(bits);
  }
  return GameValue();
}

// The callbacks capture their locals by reference, so they must run before this returns. The
// callers here drop the number that comes back.
int32_t AskServer(const std::function<int32_t(ClientRequests&)>& send) {
  return NetworkManagerForwarding::Of(GetNetworkManager()).Request(send);
}

}  // namespace
}  // namespace inventory_query_commands

GameValue ItemsInCargo(GameState*, const GameValue& value) {
  GameArrayType items;
  if (const EntityAI* const entity = GameValueToWorldEntityAI(value); entity != nullptr && entity->GetCargo() != nullptr) {
    // Lists one level only: what the cargo items hold themselves is not followed, unlike in
    // ItemsInInventory.
    entity->GetCargo()->AnyItem([&items](EntityAI& item) {
      items.Add(GameValueFromWorldObject(&item));
      return false;
    });
  }
  return GameValue(std::move(items));
}

GameValue ItemsInInventory(GameState*, const GameValue& value) {
  GameArrayType items;
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr) return GameValue(std::move(items));
  // The held item is added apart and ahead of the rest, because AppendContents walks only
  // attachments and cargo. Its contents start at depth 1, since the item is already one level
  // below the person.
  if (entity->IsKindOf(NetworkObjectKind::Person)) {
    if (EntityAI* const held = static_cast<const Person*>(entity)->GetEntityInHands()) {
      items.Add(GameValueFromWorldObject(held));
      inventory_query_commands::AppendContents(*held, items, 1);
    }
  }
  inventory_query_commands::AppendContents(*entity, items, 0);
  return GameValue(std::move(items));
}

GameValue ItemInSlot(GameState*, const GameValue& value, const GameValue& slotName) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  const int32_t slot = inventory_query_commands::SlotOf(slotName);
  // An unknown slot name ends here, so FindAttachment is not called with a negative slot.
  if (entity == nullptr || slot < 0) return inventory_query_commands::NoObject();
  return GameValueFromWorldObject(entity->FindAttachment(slot));
}

GameValue ItemInHands(GameState*, const GameValue& value) {
  const Person* const person = inventory_query_commands::PersonOf(value);
  return GameValueFromWorldObject(person != nullptr ? person->GetEntityInHands() : nullptr);
}

GameValue ItemParent(GameState*, const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  return GameValueFromWorldObject(entity != nullptr ? entity->InventoryParent() : nullptr);
}

GameValue ItemEnumSlots(GameState*, const GameValue& value) {
  GameArrayType names;
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  // The names come from the type, so the list is the same whether the slots are filled or not. An
  // entity without a type gives an empty list.
  if (entity != nullptr && entity->GetAIType() != nullptr) {
    for (const AttachmentSlotInfo& slot : entity->GetAIType()->Inventory().attachments) {
      names.Add(GameValue(CurrentInventorySlots().SlotName(slot.slotId)));
    }
  }
  return GameValue(std::move(names));
}

GameValue ItemHasSlot(GameState*, const GameValue& value, const GameValue& slotName) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  const int32_t slot = inventory_query_commands::SlotOf(slotName);
  return GameValue(entity != nullptr && inventory_query_commands::TypeOffersSlot(*entity, slot));
}

GameValue GetItemSlot(GameState*, const GameValue& value) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  // The location's slot is read only for an attached item; one in cargo, in hands or on the ground
  // gives an empty name.
  if (entity == nullptr || entity->CurrentLocation().type != InventoryPlace::kAttachment) return GameValue("");
  return GameValue(CurrentInventorySlots().SlotName(entity->CurrentLocation().slot));
}

GameValue GetSlotLock(GameState*, const GameValue& value, const GameValue& slotName) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  const int32_t slot = inventory_query_commands::SlotOf(slotName);
  // The offer is tested first, so a slot that the type lacks, or an unknown name, answers false
  // without its lock being read.
  return GameValue(entity != nullptr && inventory_query_commands::TypeOffersSlot(*entity, slot) &&
                   entity->IsSlotLocked(slot));
}

// Takes the slot's name and the lock state as a pair. On the server the answer is the entity's
// own; elsewhere true only says that the request was made, so a script must not read it as proof
// that the lock changed.
GameValue SetSlotLock(GameState* state, const GameValue& value, const GameValue& slotAndLock) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr) return GameValue(false);
  if (slotAndLock.GetType() != GameArray) {
    ReportTypeMismatch(*state, slotAndLock, GameArray);
    return GameValue(false);
  }
  const GameArrayType& elements = slotAndLock.GetArray();
  if (!CheckArraySize(*state, elements, 2)) return GameValue(false);
  const int32_t slot = inventory_query_commands::SlotOf(elements[0]);
  if (slot < 0) return GameValue(false);
  const bool lock = elements[1].GetBool();
  if (TheWorldNetwork().IsServer()) return GameValue(entity->SetSlotLock(slot, lock));
  inventory_query_commands::AskServer(
      [&](ClientRequests& requests) { return requests.AskForSetSlotLock(entity, slot, lock); });
  return GameValue(true);
}

// Both operands must resolve before anything is done. The result is nil on every path, so a script
// cannot learn from it whether the lock took hold.
GameValue LockItemToHands(GameState*, const GameValue& personValue, const GameValue& itemValue) {
  Person* const person = inventory_query_commands::PersonOf(personValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (person == nullptr || item == nullptr) return GameValue();
  if (TheWorldNetwork().IsServer()) {
    person->LockInHands(item);
  } else {
    inventory_query_commands::AskServer(
        [&](ClientRequests& requests) { return requests.AskForLockItemToHands(person, item); });
  }
  return GameValue();
}

GameValue UnlockItemFromHands(GameState*, const GameValue& personValue, const GameValue& itemValue) {
  Person* const person = inventory_query_commands::PersonOf(personValue);
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  if (person == nullptr || item == nullptr) return GameValue();
  if (TheWorldNetwork().IsServer()) {
    person->UnlockInHands(item);
  } else {
    inventory_query_commands::AskServer(
        [&](ClientRequests& requests) { return requests.AskForUnlockItemFromHands(person, item); });
  }
  return GameValue();
}

GameValue LockInventory(GameState*, const GameValue& value) {
  return inventory_query_commands::ChangeLock(value, inventory_query_commands::kScriptLock, true);
}

GameValue UnlockInventory(GameState*, const GameValue& value) {
  return inventory_query_commands::ChangeLock(value, inventory_query_commands::kScriptLock, false);
}

GameValue LockInventoryFromScript(GameState*, const GameValue& value) {
  return inventory_query_commands::ChangeLock(value, inventory_query_commands::kFromScriptLock, true);
}

GameValue UnlockInventoryFromScript(GameState*, const GameValue& value) {
  return inventory_query_commands::ChangeLock(value, inventory_query_commands::kFromScriptLock, false);
}

GameValue IsLockedInventory(GameState*, const GameValue& value) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  // Nil rather than false, so a missing entity can be told from an unlocked one.
  if (entity == nullptr) return GameValue();
  return GameValue(entity->IsInventoryLocked());
}

GameValue LockInventoryWithKey(GameState*, const GameValue& itemValue, const GameValue& keyValue) {
  EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  EntityAI* const key = GameValueToWorldEntityAI(keyValue);
  if (item != nullptr && key != nullptr) item->LockInventoryWithKey(*key);
  return GameValue();
}

GameValue UnlockInventoryWithKey(GameState*, const GameValue& itemValue, const GameValue& keyValue) {
  // The key is not tested: any entity opens the script's lock.
  if (GameValueToWorldEntityAI(keyValue) == nullptr) return GameValue();
  // Clears the same bit as UnlockInventory; a lock set by LockInventoryFromScript stays.
  return inventory_query_commands::ChangeLock(itemValue, inventory_query_commands::kScriptLock, false);
}

GameValue GetQuickBarIndexOfEntity(GameState*, const GameValue& personValue, const GameValue& itemValue) {
  const Person* const person = inventory_query_commands::PersonOf(personValue);
  const EntityAI* const item = GameValueToWorldEntityAI(itemValue);
  // Valid places start at 0, so -1 cannot be taken for one.
  if (person == nullptr || item == nullptr) return GameValue(-1.0f);
  return GameValue(static_cast<float>(person->FindInQuickBar(item)));
}

// Wrong operands give nil and an index that does not fit gives false, so true alone means that the
// item was placed.
GameValue SetEntityToQuickBarIndex(GameState* state, const GameValue& personValue, const GameValue& itemAndIndex) {
  Person* const person = inventory_query_commands::PersonOf(personValue);
  if (person == nullptr) return GameValue();
  if (itemAndIndex.GetType() != GameArray) {
    ReportTypeMismatch(*state, itemAndIndex, GameArray);
    return GameValue();
  }
  const GameArrayType& elements = itemAndIndex.GetArray();
  if (!CheckArraySize(*state, elements, 2)) return GameValue();
  EntityAI* const item = GameValueToWorldEntityAI(elements[0]);
  if (item == nullptr) return GameValue();
  const float wanted = elements[1].GetScalar();
  // Tested before the rounding, because a number that is not finite or lies outside the integer's
  // range has no usable integer form.
  if (!std::isfinite(wanted) || std::fabs(wanted) > 1e6f) return GameValue(false);
  // The range is tested on the rounded index: in a bar of 10 places 9.4 becomes 9 and fits, while
  // 9.6 becomes 10 and is refused.
  const int32_t index = RoundToInt(wanted);
  // Without a quick bar its length is 0 and no index fits.
  if (index < 0 || index >= person->GetQuickBarSize()) return GameValue(false);
  person->SetEntityInQuickBar(index, item);
  return GameValue(true);
}

GameValue ItemQuantity(GameState*, const GameValue& value) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  return GameValue(entity != nullptr ? inventory_query_commands::NumberVariable(*entity, "quantity") : 0.0f);
}

GameValue ItemMaxQuantity(GameState*, const GameValue& value) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  return GameValue(entity != nullptr ? inventory_query_commands::StackedMax(*entity) : 0.0f);
}

GameValue AddItemQuantity(GameState* state, const GameValue& value, const GameValue& amount) {
  // A null object answers 0, while an object that is not an EntityAI answers nil below.
  if (GameValueToWorldObject(value) == nullptr) return GameValue(0.0f);
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !CheckType(*state, amount, GameScalar)) return GameValue();
  const float added = amount.GetScalar();
  const float current = inventory_query_commands::NumberVariable(*entity, "quantity");
  // The stored quantity stays as it was and is returned, so the script still gets a number.
  if (!std::isfinite(added)) return GameValue(current);
  float next = current + added;
  const float most = inventory_query_commands::StackedMax(*entity);
  // The sum is held between 0 and the type's most. With a most of 30 and 25 stored, adding 10
  // gives 30 and adding -40 gives 0.
  if (next > most) next = most;
  // Written as a negated test so that a NaN, which fails every comparison, becomes 0 too. One can
  // still come from the stored quantity, as only the added amount was tested.
  if (!(next >= 0.0f)) next = 0.0f;
  entity->SetVariable("quantity", GameValue(next));
  // Marked after the new quantity is stored, so that the change is what the network update finds.
  TheWorldNetwork().MarkObjectDirty(*entity, 0);
  return GameValue(next);
}

GameValue SetItemQuantity(GameState* state, const GameValue& value, const GameValue& amount) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !CheckType(*state, amount, GameScalar)) return GameValue();
  if (!std::isfinite(amount.GetScalar())) return GameValue();
  entity->SetVariable("quantity", amount);
  return GameValue();
}

GameValue GetItemTemperature(GameState*, const GameValue& value) {
  const EntityAI* const entity = GameValueToWorldEntityAI(value);
  return GameValue(entity != nullptr ? inventory_query_commands::NumberVariable(*entity, "temperature") : 0.0f);
}

GameValue SetItemTemperature(GameState*, const GameValue& value, const GameValue& degrees) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !std::isfinite(degrees.GetScalar())) return GameValue();
  // Stored as it is: no watching handler runs and no update is marked.
  entity->Variables().VarSet("temperature", GameValue(degrees.GetScalar()), false);
  return GameValue();
}

// The argument is fixed, so the answer depends on no item or place, unlike GetItemTemperature,
// which reads an item's own variable.
GameValue AirTemperature(GameState*) { return GameValue(ScriptWeather()->GetTemperature(0.0f)[0]); }
