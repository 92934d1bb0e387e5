/*
 * Connects AmmoType to two shared hooks: the maker that builds a type from a configuration entry,
 * and the source that answers for hit values.
 */
#include "game/weapons/ammunition/ammunition_start_up.h"

#include "entities/type_creation.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/ammunition/ammo_values_source.h"

namespace ammunition_start_up {
namespace {

EntityType* MakeAmmoType(const ParamEntryPtr& entry) { return new AmmoType(entry); }

}  // namespace
}  // namespace ammunition_start_up

void InstallAmmunition() {
  InstallAmmoTypeMaker(&ammunition_start_up::MakeAmmoType);
  // Static because its address is handed on and has to outlive this call.
  static AmmoTypeValues values;
  InstallAmmoValues(&values);
}
