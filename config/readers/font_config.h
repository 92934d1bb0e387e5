#pragma once
// Fonts are configured per language: "CfgFonts" holds one class per language
// name, mapping a font name to the font that stands for it there.

#include <cstdint>

#include "core/strings/rstring.h"

struct FontDescription {
  RString name;
  // The language the font was resolved for.
  int32_t languageId = 0;
};

// The font configured for the name in the current language, or the name
// itself for English when the current language configures none.
FontDescription LoadFontConfig(const char* fontName);
