#include "game/weapons/item_megaphone.h"

#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "entities/entity_creation.h"
#include "entities/entity_user_actions.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/item_transmitter.h"

namespace item_megaphone {
namespace {

EntityType* MakeItemMegaphoneType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemMegaphoneType(entry);
}

}  // namespace
}  // namespace item_megaphone

void ItemMegaphoneType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  range_ = FloatOr(entry, "range", kDefaultRange);
  gain_ = FloatOr(entry, "gain", kDefaultGain);
}

Object* ItemMegaphoneType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemMegaphone", nullptr))
    return scripted;
  return new ItemMegaphone(this);
}

void ItemMegaphone::GetActions(const ActionCollector& collect, EntityAI* person) {
  // Only the person who holds or carries it switches it: another standing
  // close by is offered nothing.
  const bool own = person != nullptr && (InInventoryTreeOf(*this, *person) || HierarchyRoot() == person);
  if (own && HasEnergy()) {
    UIAction entry;
    entry.action = Ref<Action>(
        new ActionBasic(IsOn() ? action_type::kTransmitterOff : action_type::kTransmitterOn, this));
    entry.hideOnUse = true;
    collect(entry);
  }
  InventoryItem::GetActions(collect, person);
}

void ItemMegaphone::PerformAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case action_type::kTransmitterOn:
    case action_type::kTransmitterOff:
      // The switch itself leaves a megaphone already in that state as it is.
      SwitchOn(action.Type() == action_type::kTransmitterOn);
      return;
    default:
      InventoryItem::PerformAction(action, person);
  }
}

void RegisterItemMegaphoneTypes() {
  // The switch actions' requests are rebuilt by the transmitters' shared
  // registration.
  VehicleTypeClasses().Register("itemmegaphone", item_megaphone::MakeItemMegaphoneType);
}
