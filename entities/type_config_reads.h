#pragma once
// How the entity types read their configuration keys: optional keys are
// looked up with base classes and leave their value when absent; required
// keys are read through the configuration tree's member access, which
// reports a missing key and reads it as zero, false or empty. Booleans are
// numbers rounded to the nearest integer and tested against 0.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class IParamArrayValue;

// A colour of four floats, r, g, b, a.
struct ConfigColor {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  bool operator==(const ConfigColor&) const = default;
};

// The number as a boolean.
bool ConfigBool(const ParamEntry& entry);
bool ConfigBool(const IParamArrayValue& value);

// Optional keys: true and the value stored when the class has the key.
bool TryReadInt(const ParamEntryPtr& cls, const char* name, int32_t& out);
bool TryReadFloat(const ParamEntryPtr& cls, const char* name, float& out);
bool TryReadBool(const ParamEntryPtr& cls, const char* name, bool& out);
bool TryReadText(const ParamEntryPtr& cls, const char* name, RString& out);
// Optional keys with a default for an absent key.
void ReadIntDefault(const ParamEntryPtr& cls, const char* name, int32_t& out, int32_t fallback);
void ReadBoolDefault(const ParamEntryPtr& cls, const char* name, bool& out, bool fallback);

// Required keys.
float RequiredFloat(const ParamEntryPtr& cls, const char* name);
int32_t RequiredInt(const ParamEntryPtr& cls, const char* name);
// Required keys of a value with a meaning (a count, a capacity, a mass, a
// speed): a value outside [lowest, highest], or one that is no finite
// number, gives the fallback with a line naming the class, the key, the
// value as written and the fallback; a missing key reads as zero, as above.
float RequiredFloatWithin(const ParamEntryPtr& cls, const char* name, float fallback, float lowest,
                          float highest);
int32_t RequiredIntWithin(const ParamEntryPtr& cls, const char* name, int32_t fallback,
                          int32_t lowest, int32_t highest);
bool RequiredBool(const ParamEntryPtr& cls, const char* name);
RString RequiredText(const ParamEntryPtr& cls, const char* name);
// An array of texts (a single text gives one element); empty otherwise.
AutoArray<RString> RequiredTexts(const ParamEntryPtr& cls, const char* name);
// The same for an optional key; false, the list unchanged, when absent.
bool TryReadTexts(const ParamEntryPtr& cls, const char* name, AutoArray<RString>& out);

// The colour of an array of four numbers, or of three with alpha 1; any
// other entry gives opaque white and false.
bool ReadColor(const ParamEntry& entry, ConfigColor& out);
// The vector of an array of three numbers; any other entry gives the zero
// vector and false.
bool ReadVector(const ParamEntry& entry, Vector3& out);
