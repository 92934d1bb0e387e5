/*
 * Looks texts up in one table and adds a string only on a miss, so a repeated text returns the
 * stored one.
 */
#include "src/system/string_bank.h"

namespace zrn {

ShortString StringBankBase::Intern(const char* text) {
  if (text == nullptr || text[0] == 0) return ShortString();
  if (const ShortString* const found = table_.FindValue(text)) return *found;
  ShortString created = ShortString::FromChars(text, -1);
  if (created.IsNull()) return created;
  // Key by the stored string's characters, since the caller's buffer may not outlive this call.
  table_.Insert(created.Chars(), created);
  return created;
}

ShortString StringBankBase::Find(const char* text) const {
  ShortString found;
  if (text != nullptr) table_.Find(text, found);
  return found;
}

StringBankBase& TheEngineStringBank() {
  static StringBankBase bank;
  return bank;
}

}  // namespace zrn
