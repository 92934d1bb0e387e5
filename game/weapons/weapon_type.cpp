/*
 * Builds the shared type of a weapon class from config and ties its muzzles and fire flash
 * selection to the model's life. Load reads the item part first, then the weapon's values, then
 * the muzzles, and last adds a magazine slot for each of the first three. InitShape and InitLevel
 * run the item's step before the weapon's own, and their Deinit counterparts go in reverse, so the
 * weapon's part is released while the item's is still there. CreateEntity makes the weapons that
 * refer back to this type.
 */
#include "game/weapons/weapon_type.h"

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/type_config_reads.h"
#include "entities/type_creation.h"
#include "game/inventory/inventory_slots.h"
#include "game/weapons/weapon.h"
#include "textures/texture.h"

namespace weapon_type {
namespace {

// Construction reads none of the weapon's values; the type has no muzzles until Load runs.
EntityType* MakeWeaponType(const ParamEntryPtr& entry) { return new WeaponType(entry); }

}  // namespace
}  // namespace weapon_type

// The position in the table is the result, so its order must match the kWeaponSimulation
// constants. Case is ignored: "binocular" gives 1. A null name gives the unknown kind.
int32_t WeaponSimulationFromName(const char* name) {
  static constexpr const char* kNames[] = {"Weapon", "Binocular", "NVGoggles", "CMLauncher"};
  for (int32_t kind = 0; kind < 4; ++kind) {
    if (name != nullptr && StrICmp(name, kNames[kind]) == 0) return kind;
  }
  return kWeaponSimulationUnknown;
}

// The shot mark is set here, so it holds even for a class without NoiseShoot.
WeaponType::WeaponType(const ParamEntryPtr& entry) : InventoryItemType(entry) { noiseShoot_.shot = true; }

WeaponType::~WeaponType() = default;

void WeaponType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  // Without a class the weapon's members keep the values they had.
  if (!entry || !entry->IsClass()) return;
  if (const ParamEntryPtr noise = entry->FindEntry("NoiseShoot"); noise && noise->IsClass()) noiseShoot_.Load(*noise);
  scope_ = RequiredInt(entry, "scope");
  type_ = RequiredInt(entry, "type");
  picture_ = RequiredText(entry, "picture");
  libTextDesc_ = entry.GetEntry("Library").GetEntry("libTextDesc")->GetValueString();
  simulation_ = WeaponSimulationFromName(RequiredText(entry, "simulation").CStr());
  fireLightDuration_ = RequiredFloat(entry, "fireLightDuration");
  fireLightIntensity_ = RequiredFloat(entry, "fireLightIntensity");
  // Optional values are set to their default before the read, so a reload doesn't keep the earlier
  // class's value.
  fireSmokeDuration_ = 0.1f;
  TryReadFloat(entry, "fireSmokeDuration", fireSmokeDuration_);
  // In grams; beyond a tonne is a typing slip.
  weight_ = RequiredFloatWithin(entry, "weight", 0.0f, 0.0f, 1e6f);
  weaponInfoType_.clear();
  if (const ParamEntryPtr info = entry->FindEntry("weaponInfoType")) {
    // One name or an array of names both end up as a list.
    if (info->IsArray()) {
      for (int i = 0; i < info->GetSize(); ++i) weaponInfoType_.push_back(info->GetItem(i).GetValue());
    } else {
      weaponInfoType_.push_back(info->GetValueString());
    }
  }
  shotFromTurret_ = false;
  TryReadBool(entry, "shotFromTurret", shotFromTurret_);
  RString uiPicture;
  TryReadText(entry, "uiPicture", uiPicture);
  uiPicture_ = uiPicture.IsEmpty() ? Ref<Texture>() : LoadTexture(NormalizeFileName(uiPicture.CStr(), ".paa").CStr());
  canDrop_ = true;
  TryReadBool(entry, "canDrop", canDrop_);
  dexterity_ = 1.0f;
  TryReadFloat(entry, "dexterity", dexterity_);
  value_ = 1.0f;
  TryReadFloat(entry, "value", value_);
  isBow_ = StrICmp(AnimClass().c_str(), "bow") == 0;
  fireAnimationSelection_ = RString();
  TryReadText(entry, "selectionFireAnim", fireAnimationSelection_);
  // Only the names are stored here; InitLevel looks them up in each level of the model.
  fireSection_.SetSelectionNames(fireAnimationSelection_.CStr(), "");

  muzzles_.clear();
  for (const RString& muzzleName : RequiredTexts(entry, "muzzles")) {
    // The name "this" makes the weapon's own class serve as the muzzle class.
    const ParamEntryPtr muzzleClass =
        StrICmp(muzzleName.CStr(), "this") == 0 ? entry : entry.GetEntry(muzzleName.CStr());
    Ref<MuzzleType> muzzle(new MuzzleType());
    if (!muzzleClass->IsError() && muzzleClass->IsClass()) muzzle->Load(muzzleClass, OwnerBank(), GetClassName());
    // A muzzle whose class is missing is still added, unloaded, so muzzle indices stay equal to
    // positions in the "muzzles" list.
    muzzles_.push_back(muzzle);
  }
  // Has to follow the loop above, because it goes by the muzzle count.
  AddMagazineSlots(GameInventorySlots());
}

