/*
 * Converts the enumerated values of mission records to the names stored in files and back. Each
 * table is a static array that ends at a row with an empty name, and the typed wrappers at the
 * bottom merely hand their table to SerializeEnumMember. A save turns the number into a name and
 * the first load pass turns the name into a number; the archive supplies direction, version and
 * pass. Row order matters wherever a value or name repeats, since the first match wins.
 */
#include "missions/records/template_enumerations.h"

#include <memory>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"

const EnumName* GetInfoAgeNames() {
  // Built on the first call and kept until exit, so the returned pointer stays valid. The empty
  // name marks the end, not the -1, so a row added after the last one would never be found.
  static const EnumName names[] = {
      {0, "ACTUAL", "STR_AGE_ACTUAL"},   {1, "5 MIN", "STR_AGE_5MIN"},
      {2, "10 MIN", "STR_AGE_10MIN"},    {3, "15 MIN", "STR_AGE_15MIN"},
      {4, "30 MIN", "STR_AGE_30MIN"},    {5, "60 MIN", "STR_AGE_60MIN"},
      {6, "120 MIN", "STR_AGE_120MIN"},  {7, "UNKNOWN", "STR_AGE_UNKNOWN"},
      {-1, RString()},
  };
  return names;
}

// The digits in a name are not its value: "0" reads as 10, "2" as 1 and "-1" as 0. Values 1, 2, 3
// and 10 have several rows, and the first is what a save writes, so 10 goes out as "PLAY CDG"
// although "PLAY" reads as 10 too.
const EnumName* GetUnitPlayerRoleNames() {
  // Older files numbered the roles, and some wrote "2" for a commander: the
  // numeric rows read those files.
  static const EnumName names[] = {
      {0, "NONPLAY"},       {1, "PLAYER COMMANDER"}, {2, "PLAYER DRIVER"}, {3, "PLAYER GUNNER"},
      {4, "PLAY C"},        {5, "PLAY D"},           {6, "PLAY G"},        {7, "PLAY CD"},
      {8, "PLAY CG"},       {9, "PLAY DG"},          {10, "PLAY CDG"},     {10, "PLAY"},
      {1, "P1 COMMANDER"},  {2, "P1 DRIVER"},        {3, "P1 GUNNER"},     {1, "P2 COMMANDER"},
      {2, "P2 DRIVER"},     {3, "P2 GUNNER"},        {0, "-1"},            {10, "0"},
      {1, "1"},             {1, "2"},                {0, "-1.000000"},     {10, "0.000000"},
      {1, "1.000000"},      {1, "2.000000"},         {-1, RString()},
  };
  return names;
}

const EnumName* GetPlacementSpecialNames() {
  // The numbers must stay equal to those of PlacementSpecial, because the records hold them as
  // plain int32_t and nothing ties the two together.
  static const EnumName names[] = {
      {0, "NONE", "STR_SPECIAL_NONE"},   {1, "CARGO", "STR_SPECIAL_CARGO"},
      {2, "FLY", "STR_SPECIAL_FLYING"},  {3, "FORM", "STR_SPECIAL_FORM"},
      {4, "CAN_COLLIDE", "STR_SPECIAL_CAN_COLLIDE"}, {-1, RString()},
  };
  return names;
}

const EnumName* GetTemplateCombatModeNames() {
  static const EnumName names[] = {
      {0, "UNCHANGED", "STR_COMBAT_UNCHANGED"}, {1, "CARELESS", "STR_COMBAT_CARELESS"},
      {2, "SAFE", "STR_COMBAT_SAFE"},           {3, "AWARE", "STR_COMBAT_AWARE"},
      {4, "COMBAT", "STR_COMBAT_COMBAT"},       {5, "STEALTH", "STR_COMBAT_STEALTH"},
      {-1, RString()},
  };
  return names;
}

// Values follow VehicleLock. The name is the file text and the third column only a display key, so
// changing a name breaks existing files.
const EnumName* GetVehicleLockNames() {
  static const EnumName names[] = {
      {0, "UNLOCKED", "STR_VEHICLE_UNLOCKED"},
      {1, "DEFAULT", "STR_VEHICLE_DEFAULT"},
      {2, "LOCKED", "STR_VEHICLE_LOCKED"},
      {3, "LOCKEDPLAYER", "STR_VEHICLE_LOCKED_FOR_PLAYER"},
      {-1, RString()},
  };
  return names;
}

