#pragma once
// Addresses a class of the global configuration by a path text such as
// "cfg/CfgVehicles/Car": the first element must be "cfg" (ASCII case
// ignored); the rest is resolved class by class, as far as it goes.

#include "config/param_entry_ptr.h"

// The null pair for an empty text, a text without "/" or another first
// element.
ParamEntryPtr FindConfigEntryByPath(const char* path);
