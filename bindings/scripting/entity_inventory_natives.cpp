/*
 * Carries script calls on entities, items and cargos to the inventory layer behind Inventory() and
 * puts the answer into the script's result variable. A null receiver or a failed cast is answered
 * quietly with null, false, 0 or -1, or by doing nothing, while an index outside a checked range
 * also raises a script machine error. Ownership is read from the chain of parents by OwnerOf and
 * OwnerPlayerOf, and CanSwapEntities builds on the first of them. Nothing is stored here between
 * calls: the cargo natives fetch the item list anew each time, so an index a script holds is good
 * only while the cargo's contents stay the same.
 */
#include "bindings/scripting/entity_inventory_natives.h"

#include <cinttypes>
#include <optional>
#include <vector>

#include "bindings/scripting/native_errors.h"
#include "bindings/scripting/native_objects.h"
#include "core/strings/rstring.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "game/inventory/inventory_item.h"
#include "src/script/classes/native_args.h"
#include "unitai/ai_brain.h"

namespace game {

using zrn::native_args::Int;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultObject;
using zrn::native_args::Text;

namespace entity_inventory_natives {

// A chain of parents longer than the hierarchy allows is taken as a loop.
constexpr int kMaxOwnerChain = 2 * Entity::kMaxHierarchyDepth;

// Creates through the operation with the type name as the engine's shared
// string, which lives for the call.
template <typename Create>
void CreateByName(zrn::Instance* self, void** arguments, zrn::Variable* result, Create create) {
  EntityAI* const entity = CastToEntityAI(self);
  const RString typeName(Text(arguments, 0));
  // The operation runs only with a real entity, which is why the callbacks take it by reference
  // and need no null test of their own. Without an entity the script gets null.
  ResultObject(result, entity != nullptr ? create(*entity, typeName) : nullptr);
}

// The record at the index of the cargo's items; none outside them, with
// a script machine error naming the native.
std::optional<CargoItemPlace> CargoRecord(zrn::Instance* self, int32_t index, const char* native) {
  // A missing receiver ends quietly; the machine error is kept for a bad index.
  if (self == nullptr) return std::nullopt;
  const std::vector<CargoItemPlace> items = Inventory().CargoItems(*self);
  // The size is made signed so that a negative index compares as negative. With three items, 0 to
  // 2 pass, while -1 and 3 are reported together with the count 3.
  const auto count = static_cast<int32_t>(items.size());
  if (index < 0 || index >= count) {
    NativeIndexError(native, index, count);
    return std::nullopt;
  }
  // The record is copied into the optional because the list it comes from ends with this call.
  return items[static_cast<size_t>(index)];
}

void StoreOut(void** arguments, int n, int32_t value) {
  // An out argument without storage is skipped, so one missing target does not stop the other
  // value of a pair from being stored.
  if (int32_t* const out = zrn::native_args::OutInt(arguments, n)) *out = value;
}

}  // namespace entity_inventory_natives

EntityAI* OwnerOf(const EntityAI& entity) {
  // Only the direct parent counts. A parent of another kind gives null and is not climbed past,
  // unlike in OwnerPlayerOf.
  return dynamic_cast<EntityAI*>(entity.HierParent());
}

Person* OwnerPlayerOf(EntityAI& entity) {
  Entity* link = &entity;
  // The walk goes over plain Entity links, so a parent that is no EntityAI does not break it. The
  // count starts at the entity itself, which lets it look at up to kMaxOwnerChain parents before a
  // looped chain ends in null.
  for (int n = 0; link != nullptr && n <= entity_inventory_natives::kMaxOwnerChain; ++n) {
    if (auto* const person = dynamic_cast<Person*>(link)) return person;
    link = link->HierParent();
  }
  return nullptr;
}

bool CanSwapEntities(EntityAI* item1, EntityAI* item2) {
  // An item cannot trade places with itself, and the null test must come first because both
  // pointers are dereferenced below.
  if (item1 == nullptr || item2 == nullptr || item1 == item2) return false;
  EntityAI* const owner1 = OwnerOf(*item1);
  EntityAI* const owner2 = OwnerOf(*item2);
  // One owner is enough: with item1 in a container and item2 lying free, owner2 is null and only
  // owner1 is asked about the swap. Two free items have no inventory place to trade.
  if (owner1 == nullptr && owner2 == nullptr) return false;
  // If one item directly holds the other, the trade would put the holder inside itself.
  if (item2 == owner1 || item1 == owner2) return false;
  InventoryOperations& inventory = Inventory();
  // Both items must be able to leave their present places before any owner is asked about the
  // exchange.
  if (!inventory.CanRemoveEntity(inventory.CurrentLocation(*item1))) return false;
  if (!inventory.CanRemoveEntity(inventory.CurrentLocation(*item2))) return false;
  // Each owner is asked with its own item first and the incoming one second, so the items change
  // order between the two calls.
  if (owner1 != nullptr && !inventory.CanSwapEntities(*owner1, *item1, *item2)) return false;
  if (owner2 != nullptr && !inventory.CanSwapEntities(*owner2, *item2, *item1)) return false;
  // The owners are crossed here: item2 is tested against the place item1 leaves, and item1 against
  // that of item2. A null owner is passed on as it is and means no parent, as in
  // EntityCanRemoveEntity.
  if (!inventory.ConditionIntoInventory(*item2, owner1)) return false;
  return inventory.ConditionIntoInventory(*item1, owner2);
}

EntityAI* FindEntityInCargoOn(std::span<const CargoItemPlace> items, int32_t row, int32_t col) {
  for (const CargoItemPlace& place : items) {
    // 64-bit ends, so that no size overflows.
    const int64_t lastCol = static_cast<int64_t>(place.col) + place.width;
    const int64_t lastRow = static_cast<int64_t>(place.row) + place.height;
    // The ends are exclusive: an item at column 2 with width 3 has lastCol 5 and covers columns 2,
    // 3 and 4. An item of zero width or height covers no cell. Where rectangles overlap, the
    // earlier one in the list wins.
    if (col >= place.col && col < lastCol && row >= place.row && row < lastRow) return place.item;
  }
  return nullptr;
}

void EntityGetOwner(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  ResultObject(result, entity != nullptr ? OwnerOf(*entity) : nullptr);
}

void EntityGetOwnerPlayer(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultObject(result, entity != nullptr ? OwnerPlayerOf(*entity) : nullptr);
}

void EntityIsWaterContact(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result, entity != nullptr && entity->IsInWater());
}

