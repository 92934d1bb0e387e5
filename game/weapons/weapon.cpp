#include "game/weapons/weapon.h"

#include <algorithm>

#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/weapon_type.h"

Weapon::Weapon(WeaponType* type) : InventoryItem(type), weaponType_(type) {
  if (type == nullptr) return;
  muzzles_.resize(static_cast<size_t>(type->MuzzleCount()));
  for (int32_t i = 0; i < type->MuzzleCount(); ++i) muzzles_[static_cast<size_t>(i)].Init(this, i, type->Muzzle(i));
}

Weapon::~Weapon() = default;

void Weapon::Simulate(float deltaT, int32_t listIndex) {
  InventoryItem::Simulate(deltaT, listIndex);
  CoolDown(deltaT);
}

Muzzle* Weapon::GetMuzzle(int32_t index) {
  return index >= 0 && index < MuzzleCount() ? &muzzles_[static_cast<size_t>(index)] : nullptr;
}

const Muzzle* Weapon::GetMuzzle(int32_t index) const {
  return index >= 0 && index < MuzzleCount() ? &muzzles_[static_cast<size_t>(index)] : nullptr;
}

int32_t Weapon::MagazineSlotOf(int32_t muzzle) const {
  if (muzzle < 0 || muzzle >= WeaponType::kMagazineSlotMuzzles) return -1;
  const InventorySlots& slots = slots_ != nullptr ? *slots_ : GameInventorySlots();
  return slots.StandardId(static_cast<StandardSlot>(static_cast<int32_t>(StandardSlot::Magazine) + muzzle));
}

Magazine* Weapon::GetMagazineOfMuzzle(int32_t muzzle) const {
  if (muzzle < 0 || muzzle >= MuzzleCount()) return nullptr;
  const int32_t slot = MagazineSlotOf(muzzle);
  if (slot < 0) return nullptr;
  EntityAI* const attached = FindAttachment(slot);
  return attached != nullptr && attached->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<Magazine*>(attached)
                                                                                 : nullptr;
}

int32_t Weapon::MuzzleOfMagazineSlot(int32_t slotId) const {
  if (slotId < 0) return -1;
  for (int32_t muzzle = 0; muzzle < WeaponType::kMagazineSlotMuzzles; ++muzzle) {
    if (MagazineSlotOf(muzzle) == slotId) return muzzle;
  }
  return -1;
}

int32_t Weapon::FindMuzzleForMagazine(const EntityAI* magazine) const {
  if (magazine == nullptr || weaponType_ == nullptr || !magazine->IsKindOf(NetworkObjectKind::Magazine)) return -1;
  const MagazineType* const type = static_cast<const Magazine*>(magazine)->Type();
  if (type == nullptr) return -1;
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    const Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    if (muzzle.magazineWanted != nullptr && muzzle.magazineWanted.Get() != magazine) continue;
    if (GetMagazineOfMuzzle(i) != nullptr || MagazineSlotOf(i) < 0) continue;
    if (muzzle.type != nullptr && muzzle.type->IsMagazineAccepted(type)) return i;
  }
  return -1;
}

bool Weapon::CanAttachMagazine(const EntityAI* magazine, int32_t slotId) const {
  return MuzzleOfMagazineSlot(slotId) != -1 && FindMuzzleForMagazine(magazine) != -1;
}

void Weapon::SetCurrentMuzzleAndMode(int32_t muzzle, int32_t mode) {
  currentMuzzle = muzzle;
  if (Muzzle* const record = GetMuzzle(muzzle)) record->currentMode = mode;
}

void Weapon::HeatUp() { gunHeatFactor = std::min(gunHeatFactor + kHeatPerShot, 1.0f); }

void Weapon::CoolDown(float seconds) {
  if (seconds > 0.0f) gunHeatFactor = std::max(gunHeatFactor - seconds * kCoolingPerSecond, 0.0f);
}
