#include "core/strings/interned_string.h"

#include "core/strings/string_bank.h"

InternedString::InternedString(const char* text) { InternString(*this, text); }

InternedString& InternedString::operator=(const char* text) { return InternString(*this, text); }

void InternedString::AssignFrom(RString source) { GlobalStringBank().Intern(handle_, source.CStr()); }

void InternedString::Release() { GlobalStringBank().ReleaseInterned(handle_); }

InternedString& InternString(InternedString& handle, const char* text) {
  GlobalStringBank().Intern(handle.handle_, text);
  return handle;
}
