#include "banks/stringtable/localized_string.h"

#include <cstring>
#include <string>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"

RString LocalizedString::Get() const {
  return kind == kStringtableKey ? LocalizeStringByName(text.CStr()) : text;
}

void LocalizedStringArray::SetFormat(int32_t kind, const RString& text) {
  if (Empty()) Resize(1);
  (*this)[0] = LocalizedString{text, kind};
}

void LocalizedStringArray::AddArgument(int32_t kind, const RString& text) {
  Add(LocalizedString{text, kind});
}

RString FormatLocalizedString(const LocalizedStringArray& array) {
  if (array.Empty()) {
    ErrF("No localization format string");
    return RString();
  }
  const RString format = array[0].Get();
  AutoArray<RString> arguments;
  for (int i = 1; i < array.Size(); ++i) arguments.Add(array[i].Get());
  const char* p = format.CStr();
  if (std::strchr(p, '%') == nullptr) return format;

  std::string result;
  int nextArgument = 0;
  for (const char* percent = std::strchr(p, '%'); percent != nullptr;
       percent = std::strchr(p, '%')) {
    result.append(p, percent);
    const char next = percent[1];
    if (next == '%') {
      result.push_back('%');
      p = percent + 2;
    } else if (next == 's') {
      if (nextArgument < arguments.Size()) result.append(arguments[nextArgument++].CStr());
      p = percent + 2;
    } else {
      // The character after a lone '%' stays as ordinary text.
      p = percent + 1;
    }
  }
  result.append(p);
  return RString(result.c_str());
}
