#pragma once
// The engine's string bank: interns 8-bit texts as shared short strings, so
// that equal names (the element and attribute names of XML documents) share
// one block. Used by one thread at a time.

#include "core/zrn/short_string.h"
#include "src/system/name_hash_map.h"

namespace zrn {

class StringBankBase {
 public:
  StringBankBase() = default;
  virtual ~StringBankBase() = default;
  StringBankBase(const StringBankBase&) = delete;
  StringBankBase& operator=(const StringBankBase&) = delete;

  // Null for a null or empty text; otherwise the bank's string for it (one
  // more reference), created when missing.
  virtual ShortString Intern(const char* text);
  // The bank's string for text, or the null handle.
  ShortString Find(const char* text) const;
  uint32_t Count() const { return table_.UsedCount(); }

 private:
  // Each entry's key is its own string's characters.
  NameHashTable<ShortString> table_;
};

// The process-wide bank of the XML reader.
StringBankBase& TheEngineStringBank();

}  // namespace zrn