// Appends to the item's attachments and clears nothing there.
void WeaponType::AddMagazineSlots(const InventorySlots& slots) {
  std::vector<AttachmentSlotInfo>& attachments = MutableInventory().attachments;
  for (int32_t muzzle = 0; muzzle < MuzzleCount(); ++muzzle) {
    if (muzzle >= kMagazineSlotMuzzles) {
      // The slot bank has no fourth magazine slot to give.
      if (!slotsReported_) LstF("Weapon %s: muzzle %d has no magazine slot", GetClassName().CStr(), muzzle);
      // With five muzzles the log names muzzle 3, and muzzle 4 is passed over silently.
      slotsReported_ = true;
      continue;
    }
    // Relies on the magazine slots being consecutive enumerators: muzzle 2 takes Magazine + 2.
    const auto standard = static_cast<StandardSlot>(static_cast<int32_t>(StandardSlot::Magazine) + muzzle);
    AttachmentSlotInfo info;
    info.slotId = slots.StandardId(standard);
    // For an id of -1 the entry is still added with its default priority, keeping one entry per
    // muzzle up to the third.
    if (info.slotId != -1) info.priority = slots.StandardPriority(standard);
    attachments.push_back(std::move(info));
  }
}

void WeaponType::InitShape() {
  InventoryItemType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (entry && entry->IsClass()) {
    // The class is only reported; nothing is read from it.
    if (const ParamEntryPtr animations = entry->FindEntry("Animations"); animations && animations->IsClass()) {
      LstF("Obsolete class Animations defined in %s", GetClassName().CStr());
    }
  }
  for (const Ref<MuzzleType>& muzzle : muzzles_) muzzle->InitShape(GetShape());
}

void WeaponType::InitLevel(int32_t level) {
  InventoryItemType::InitLevel(level);
  // Without a model there is nothing to search, and the section is left as it was.
  if (LODShape* const model = GetShape()) {
    fireSection_.FindSelection(*model, level, fireSection_.Name(), fireSection_.Alternative());
  }
}

void WeaponType::DeinitLevel(int32_t level) {
  fireSection_.ResetLevel(level);
  InventoryItemType::DeinitLevel(level);
}

void WeaponType::DeinitShape() {
  for (const Ref<MuzzleType>& muzzle : muzzles_) muzzle->DeinitShape();
  InventoryItemType::DeinitShape();
}

Object* WeaponType::CreateEntity(bool flag) {
  // A null result means no script object was made, and the native weapon takes over. The flag
  // matters only to the scripted path.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "Weapon", nullptr)) return scripted;
  return new Weapon(this);
}

// The pointer is borrowed from the type's own reference, which Load drops; a caller that keeps it
// longer needs its own Ref.
MuzzleType* WeaponType::Muzzle(int32_t index) const {
  if (index < 0 || index >= MuzzleCount()) return nullptr;
  return muzzles_[static_cast<size_t>(index)].Get();
}

// Hands over the maker function; no type is created yet.
void RegisterWeaponTypes() { InstallWeaponTypeMaker(&weapon_type::MakeWeaponType); }
