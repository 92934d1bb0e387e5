#pragma once
// Texts that are either plain or a string table key, and formats built from
// them: item 0 of a LocalizedStringArray is the format, the rest are its
// arguments.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

struct LocalizedString {
  enum Kind : int32_t { kPlainText = 0, kStringtableKey = 1 };

  RString text;
  int32_t kind = kPlainText;

  // The key's text for a key; the text itself otherwise.
  RString Get() const;
};

class LocalizedStringArray : public AutoArray<LocalizedString> {
 public:
  // Replaces the format (item 0), adding it when the array is empty.
  void SetFormat(int32_t kind, const RString& text);
  void AddArgument(int32_t kind, const RString& text);
};

// The format with "%s" replaced by the arguments in order (nothing once
// they are used up) and "%%" by "%"; '%' before any other character is
// dropped. An empty array is reported and gives a null text.
RString FormatLocalizedString(const LocalizedStringArray& array);
