/*
 * Looks a font up by language and name; if a step finds nothing usable, the requested name itself
 * is returned, marked as English whatever the current language is. A null name is treated as
 * empty.
 */
#include "config/readers/font_config.h"

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/language.h"

FontDescription LoadFontConfig(const char* fontName) {
  const char* const name = fontName != nullptr ? fontName : "";
  const ParamEntryPtr fonts = GlobalConfig().FindEntry("CfgFonts");
  if (fonts && fonts->IsClass()) {
    const ParamEntryPtr language = fonts->FindEntry(CurrentLanguageName().CStr());
    if (language && language->IsClass()) {
      const ParamEntryPtr font = language->FindEntry(name);
      if (font && !font->IsClass()) return {font->GetValueText(), GetLanguage()};
    }
  }
  return {RString(name), kLanguageEnglish};
}
