/*
 * Looks a member up once, checks its kind and only then converts it, so a caller needs no checks
 * of its own. The handle is tested for null before the kind is asked.
 */
#include "config/param_readers.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

void ReadFloatArray(AutoArray<float>& array, const ParamEntry& entry, const char* name) {
  const ParamEntryPtr found = entry.FindEntry(name);
  if (!found || !found->IsArray()) return;
  const int n = found->GetSize();
  // Reached only for an array, so an empty one (n = 0) does clear the target, while an early
  // return above leaves the old items in place.
  array.Clear();
  array.Resize(n);
  for (int i = 0; i < n; ++i) array[i] = found->GetItem(i).GetFloat();
}

void ReadStringArray(AutoArray<RString>& array, const ParamEntry& entry, const char* name) {
  const ParamEntryPtr found = entry.FindEntry(name);
  if (!found || !found->IsArray()) return;
  const int n = found->GetSize();
  array.Clear();
  array.Resize(n);
  for (int i = 0; i < n; ++i) array[i] = found->GetItem(i).GetValue();
}

bool ReadBool(const ParamEntry& entry, const char* name, bool defaultValue) {
  const ParamEntryPtr found = entry.FindEntry(name);
  // The kind is tested, not the value: an integer 5 gives true, while a text or float member gives
  // the default.
  if (!found || !found->IsIntValue()) return defaultValue;
  return found->GetBool();
}

float ReadFloat(const ParamEntry& entry, const char* name, float defaultValue) {
  const ParamEntryPtr found = entry.FindEntry(name);
  if (!found || !found->IsFloatValue()) return defaultValue;
  return found->GetFloat();
}
