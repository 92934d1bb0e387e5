#pragma once
// The name tables of the World's numbered settings that scripts and saves
// name: save kinds, mission end modes and combat modes. Each ends with a row
// whose name is empty; names compare without regard to ASCII case.

#include <cstdint>

#include "core/strings/enum_name_table.h"
#include "core/strings/rstring.h"

// Save kinds; the row's extra is the save file's name before the product's
// save extension ("autosave.", "save.", ...).
const EnumName* GetSaveKindNames();
// Mission end modes: 0 "CONTINUE" to 9 "END6".
const EnumName* GetMissionEndModeNames();
// Combat modes: -1 "NO CHANGE" to 4 "RED"; the row's extra is the string id
// of the mode's localized name.
const EnumName* GetCombatModeNames();

// Game modes: 0 "NETWARE" (the networked game), 1 "ARCADE", 2 "INTRO";
// "NORMAL" and "TRAINING" read as 1 too.
const EnumName* GetGameModeNames();

RString MissionEndModeName(int32_t value);
// EnumNameTable::kNotFound for a name in no row.
int32_t MissionEndModeValue(const char* name);
