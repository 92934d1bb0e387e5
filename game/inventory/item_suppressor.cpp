#include "game/inventory/item_suppressor.h"

#include <atomic>
#include <limits>

#include "config/param_entry.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"

namespace item_suppressor {
namespace {

const SuppressorWeapons gNoWeapons;
std::atomic<const SuppressorWeapons*> gWeapons{nullptr};

EntityType* MakeItemSuppressorType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ItemSuppressorType(entry);
}

}  // namespace
}  // namespace item_suppressor

const SuppressorWeapons& CurrentSuppressorWeapons() {
  const SuppressorWeapons* const installed = item_suppressor::gWeapons.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : item_suppressor::gNoWeapons;
}

// The layer is only pointed to and not owned, so it must outlive its use by readers, even after
// another one replaces it.
void InstallSuppressorWeapons(const SuppressorWeapons* weapons) {
  item_suppressor::gWeapons.store(weapons, std::memory_order_release);
}

void ItemSuppressorType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  soundIndex_ = static_cast<uint8_t>(RequiredInt(entry, "soundIndex"));
  // An armour of 200 gives a factor of 0.005.
  const float armor = RequiredFloat(entry, "barrelArmor");
  // An armour of 0 wears the barrel without end.
  barrelWearFactor_ = armor == 0.0f ? std::numeric_limits<float>::infinity() : 1.0f / armor;
}

void ItemSuppressorType::InitShape() {
  InventoryItemType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  // Comes after the base step because it needs the bound shape; a type without a model reads no
  // selection.
  if (GetShape() != nullptr && entry) fireAnimation_ = RequiredText(entry, "selectionFireAnim");
}

void ItemSuppressorType::DeinitShape() {
  if (GetShape() != nullptr) fireAnimation_ = RString();
  InventoryItemType::DeinitShape();
}

Object* ItemSuppressorType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "ItemSuppressor", nullptr)) {
    return scripted;
  }
  return new ItemSuppressor(this);
}

ItemSuppressor::~ItemSuppressor() { weapon_.Free(); }

void ItemSuppressor::OnItemAttached(EntityAI& parent) {
  // Any other parent leaves the reference null, so ShownFlash gives -1 there.
  weapon_ = CurrentSuppressorWeapons().IsWeapon(parent) ? &parent : nullptr;
  InventoryItem::OnItemAttached(parent);
}

void ItemSuppressor::OnItemDetached(EntityAI& parent) {
  // Drops the counted reference, which would otherwise keep naming the former weapon and showing
  // its flash.
  weapon_.Free();
  InventoryItem::OnItemDetached(parent);
}

int32_t ItemSuppressor::ShownFlash() const {
  if (weapon_ == nullptr) return -1;
  const int32_t flash = CurrentSuppressorWeapons().FireFlashIndex(*weapon_);
  return flash >= 0 ? flash : -1;
}

ItemSuppressor* CastToItemSuppressor(Object* object) {
  return object != nullptr && object->IsKindOf(NetworkObjectKind::ItemSuppressor)
             ? static_cast<ItemSuppressor*>(object)
             : nullptr;
}

void RegisterItemSuppressorTypes() {
  VehicleTypeClasses().Register("itemsuppressor", item_suppressor::MakeItemSuppressorType);
}
