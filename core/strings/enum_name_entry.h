#pragma once
// One row of a table that names the values of an enum for scripts,
// configuration and saves. A table is a row per value, closed by a row of
// value -1 with a null name.

#include <cstdint>

#include "core/strings/interned_string.h"

struct EnumNameEntry {
  int32_t value;
  InternedString name;
  const char* text = nullptr;
};