void EntityIsPilotLight(zrn::Instance* self, void**, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result, entity != nullptr && entity->IsLightOn());
}

void EntitySetPilotLight(zrn::Instance* self, void** arguments, zrn::Variable*) {
  EntityAI* const entity = CastToEntityAI(self);
  if (entity == nullptr) return;
  // The script passes its bool as an int, and any non-zero value means on.
  const bool on = Int(arguments, 0) != 0;
  entity->SetLightOn(on);
  // An item's light shines only where it may.
  entity->SwitchLight(on);
}

void EntityCreateEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  entity_inventory_natives::CreateByName(self, arguments, result,
                                         [](EntityAI& entity, const RString& name) {
                                           return Inventory().CreateEntityInCargo(entity, name);
                                         });
}

void EntityCreateEntityInCargoEx(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  // Row and column are read here and captured because CreateByName itself reads only argument 0,
  // the type name. The script's order is name, row, column.
  const int32_t row = Int(arguments, 1);
  const int32_t col = Int(arguments, 2);
  entity_inventory_natives::CreateByName(
      self, arguments, result, [row, col](EntityAI& entity, const RString& name) {
        return Inventory().CreateEntityInCargoEx(entity, name, row, col);
      });
}

void EntityCreateAttachment(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  entity_inventory_natives::CreateByName(self, arguments, result,
                                         [](EntityAI& entity, const RString& name) {
                                           return Inventory().CreateAttachment(entity, name);
                                         });
}

void EntityCreateOwnedEntity(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  entity_inventory_natives::CreateByName(self, arguments, result,
                                         [](EntityAI& entity, const RString& name) {
                                           return Inventory().CreateOwnedEntity(entity, name);
                                         });
}

void EntityFindAttachment(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultObject(
      result, entity != nullptr ? Inventory().FindAttachment(*entity, Int(arguments, 0)) : nullptr);
}

void EntityAttachmentsCount(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultInt(result, entity != nullptr ? Inventory().AttachmentsCount(*entity) : 0);
}

void EntityEnumerateInventory(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  const int32_t mode = Int(arguments, 0);
  // The mode is checked before the cast so that no number outside the enumeration reaches
  // ListInventory. The upper bound names the last mode, so a mode added after kBreadthFirst is
  // refused until this test is changed too.
  if (entity == nullptr || mode < 0 || mode > static_cast<int32_t>(EntityAI::Enumeration::kBreadthFirst)) {
    ResultInt(result, 0);
    return;
  }
  // The whole list is built and only its size is returned; the script never sees the entities
  // themselves.
  ResultInt(result, static_cast<int32_t>(entity->ListInventory(static_cast<EntityAI::Enumeration>(mode)).size()));
}

