/*
 * Reads single configuration keys into plain values. The optional readers use FindEntry and report
 * absence through their result, while the required ones use GetEntry, which yields an error entry
 * for a missing key, and turn that into zero, false or empty. Booleans, text lists, colours and
 * vectors go through shared conversions, so a key reads alike whichever way it was looked up.
 */
#include "entities/type_config_reads.h"

#include <cmath>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"

namespace type_config_reads {
namespace {

// The finite test comes first because lround has no defined result for infinity or NaN; both read
// as false. Halves round away from zero: 0.4 gives false, 0.5 and -0.5 give true.
bool RoundedNonZero(float value) { return std::isfinite(value) && std::lround(value) != 0; }

// An array gives one text per item in order, a text value gives a list of one, and a plain number
// or a class gives an empty list.
AutoArray<RString> TextsOf(const ParamEntry& entry) {
  AutoArray<RString> texts;
  if (entry.IsArray()) {
    const int count = entry.GetSize();
    // The length is known, so room is made once before the items are added.
    texts.Realloc(count);
    for (int i = 0; i < count; ++i) texts.Add(entry.GetItem(i).GetValue());
  } else if (entry.IsTextValue()) {
    texts.Add(entry.GetValueString());
  }
  return texts;
}

}  // namespace
}  // namespace type_config_reads

bool ConfigBool(const ParamEntry& entry) { return type_config_reads::RoundedNonZero(entry.GetFloat()); }
bool ConfigBool(const IParamArrayValue& value) { return type_config_reads::RoundedNonZero(value.GetFloat()); }

// The optional readers leave out untouched when the key is absent, so a caller can put its default
// there beforehand.
bool TryReadInt(const ParamEntryPtr& cls, const char* name, int32_t& out) {
  const ParamEntryPtr found = cls->FindEntry(name);
  if (!found) return false;
  out = found->GetInt();
  return true;
}

bool TryReadFloat(const ParamEntryPtr& cls, const char* name, float& out) {
  const ParamEntryPtr found = cls->FindEntry(name);
  if (!found) return false;
  out = found->GetFloat();
  return true;
}

bool TryReadBool(const ParamEntryPtr& cls, const char* name, bool& out) {
  const ParamEntryPtr found = cls->FindEntry(name);
  if (!found) return false;
  out = ConfigBool(*found);
  return true;
}

bool TryReadText(const ParamEntryPtr& cls, const char* name, RString& out) {
  const ParamEntryPtr found = cls->FindEntry(name);
  if (!found) return false;
  out = found->GetValueString();
  return true;
}

void ReadIntDefault(const ParamEntryPtr& cls, const char* name, int32_t& out, int32_t fallback) {
  // The fallback covers an absent key alone; a key that is present is stored whatever its value.
  if (!TryReadInt(cls, name, out)) out = fallback;
}

void ReadBoolDefault(const ParamEntryPtr& cls, const char* name, bool& out, bool fallback) {
  if (!TryReadBool(cls, name, out)) out = fallback;
}

// A missing key has been reported by the lookup; its value is zero or
// empty, without a second report of reading the error entry.
float RequiredFloat(const ParamEntryPtr& cls, const char* name) {
  const ParamEntryPtr found = cls.GetEntry(name);
  return found->IsError() ? 0.0f : found->GetFloat();
}
int32_t RequiredInt(const ParamEntryPtr& cls, const char* name) {
  const ParamEntryPtr found = cls.GetEntry(name);
  return found->IsError() ? 0 : found->GetInt();
}
float RequiredFloatWithin(const ParamEntryPtr& cls, const char* name, float fallback, float lowest,
                          float highest) {
  const ParamEntryPtr found = cls.GetEntry(name);
  // The range test applies to a written value only. With lowest 1 and fallback 5, a written 0
  // gives 5 but a missing key gives 0, so callers must be ready for zero even when it lies outside
  // the range.
  return found->IsError() ? 0.0f : FloatWithin(*cls, *found, name, fallback, lowest, highest);
}
int32_t RequiredIntWithin(const ParamEntryPtr& cls, const char* name, int32_t fallback,
                          int32_t lowest, int32_t highest) {
  const ParamEntryPtr found = cls.GetEntry(name);
  return found->IsError() ? 0 : IntWithin(*cls, *found, name, fallback, lowest, highest);
}
bool RequiredBool(const ParamEntryPtr& cls, const char* name) {
  const ParamEntryPtr found = cls.GetEntry(name);
  // The error test must come first, as ConfigBool would read the error entry.
  return !found->IsError() && ConfigBool(*found);
}
RString RequiredText(const ParamEntryPtr& cls, const char* name) {
  const ParamEntryPtr found = cls.GetEntry(name);
  return found->IsError() ? RString() : found->GetValueString();
}

AutoArray<RString> RequiredTexts(const ParamEntryPtr& cls, const char* name) {
  const ParamEntryPtr found = cls.GetEntry(name);
  return found->IsError() ? AutoArray<RString>() : type_config_reads::TextsOf(*found);
}

bool TryReadTexts(const ParamEntryPtr& cls, const char* name, AutoArray<RString>& out) {
  const ParamEntryPtr found = cls->FindEntry(name);
  if (!found) return false;
  // A key that is present replaces the whole list, with an empty one when it holds neither an
  // array nor a text.
  out = type_config_reads::TextsOf(*found);
  return true;
}

bool ReadColor(const ParamEntry& entry, ConfigColor& out) {
  // Anything but an array counts as zero items and so fails the length test below, without GetSize
  // being asked.
  const int count = entry.IsArray() ? entry.GetSize() : 0;
  if (count != 3 && count != 4) {
    // Overwrites the caller's value even on failure, unlike the optional readers above.
    out = ConfigColor{};
    return false;
  }
  out.r = entry.GetItem(0).GetFloat();
  out.g = entry.GetItem(1).GetFloat();
  out.b = entry.GetItem(2).GetFloat();
  out.a = count == 4 ? entry.GetItem(3).GetFloat() : 1.0f;
  return true;
}

bool ReadVector(const ParamEntry& entry, Vector3& out) {
  // Exactly three items are required; a longer array is refused, not cut short.
  if (!entry.IsArray() || entry.GetSize() != 3) {
    out = Vector3(0.0f, 0.0f, 0.0f);
    return false;
  }
  out = Vector3(entry.GetItem(0).GetFloat(), entry.GetItem(1).GetFloat(), entry.GetItem(2).GetFloat());
  return true;
}
