#include "entities/weapons_state.h"

#include <atomic>

#include "entities/entity_ai.h"
#include "entities/entity_type_links.h"

namespace weapons_state {

WeaponItems standIn;
std::atomic<WeaponItems*> installed{nullptr};

}  // namespace weapons_state

bool WeaponItems::IsWeapon(const EntityAI& item) const { return item.IsKindOf(NetworkObjectKind::Weapon); }

bool WeaponItems::IsMagazine(const EntityAI& item) const { return item.IsKindOf(NetworkObjectKind::Magazine); }

WeaponMode WeaponItems::FirstUsableMode(const WeaponsState&) const {
  ReportAbsentOnce("A weapon holder's first usable weapon mode", "none is chosen");
  return {};
}

WeaponItems& CurrentWeaponItems() {
  WeaponItems* const items = weapons_state::installed.load();
  return items != nullptr ? *items : weapons_state::standIn;
}

void InstallWeaponItems(WeaponItems* items) { weapons_state::installed.store(items); }

WeaponMode WeaponsState::CurrentMode() const {
  auto* const weapon = dynamic_cast<EntityAI*>(weapon_.Get());
  if (weapon == nullptr) return {};
  return WeaponMode{weapon, muzzle_, mode_};
}

bool WeaponsState::SelectMode(EntityAI* weapon, int32_t muzzle, int32_t mode) {
  if (weapon == nullptr || muzzle < 0 || mode < 0 || !CurrentWeaponItems().IsWeapon(*weapon)) return false;
  weapon_.Set(weapon);
  muzzle_ = muzzle;
  mode_ = mode;
  return true;
}

void WeaponsState::ReselectMode() {
  const WeaponMode current = CurrentMode();
  if (!current.IsValid() || !SelectMode(current.weapon, current.muzzle, current.mode)) ClearMode();
}

void WeaponsState::SelectValidMode() {
  const WeaponMode current = CurrentMode();
  if (current.IsValid() && CurrentWeaponItems().IsWeapon(*current.weapon)) return;
  const WeaponMode first = CurrentWeaponItems().FirstUsableMode(*this);
  if (!SelectMode(first.weapon, first.muzzle, first.mode)) ClearMode();
}

void WeaponsState::ClearMode() {
  weapon_ = NetworkTrackerRef();
  muzzle_ = -1;
  mode_ = -1;
}