void EntityFindPlaceholderForSlot(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultObject(result, entity != nullptr
                           ? Inventory().FindPlaceholderForSlot(*entity, Int(arguments, 0))
                           : nullptr);
}

void EntityGetCargo(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultObject(result, entity != nullptr ? Inventory().GetCargo(*entity) : nullptr);
}

void EntityGetProxyCargoCount(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultInt(result, entity != nullptr ? Inventory().GetProxyCargoCount(*entity) : 0);
}

void EntityGetProxyCargo(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  const int32_t index = Int(arguments, 0);
  zrn::Instance* cargo = nullptr;
  if (entity != nullptr) {
    const int32_t count = Inventory().GetProxyCargoCount(*entity);
    // With two proxy cargos, 0 and 1 are fetched, and 2 or -1 gives an error and null. A receiver
    // that is no EntityAI gives null without an error, as there is no count to compare with.
    if (index >= 0 && index < count) {
      cargo = Inventory().GetProxyCargo(*entity, index);
    } else {
      NativeIndexError("EntityAI::GetProxyCargo", index, count);
    }
  }
  ResultObject(result, cargo);
}

void EntityIsInventoryUnlocked(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  // Unlocked means that the whole lock word is zero, so one remaining bit keeps the inventory
  // locked.
  ResultBool(result, entity != nullptr && Inventory().InventoryLockWord(*entity) == 0);
}

void EntityIsInventoryLocked(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  // This is not the plain negation of EntityIsInventoryUnlocked: without an entity both answer
  // false.
  ResultBool(result, entity != nullptr && Inventory().InventoryLockWord(*entity) != 0);
}

void EntityHasProxyCargo(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  ResultBool(result, entity != nullptr && Inventory().GetProxyCargoCount(*entity) > 0);
}

void CargoGetWidth(zrn::Instance* self, void**, zrn::Variable* result) {
  // Two kinds of object arrive as a script cargo: the engine's grid, which is asked directly, and
  // a CargoNative, whose fields are read. The grid is tried first, and a receiver that is neither
  // gives 0. The height, item count and parent natives follow the same pattern.
  if (const auto* const grid = dynamic_cast<const ::Cargo*>(self)) {
    ResultInt(result, grid->Width());
  } else {
    const auto* const made = dynamic_cast<const CargoNative*>(self);
    ResultInt(result, made != nullptr ? made->width : 0);
  }
}

void CargoGetHeight(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const grid = dynamic_cast<const ::Cargo*>(self)) {
    ResultInt(result, grid->Height());
  } else {
    const auto* const made = dynamic_cast<const CargoNative*>(self);
    ResultInt(result, made != nullptr ? made->height : 0);
  }
}

void CargoGetItemCount(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const grid = dynamic_cast<const ::Cargo*>(self)) {
    ResultInt(result, grid->Count());
  } else {
    const auto* const made = dynamic_cast<const CargoNative*>(self);
    ResultInt(result, made != nullptr ? made->itemCount : 0);
  }
}

void CargoGetParent(zrn::Instance* self, void**, zrn::Variable* result) {
  if (const auto* const grid = dynamic_cast<const ::Cargo*>(self)) {
    // The owner comes from the grid itself, not from the chain of parents that EntityGetOwner
    // reads.
    ResultObject(result, grid->Owner());
  } else {
    const auto* const made = dynamic_cast<const CargoNative*>(self);
    ResultObject(result, made != nullptr ? made->parent : nullptr);
  }
}

void CargoGrid2Index(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const grid = dynamic_cast<const ::Cargo*>(self);
  // Only the engine's grid can turn a cell into an index, so a CargoNative gets the same -1 as a
  // cell outside the grid.
  ResultInt(result, grid != nullptr ? grid->Grid2Index(Int(arguments, 0), Int(arguments, 1)) : -1);
}

void CargoCanMoveEntityInCargoEx(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const grid = dynamic_cast<const ::Cargo*>(self);
  const EntityAI* const item = EntityArgument(arguments, 0);
  // The order of the tests matters, as both the grid and the item are dereferenced in the last
  // one. A CargoNative always answers false here.
  ResultBool(result, grid != nullptr && item != nullptr &&
                         grid->CanMoveEntityInCargoEx(*item, Int(arguments, 1), Int(arguments, 2)));
}

void CargoCanSwapEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const auto* const grid = dynamic_cast<const ::Cargo*>(self);
  const EntityAI* const first = EntityArgument(arguments, 0);
  const EntityAI* const second = EntityArgument(arguments, 1);
  ResultBool(result, grid != nullptr && first != nullptr && second != nullptr &&
                         grid->CanSwapEntityInCargo(*first, *second));
}

