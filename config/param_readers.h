#pragma once
// Typed reads of one configuration member with a fallback. A missing member,
// or one of another kind, gives the default (or leaves the target array as it
// was) without any message.

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class ParamEntry;

// When the member is an array: the target becomes its items read as floats.
void ReadFloatArray(AutoArray<float>& array, const ParamEntry& entry, const char* name);
// When the member is an array: the target becomes its items read as text.
void ReadStringArray(AutoArray<RString>& array, const ParamEntry& entry, const char* name);
// Only an integer member is read (as GetBool).
bool ReadBool(const ParamEntry& entry, const char* name, bool defaultValue);
// Only a float member is read; integers give the default too.
float ReadFloat(const ParamEntry& entry, const char* name, float defaultValue);
