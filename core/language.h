#pragma once
// The language the server runs in: its name, as the settings chose it, and
// the Windows primary language identifier that fonts and string tables are
// resolved for. Both are used from the main thread only.

#include <cstdint>

#include "core/strings/rstring.h"

inline constexpr int32_t kLanguageEnglish = 9;

// The identifier of a language name (ASCII case ignored). A name the table
// does not know writes "Unsupported language: %s" to the report log and
// gives English.
int32_t GetLanguageId(const char* name);

// Makes the language of that name current and returns its identifier.
int32_t SetLanguage(const char* name);
// The current language identifier; English until SetLanguage is called.
int32_t GetLanguage();

// The current language name; "English" until start-up reads the settings.
RString& CurrentLanguageName();
