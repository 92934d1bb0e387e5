#pragma once
// The names under which scripts, configuration and archives know the
// entity events, the World's mission events and the entity list
// categories. Each table is a row per value in value order, closed by a
// row with a null name; a value no row holds answers the one shared
// "ERROR" name, which callers recognise by its buffer, not its text.

#include <cstdint>

#include "core/strings/enum_name_entry.h"
#include "core/strings/interned_string.h"

inline constexpr int32_t kMissionEventCount = 6;
inline constexpr int32_t kEntityListCategoryCount = 5;

const EnumNameEntry* GetEntityEventNames();
const EnumNameEntry* GetMissionEventNames();
const EnumNameEntry* GetEntityListCategoryNames();

// The shared answer for a value a table does not hold.
const InternedString& EnumNameNotFound();
// The first row with the value, scanning until the closing row.
const InternedString& GetEnumTableName(const EnumNameEntry* table, int32_t value);
inline bool IsEnumNameNotFound(const InternedString& name) { return name == EnumNameNotFound(); }

const InternedString& GetEntityEventName(int32_t value);
const InternedString& GetMissionEventName(int32_t value);
// `category` is the entity's category byte.
const InternedString& GetEntityListCategoryName(int32_t category);
