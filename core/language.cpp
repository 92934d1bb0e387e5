/*
 * Maps language names to identifiers through a fixed table and holds the current identifier. The
 * name behind CurrentLanguageName is separate state that callers change through the returned
 * reference; SetLanguage does not update it, nor does changing it alter the identifier.
 */
#include "core/language.h"

#include "core/diagnostics.h"
#include "core/strings/c_string.h"

namespace {

struct LanguageRow {
  const char* name;
  int32_t id;
};

constexpr LanguageRow kLanguages[] = {
    {"Chinese", 4},     {"Czech", 5},      {"Danish", 6},         {"Dutch", 19},
    {"English", 9},     {"Finnish", 11},   {"French", 12},        {"German", 7},
    {"Greek", 8},       {"Hungarian", 14}, {"Icelandic", 15},     {"Italian", 16},
    {"Japanese", 17},   {"Korean", 18},    {"Norwegian", 20},     {"Polish", 21},
    {"Portuguese", 22}, {"Russian", 25},   {"SerboCroatian", 26}, {"Slovak", 27},
    {"Spanish", 10},    {"Swedish", 29},   {"Turkish", 31},
};

int32_t currentLanguage = kLanguageEnglish;

}  // namespace

int32_t GetLanguageId(const char* name) {
  // Null is replaced so that both the comparison and the log call receive a valid string.
  const char* const text = name != nullptr ? name : "";
  for (const LanguageRow& row : kLanguages) {
    if (StrICmp(row.name, text) == 0) return row.id;
  }
  LstF("Unsupported language: %s", text);
  return kLanguageEnglish;
}

int32_t SetLanguage(const char* name) {
  // An unknown name switches to English; it does not keep the previous language.
  currentLanguage = GetLanguageId(name);
  return currentLanguage;
}

int32_t GetLanguage() {
  return currentLanguage;
}

RString& CurrentLanguageName() {
  static RString name("English");
  return name;
}
