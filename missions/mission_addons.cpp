/*
 * Checks a mission's addon names against CfgPatches and rebuilds the list a template derives from
 * its units and world. CheckMissionAddons turns what FindMissingAddons finds into a warning, while
 * UpdateAutoAddons relies on CollectRequiredAddons and on the previous automatic list. No state is
 * kept here: the functions change the caller's or the template's lists.
 */
#include "missions/mission_addons.h"

#include <strings.h>

#include "banks/stringtable/stringtable_set.h"
#include "config/global_config.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "missions/arcade_template.h"
#include "world/world.h"

bool CapMissionAddons(AutoArray<RString>& addons, const char* source) {
  // Exactly 1024 names pass untouched; with 1025 the last one is dropped.
  if (addons.Size() <= kMaxMissionAddons) return false;
  LstF("%s: more than %d addons, the rest are refused", source, kMaxMissionAddons);
  addons.Resize(kMaxMissionAddons);
  return true;
}

void FindMissingAddons(const AutoArray<RString>& addons, AutoArray<RString>& missing) {
  // The preload comes first, so the search below sees CfgPatches as it stands afterwards.
  if (World* const world = GetWorld()) world->PreloadAddons(addons, RString(""));
  const ParamEntryPtr patches = GlobalConfig().FindEntry("CfgPatches");
  if (!patches || !patches->IsClass()) return;
  const int members = patches->GetEntryCount();
  for (const RString& name : addons) {
    bool present = false;
    for (int i = 0; i < members && !present; ++i) {
      present = strcasecmp(patches->GetEntryByIndex(i)->GetName().CStr(), name.CStr()) == 0;
    }
    // An absent name listed twice is added twice.
    if (!present) missing.Add(name);
  }
  if (missing.Size() == 0) return;
  LstF("Missing addons detected:");
  for (const RString& name : missing) LstF("  %s", name.CStr());
}

bool CheckMissionAddons(const AutoArray<RString>& addons) {
  AutoArray<RString> missing;
  FindMissingAddons(addons, missing);
  if (missing.Size() == 0) return true;
  WarningMessageF("%s", MissingAddonsMessage(missing).CStr());
  return false;
}

RString MissingAddonsMessage(const AutoArray<RString>&) {
  return LocalizeStringByName("STR_MSG_ADDON_MISSING");
}

void CollectRequiredAddons(const ArcadeTemplate& mission, const char* worldName,
                           AutoArray<RString>& addons) {
  for (const MissionUnit& unit : mission.Units()) unit.CollectAddons(addons);
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  // The units' addons are already in the list here, so an unknown world costs only its owner
  // addon.
  if (!worlds || !worlds->IsClass() || worldName == nullptr || *worldName == '\0') return;
  const ParamEntryPtr world = worlds->FindEntry(worldName);
  if (!world) return;
  const RString owner = world->GetOwnerName();
  if (!owner.IsEmpty()) AddUniqueName(addons, owner);
}

void UpdateAutoAddons(ArcadeTemplate& mission, const char* worldName) {
  // Copied before Clear, which empties the list that the reference below names. With A, B before
  // and B, C needed now, A leaves "addOns", C joins, and a name in neither list is untouched.
  const AutoArray<RString> previous = mission.AutoAddons();
  AutoArray<RString>& automatic = mission.AutoAddons();
  automatic.Clear();
  CollectRequiredAddons(mission, worldName, automatic);
  AutoArray<RString>& addons = mission.Addons();
  for (const RString& name : previous) {
    bool stillNeeded = false;
    for (const RString& needed : automatic) {
      stillNeeded = stillNeeded || strcasecmp(needed.CStr(), name.CStr()) == 0;
    }
    if (!stillNeeded) DeleteStringValue(addons, name);
  }
  for (const RString& name : automatic) AddUniqueName(addons, name);
}

bool DeleteStringValue(AutoArray<RString>& list, const RString& name) {
  for (int i = 0; i < list.Size(); ++i) {
    if (strcasecmp(list[i].CStr(), name.CStr()) == 0) {
      // Returning at once means the loop never goes on over shifted elements.
      list.Delete(i);
      return true;
    }
  }
  return false;
}