void CargoFindEntityInCargoOn(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  EntityAI* found = nullptr;
  if (self != nullptr) {
    const std::vector<CargoItemPlace> items = Inventory().CargoItems(*self);
    // The arguments come as row, then column, the reverse of the order in which CargoGetItemPos
    // hands a position back.
    found = FindEntityInCargoOn(items, Int(arguments, 0), Int(arguments, 1));
  }
  ResultObject(result, found);
}

void CargoFindEntityInCargo(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  int32_t index = -1;
  const EntityAI* const item = EntityArgument(arguments, 0);
  if (self != nullptr && item != nullptr) {
    const std::vector<CargoItemPlace> items = Inventory().CargoItems(*self);
    for (size_t n = 0; n < items.size(); ++n) {
      // Items are compared by identity, not by type. The index found is a position in the same
      // CargoItems list that CargoGetItem reads, so it can be handed to that native while the
      // contents are unchanged.
      if (items[n].item == item) {
        index = static_cast<int32_t>(n);
        break;
      }
    }
  }
  ResultInt(result, index);
}

void CargoGetItem(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const std::optional<CargoItemPlace> record =
      entity_inventory_natives::CargoRecord(self, Int(arguments, 0), "Cargo::GetItem");
  ResultObject(result, record ? record->item : nullptr);
}

void CargoGetItemPos(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const std::optional<CargoItemPlace> record =
      entity_inventory_natives::CargoRecord(self, Int(arguments, 0), "Cargo::GetItemPos");
  // The out arguments keep what the script had in them, since CargoRecord has already reported a
  // bad index.
  if (!record) return;
  // Column first, as the script grid's x then y.
  entity_inventory_natives::StoreOut(arguments, 1, record->col);
  // An item at row 1, column 3 thus stores 3 in argument 1 and 1 in argument 2.
  entity_inventory_natives::StoreOut(arguments, 2, record->row);
}

void CargoGetItemSize(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const std::optional<CargoItemPlace> record =
      entity_inventory_natives::CargoRecord(self, Int(arguments, 0), "Cargo::GetItemSize");
  if (!record) return;
  // Width comes first, matching the column-first order of the position.
  entity_inventory_natives::StoreOut(arguments, 1, record->width);
  entity_inventory_natives::StoreOut(arguments, 2, record->height);
}

void EntityCanRemoveEntity(zrn::Instance* self, void**, zrn::Variable* result) {
  EntityAI* const entity = CastToEntityAI(self);
  // Taking the reference needs no entity. The calls made through it stand behind the null test in
  // the condition below.
  InventoryOperations& inventory = Inventory();
  ResultBool(result, entity != nullptr &&
                         inventory.CanRemoveEntity(inventory.CurrentLocation(*entity)) &&
                         inventory.ConditionIntoInventory(*entity, nullptr));
}

void EntityIsCaptive(zrn::Instance* self, void**, zrn::Variable* result) {
  const auto* const person = dynamic_cast<const Person*>(CastToEntityAI(self));
  const PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  // A non-null brain implies a non-null person, so the later tests can use both. Captivity is a
  // counter and not a flag: at 2 it takes two decrements before this turns false.
  ResultBool(result, brain != nullptr && !person->IsDestroyed() &&
                         brain->lifeState != static_cast<int32_t>(LifeState::Dead) &&
                         brain->captive > 0);
}

void EntityGetVehicle(zrn::Instance* self, void**, zrn::Variable* result) {
  const auto* const person = dynamic_cast<const Person*>(CastToEntityAI(self));
  const PersonBrain* const brain = person != nullptr ? person->Brain() : nullptr;
  // Each link of person, brain and unit may be absent, and the first one missing makes the answer
  // null.
  const AIBrain* const unit = brain != nullptr ? brain->Unit() : nullptr;
  ResultObject(result, unit != nullptr ? unit->GetVehicleOrPerson() : nullptr);
}

void EntityGetAnimationPhase(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const EntityAI* const entity = CastToEntityAI(self);
  ResultFloat(result, entity != nullptr ? entity->GetAnimationSourcePhase(Text(arguments, 0)) : 0.0f);
}

void ItemSwitchOn(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // The receiver is cast straight to InventoryItem, so the call does nothing for other entities.
  if (auto* const item = dynamic_cast<InventoryItem*>(self)) item->SwitchOn(Int(arguments, 0) != 0);
}

void NativeCanSwapEntities(void** arguments, zrn::Variable* result) {
  // This is a global function without a receiver. An argument that is no EntityAI becomes null,
  // which CanSwapEntities refuses.
  ResultBool(result, CanSwapEntities(EntityArgument(arguments, 0), EntityArgument(arguments, 1)));
}

}  // namespace game
