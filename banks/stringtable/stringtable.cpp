#include "banks/stringtable/stringtable.h"

#include "core/diagnostics.h"

void Stringtable::Add(const RString& key, const RString& text) {
  if (Find(key.CStr()) != nullptr) {
    LstF("Item %s listed twice", key.CStr());
    return;
  }
  entries_.Add(StringtableEntry{key, text});
}

const StringtableEntry* Stringtable::Find(const char* key) const {
  const StringtableEntry& entry = entries_.Get(key);
  return Entries::IsNull(entry) ? nullptr : &entry;
}
