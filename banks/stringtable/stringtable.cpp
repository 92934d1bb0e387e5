#include "banks/stringtable/stringtable.h"

#include "core/diagnostics.h"

void Stringtable::Add(const RString& key, const RString& text) {
  const uint32_t hash = KeyHash(key.CStr());
  if (FindHashed(key.CStr(), hash) != nullptr) {
    LstF("Item %s listed twice", key.CStr());
    return;
  }
  entries_.AddHashed(StringtableEntry{key, text, hash}, hash);
}

const StringtableEntry* Stringtable::FindHashed(const char* key, uint32_t hash) const {
  const StringtableEntry& entry = entries_.GetHashed(key, hash);
  return Entries::IsNull(entry) ? nullptr : &entry;
}
