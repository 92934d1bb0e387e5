#pragma once
// The reads the AI's configuration loaders share: a boolean with its default
// when the key is absent, a member that is a class, a text. Numbers are read
// with FloatOr (config/readers/float_readers.h).

#include <string>

#include "config/param_entry.h"
#include "config/param_entry_ptr.h"

namespace zrn {

// A boolean reads as an integer whose low byte decides.
inline bool AIBoolOr(const ParamEntry& owner, const char* key, bool fallback) {
  const ParamEntryPtr entry = owner.FindEntry(key);
  return entry ? (entry->GetInt() & 0xFF) != 0 : fallback;
}

// Null unless the member exists and is a class.
inline ParamEntryPtr AIClassMember(const ParamEntry& owner, const char* name) {
  ParamEntryPtr entry = owner.FindEntry(name);
  return entry && entry->IsClass() ? entry : ParamEntryPtr();
}

inline ParamEntryPtr AIClassMember(const ParamEntry& owner, const std::string& name) {
  return AIClassMember(owner, name.c_str());
}

inline std::string AITextOf(const ParamEntryPtr& entry) {
  return entry ? std::string(entry->GetValueString().CStr()) : std::string();
}

}  // namespace zrn