const EnumName* GetMarkerShapeNames() {
  static const EnumName names[] = {
      {0, "ICON", "STR_DISP_ARCMARK_ICON"},
      {1, "RECTANGLE", "STR_DISP_ARCMARK_RECT"},
      {2, "ELLIPSE", "STR_DISP_ARCMARK_ELLIPSE"},
      {-1, RString()},
  };
  return names;
}

// Other readers get the number rather than the name, so renumbering a row changes what they see
// even if files still load.
const EnumName* GetTitleTypeNames() {
  static const EnumName names[] = {
      {0, "NONE", "STR_TITTYPE_NONE"}, {1, "OBJECT", "STR_TITTYPE_OBJECT"},
      {2, "RES", "STR_TITTYPE_RESOURCE"}, {3, "TEXT", "STR_TITTYPE_TEXT"},
      {-1, RString()},
  };
  return names;
}

LSError SerializeEnumMember(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                            int32_t defaultValue, const EnumName* table) {
  // Only the first pass of a load may set the default here; a save leaves the value alone.
  if (archive.GetArVersion() < minVersion) {
    if (archive.IsLoading() && archive.GetPass() == 1) value = defaultValue;
    return LSOK;
  }
  if (archive.IsSaving()) {
    // Omitting the default is lossless only while loads pass the same default: a shape of 0 saved
    // with default 0 leaves no entry and comes back as whatever default the load is given.
    if (value == defaultValue) return LSOK;
    const RString text = EnumNameTable::GetName(table, value);
    if (!text.IsEmpty()) {
      RString written = text;
      return archive.SerializeString(name, written, minVersion);
    }
    // Counts the rows before the empty name for the log line: a lock of 9 is reported as "9 / 4".
    int rows = 0;
    while (!table[rows].name.IsEmpty()) ++rows;
    const ClassEntry* const current = archive.GetCurrentClass();
    LstF("Saving undefined enum value %d / %d, context %s", value, rows,
         current != nullptr ? current->GetContext(name).CStr() : name);
    RString error = "ERROR";
    return archive.SerializeString(name, error, minVersion);
  }
  // Later passes keep what the first pass read.
  if (archive.GetPass() != 1) return LSOK;
  const ClassEntry* const loaded = archive.GetCurrentClass();
  const std::unique_ptr<ClassEntry> found = loaded != nullptr ? loaded->FindEntry(name) : nullptr;
  if (found == nullptr) {
    value = defaultValue;
    return LSOK;
  }
  const RString text = found->GetValueString();
  // Case is ignored, so "5 min" gives 1 in the age table. An unknown text leaves kNotFound in the
  // value, not the default, and the load goes on, so users of the value must cope with a number
  // outside the enumeration.
  value = EnumNameTable::GetValue(table, text.CStr());
  if (value == EnumNameTable::kNotFound) {
    const ClassEntry* const current = archive.GetCurrentClass();
    LstF("%s: Unknown enum value %s", current != nullptr ? current->GetContext(name).CStr() : name,
         text.CStr());
  }
  return LSOK;
}

LSError SerializeInfoAge(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                         int32_t defaultValue) {
  return SerializeEnumMember(archive, name, value, minVersion, defaultValue, GetInfoAgeNames());
}

// Older texts are normalised by a load and save: "2" loads as 1 and is written back as "PLAYER
// COMMANDER", unless 1 is the default.
LSError SerializeUnitPlayerRole(ParamArchive& archive, const char* name, int32_t& value,
                                int minVersion, int32_t defaultValue) {
  return SerializeEnumMember(archive, name, value, minVersion, defaultValue,
                             GetUnitPlayerRoleNames());
}

LSError SerializePlacementSpecial(ParamArchive& archive, const char* name, int32_t& value,
                                  int minVersion, int32_t defaultValue) {
  return SerializeEnumMember(archive, name, value, minVersion, defaultValue,
                             GetPlacementSpecialNames());
}

LSError SerializeVehicleLock(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                             int32_t defaultValue) {
  return SerializeEnumMember(archive, name, value, minVersion, defaultValue, GetVehicleLockNames());
}

LSError SerializeMarkerShape(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                             int32_t defaultValue) {
  return SerializeEnumMember(archive, name, value, minVersion, defaultValue, GetMarkerShapeNames());
}
