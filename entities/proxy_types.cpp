/*
 * Loads the configuration of the three proxy types, creates their instances and holds the
 * process-wide slot table that turns slot names into ids. Each Load runs the base class first and
 * then reads its own entries; each CreateEntity tries the script class before the native object.
 * ProxyInventoryType resolves its names during Load, so the slot table must be installed before
 * such types are loaded: ids already stored are not looked up again.
 */
#include "entities/proxy_types.h"

#include <atomic>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "engine/engine.h"
#include "network/messages/network_object.h"
#include "objects/object_variants.h"

namespace {

class NoInventorySlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char*) const override {
    notice_.Report();
    return -1;
  }

 private:
  // Mutable because FindSlot is const yet has to report through it.
  mutable MissingHookNotice notice_{"The inventory slot table"};
};

const NoInventorySlots gNoInventorySlots;
// Not owned: nothing here frees a table, so an installed one must stay alive as long as it may be
// used.
std::atomic<const InventorySlotTable*> gInventorySlots{nullptr};

}  // namespace

const InventorySlotTable& CurrentInventorySlots() {
  const InventorySlotTable* const installed = gInventorySlots.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : gNoInventorySlots;
}

void InstallInventorySlots(const InventorySlotTable* table) { gInventorySlots.store(table, std::memory_order_release); }

void ProxyCrewType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityType::Load(entry, shapeNameOverride);
  crewPosition_ = entry.GetEntry("crewPosition")->GetInt();
}

Object* ProxyCrewType::CreateEntity(bool flag) {
  // The native object is made only when no scripted one comes back. Either way the caller receives
  // a raw pointer.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ProxyCrew", nullptr)) return scripted;
  return new ProxyCrew(GetShape(), this, CreationRecord{});
}

void ProxySubpartType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityType::Load(entry, shapeNameOverride);
  const Engine* const engine = GetDrawingEngine();
  // Without a drawing engine nothing is overridden. Otherwise level 29 keeps what the base class
  // loaded and level 30 switches skeletal animation on.
  if (engine != nullptr && engine->GetDeviceLevel() > 29) SetSkeletalAnimated();
}

Object* ProxySubpartType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ProxySubpart", nullptr)) return scripted;
  return new ProxySubpart(GetShape(), this, CreationRecord{});
}

// The single -1 also guarantees that slots_[0] exists when Load assigns a lone name to it.
ProxyInventoryType::ProxyInventoryType(const ParamEntryPtr& entry) : EntityType(entry, 0) { slots_.Add(-1); }

void ProxyInventoryType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityType::Load(entry, shapeNameOverride);
  const ParamEntryPtr slot = entry->FindEntry("inventorySlot");
  if (!slot) return;
  if (slot->IsArray()) {
    const int count = slot->GetSize();
    // An empty array leaves the list as it was, so a fresh type still has its one -1.
    if (count <= 0) return;
    slots_.Clear();
    slots_.Resize(count);
    // Positions match the array: a name the table does not know becomes -1 in place and is not
    // dropped.
    for (int k = 0; k < count; ++k) slots_[k] = CurrentInventorySlots().FindSlot(slot->GetItem(k).GetValue().CStr());
    return;
  }
  const RString name = slot->GetValueString();
  if (StrICmp(name.CStr(), "hands") == 0) {
    slots_[0] = kHandsSlot;
    return;
  }
  slots_[0] = -1;
  // An empty name deliberately means no slot, so it is not looked up or reported.
  if (name.IsEmpty()) return;
  slots_[0] = CurrentInventorySlots().FindSlot(name.CStr());
  if (slots_[0] < 0) LstF("Unknown inventory slot '%s' in class '%s'", name.CStr(), entry->GetContext().CStr());
}

Object* ProxyInventoryType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ProxyInventory", nullptr)) {
    return scripted;
  }
  return new ObjectTyped(GetShape(), this, CreationRecord{});
}

int32_t ProxyInventoryType::GetInventorySlot(int32_t index) const {
  // An index outside the list gives the same -1 as an unknown slot.
  return index >= 0 && index < slots_.Size() ? slots_[index] : -1;
}
