/*
 * Reads the "Melee" member class of an entity type into a shared parameter object.
 * ReadCloseRangePars checks that the class exists, creates the object and hands it to Load, which
 * copies the plain values, resolves the ammunition through a type bank and the sounds through the
 * action sound bank. Bad ammunition is logged and does not stop the loading.
 */
#include "game/inventory/close_range_pars.h"

#include <utility>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "entities/vehicle_type_bank.h"

namespace close_range_pars {
namespace {

// An absent key and an empty name both leave the reference as it was, so a second Load cannot
// clear a sound this way.
void ReadSound(const ParamEntry& cls, const char* key, Ref<ActionSounds>& out) {
  const ParamEntryPtr found = cls.FindEntry(key);
  if (!found) return;
  const RString name = found->GetValueString();
  if (!name.IsEmpty()) out = TheActionSoundsBank().New(name);
}

}  // namespace
}  // namespace close_range_pars

void CloseRangePars::Load(const ParamEntry& meleeClass, VehicleTypeBank* bank) {
  if (!meleeClass.IsClass()) return;
  const ParamEntry& cls = meleeClass;
  if (const ParamEntryPtr found = cls.FindEntry("range")) range = found->GetFloat();
  if (const ParamEntryPtr found = cls.FindEntry("swingTime")) swingTime = found->GetFloat();
  if (const ParamEntryPtr found = cls.FindEntry("useCursor")) useCursor = found->GetBool();
  if (const ParamEntryPtr found = cls.FindEntry("action")) action = found->GetValueString();
  if (const ParamEntryPtr found = cls.FindEntry("ammo")) {
    const RString name = found->GetValueString();
    VehicleTypeBank& types = bank != nullptr ? *bank : GVehicleTypeBank();
    const Ref<EntityType> type(types.New(name.CStr(), ""));
    // The cast of a null type is null as well, so the tests below look at the type first: a
    // missing class and a class of the wrong kind get different messages.
    auto* const ammunition = dynamic_cast<AmmoType*>(type.Get());
    if (type == nullptr) {
      LstF("No ammo class %s for %s", name.CStr(), cls.GetContext().CStr());
    } else if (ammunition == nullptr) {
      LstF("Class %s is not ammo for %s", name.CStr(), cls.GetContext().CStr());
    }
    // Runs after a failed lookup too, so a key with a bad class clears earlier ammunition while an
    // absent key keeps it. The field takes its own reference before the local one goes out of
    // scope.
    ammo = ammunition;
  }
  const std::pair<const char*, Ref<ActionSounds>*> sounds[] = {
      {"actionSounds", &actionSounds},       {"soundIdle", &soundIdle},
      {"soundIdlePowered", &soundIdlePowered}, {"soundSwitchOn", &soundSwitchOn},
      {"soundSwitchOff", &soundSwitchOff},   {"soundSwitchOnFail", &soundSwitchOnFail},
      {"soundUse", &soundUse},               {"soundUsePowered", &soundUsePowered}};
  for (const auto& [key, field] : sounds) close_range_pars::ReadSound(cls, key, *field);
}

Ref<CloseRangePars> ReadCloseRangePars(const ParamEntryPtr& typeClass, VehicleTypeBank* bank) {
  if (!typeClass || !typeClass->IsClass()) return Ref<CloseRangePars>();
  const ParamEntryPtr melee = typeClass->FindEntry("Melee");
  // A "Melee" entry that is not a class counts as none. An empty class still yields an object,
  // with the field defaults such as range 0.
  if (!melee || !melee->IsClass()) return Ref<CloseRangePars>();
  Ref<CloseRangePars> pars(new CloseRangePars);
  pars->Load(*melee, bank);
  return pars;
}
