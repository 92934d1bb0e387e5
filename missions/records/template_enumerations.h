#pragma once
// The name tables of mission templates, markers and effects. Files store
// these values by name: reading compares without regard to ASCII case and
// takes the first row with the name, so later rows of a value are reading
// aliases only; writing takes the first row of the value. Each row's extra
// is the string-table key of its display text (none for player roles).

#include <cstdint>

#include "banks/streams/load_save_error.h"
#include "core/strings/enum_name_table.h"

class ParamArchive;

// How old the information about a placed unit is: 0 "ACTUAL" to 7
// "UNKNOWN".
enum class InfoAge : int32_t { Actual = 0, Unknown = 7 };
// Whether a player takes a placed unit: 0 none, 1 to 3 the player's own
// unit as commander, driver or gunner, 4 to 10 seats players may take.
enum class UnitPlayerRole : int32_t {
  NonPlayer = 0,
  PlayerCommander = 1,
  PlayerDriver = 2,
  PlayerGunner = 3,
  PlayCdg = 10,
};
// How a unit is placed when it is created.
enum class PlacementSpecial : int32_t { None = 0, Cargo = 1, Fly = 2, Form = 3, CanCollide = 4 };
enum class VehicleLock : int32_t { Unlocked = 0, Default = 1, Locked = 2, LockedPlayer = 3 };
enum class MarkerShape : int32_t { Icon = 0, Rectangle = 1, Ellipse = 2 };

const EnumName* GetInfoAgeNames();
const EnumName* GetUnitPlayerRoleNames();
const EnumName* GetPlacementSpecialNames();
// "UNCHANGED" to "STEALTH"; nothing on the server reads it.
const EnumName* GetTemplateCombatModeNames();
const EnumName* GetVehicleLockNames();
const EnumName* GetMarkerShapeNames();
// The kind of an effect's title, "NONE" to "TEXT"; the message carries the
// number.
const EnumName* GetTitleTypeNames();

// An enumerated member with a default, by name. Below the minimum version a
// load sets the default and a save writes nothing; a value equal to the
// default is not written; an absent entry loads the default. A text that no
// row has is logged ("%s: Unknown enum value %s") and loads INT_MIN without
// an error; saving a value no row has writes "ERROR" with a line.
LSError SerializeEnumMember(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                            int32_t defaultValue, const EnumName* table);

LSError SerializeInfoAge(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                         int32_t defaultValue);
LSError SerializeUnitPlayerRole(ParamArchive& archive, const char* name, int32_t& value,
                                int minVersion, int32_t defaultValue);
LSError SerializePlacementSpecial(ParamArchive& archive, const char* name, int32_t& value,
                                  int minVersion, int32_t defaultValue);
LSError SerializeVehicleLock(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                             int32_t defaultValue);
LSError SerializeMarkerShape(ParamArchive& archive, const char* name, int32_t& value, int minVersion,
                             int32_t defaultValue);
