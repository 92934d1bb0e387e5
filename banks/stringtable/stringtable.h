#pragma once
// One named string table: keys with the text of the current language. Keys
// keep the case in which they were read and compare without regard to the
// case of A to Z.

#include <utility>

#include "core/containers/map_string_to_class.h"
#include "core/strings/rstring.h"

struct StringtableEntry {
  RString key;
  RString text;
  uint32_t hash = 0;  // the key's case-folded hash

  const char* GetKey() const { return key.CStr(); }
};

template <>
struct IsTriviallyRelocatable<StringtableEntry> : std::true_type {};

class Stringtable {
 public:
  Stringtable(RString name, float priority) : name_(std::move(name)), priority_(priority) {}
  Stringtable(const Stringtable&) = delete;
  Stringtable& operator=(const Stringtable&) = delete;

  // A key already present keeps its first text; the repeat is reported.
  void Add(const RString& key, const RString& text);
  // The case-folded hash every table files a key under.
  static uint32_t KeyHash(const char* key) { return HashKeyFolded(key != nullptr ? key : ""); }
  // The entry of the key, or null.
  const StringtableEntry* Find(const char* key) const { return FindHashed(key, KeyHash(key)); }
  const StringtableEntry* FindHashed(const char* key, uint32_t hash) const;
  // Removes every entry.
  void Clear() { entries_.Clear(true); }

  const RString& Name() const { return name_; }
  float Priority() const { return priority_; }
  int Count() const { return entries_.NItems(); }

 private:
  struct EntryTraits : MapClassTraitsNoCase<StringtableEntry> {
    static uint32_t ItemHash(const StringtableEntry& entry) { return entry.hash; }
  };
  using Entries = MapStringToClass<StringtableEntry, AutoArray<StringtableEntry>, EntryTraits>;

  Entries entries_;
  RString name_;
  float priority_;
};
