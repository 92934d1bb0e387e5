#pragma once
// The addons a mission needs against the addons present (the classes of
// CfgPatches), and the lists a template works out for itself from its units
// and its world. Names compare without regard to ASCII case throughout.

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class ArcadeTemplate;

// The most names a mission's addon list keeps; the rest are refused with one
// line naming where they came from.
inline constexpr int kMaxMissionAddons = 1024;
// Cuts the list to kMaxMissionAddons with that line; true when it was cut.
bool CapMissionAddons(AutoArray<RString>& addons, const char* source);

// Appends every name of the list that no CfgPatches class has, in list
// order, and logs them ("Missing addons detected:", then "  %s" each).
// Without CfgPatches nothing is missing.
void FindMissingAddons(const AutoArray<RString>& addons, AutoArray<RString>& missing);
// True when nothing is missing; otherwise warns with MissingAddonsMessage.
bool CheckMissionAddons(const AutoArray<RString>& addons);
// The localized "STR_MSG_ADDON_MISSING"; the names are not part of it.
RString MissingAddonsMessage(const AutoArray<RString>& addons);
// Adds the addons every unit of the template needs, then the world class's
// owner addon.
void CollectRequiredAddons(const ArcadeTemplate& mission, const char* worldName,
                           AutoArray<RString>& addons);
// Recomputes "addOnsAuto" and brings "addOns" up to date: automatic entries
// no unit needs any more leave it, new ones join, names typed by hand stay.
void UpdateAutoAddons(ArcadeTemplate& mission, const char* worldName);
// Removes the first element equal to the name; false when there is none.
bool DeleteStringValue(AutoArray<RString>& list, const RString& name);
