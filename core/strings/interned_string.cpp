#include "core/strings/interned_string.h"

#include "core/strings/string_bank.h"

InternedString::InternedString(const char* text) { InternString(*this, text); }

InternedString& InternedString::operator=(const char* text) { return InternString(*this, text); }

void InternedString::AssignFrom(RString source) { TheStringBank().Intern(handle_, source.CStr()); }

void InternedString::Release() { TheStringBank().ReleaseInterned(handle_); }

InternedString& InternString(InternedString& handle, const char* text) {
  TheStringBank().Intern(handle.handle_, text);
  return handle;
}
