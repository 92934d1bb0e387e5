/*
 * Turns two name arrays of a configuration class into typed references and derives the longest
 * firing range from them. Load replaces both lists, resolving names through a type bank, and
 * GetMaxRange walks weapons, muzzles and modes anew at each call, so it reflects the latest Load.
 */
#include "game/weapons/type_weapon_lists.h"

#include <algorithm>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "entities/vehicle_type_bank.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_mode_type.h"

namespace type_weapon_lists {
namespace {

// The slots of the array, each the bank's type of its class when that is a
// T, else empty.
template <class T>
std::vector<Ref<T>> SlotsOf(const ParamEntry& typeClass, const char* key, VehicleTypeBank& bank) {
  std::vector<Ref<T>> slots;
  const ParamEntryPtr array = typeClass.FindEntry(key);
  if (!array || !array->IsArray()) return slots;
  slots.resize(static_cast<size_t>(std::max(array->GetSize(), 0)));
  for (int i = 0; i < array->GetSize(); ++i) {
    const RString name = array->GetItem(i).GetValue();
    if (name.IsEmpty()) continue;
    EntityType* const type = bank.New(name.CStr());
    // A type of another class casts to null, which leaves slot i empty; an empty name does the
    // same, so three names with a blank in the middle still give three slots.
    slots[static_cast<size_t>(i)] = Ref<T>(dynamic_cast<T*>(type));
  }
  return slots;
}

}  // namespace
}  // namespace type_weapon_lists

void TypeWeaponLists::Load(const ParamEntry& typeClass, VehicleTypeBank& bank) {
  weapons_ = type_weapon_lists::SlotsOf<WeaponType>(typeClass, "weapons", bank);
  magazines_ = type_weapon_lists::SlotsOf<MagazineType>(typeClass, "magazines", bank);
}

void TypeWeaponLists::Load(const ParamEntry& typeClass) {
  Load(typeClass, GVehicleTypeBank());
}

float TypeWeaponLists::GetMaxRange() const {
  float range = 0.0f;
  for (const Ref<WeaponType>& weapon : weapons_) {
    if (weapon.IsNull()) continue;
    for (int32_t m = 0; m < weapon->MuzzleCount(); ++m) {
      const MuzzleType* const muzzle = weapon->Muzzle(m);
      // A muzzle without magazines adds no range. Otherwise its largest mode counts: modes of 300
      // and 800 give 800.
      if (muzzle == nullptr || muzzle->magazines.empty()) continue;
      for (int32_t mode = 0; mode < muzzle->ModeCount(); ++mode) {
        if (const WeaponModeType* const fire = muzzle->Mode(mode))
          range = std::max(range, fire->maxRange);
      }
    }
  }
  return range;
}
