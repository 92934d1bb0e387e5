/*
 * Maps the modifier words in front of a declaration to flag bits. IsFunctionModifier and
 * IsVariableModifier decide how many tokens the declaration parser counts, and ModifierFlags goes
 * over such a run of tokens and ors the table's bits together. A word can be countable and still
 * carry no bits, so the two lists and the table are kept apart.
 */
#include "src/script/compiler/declaration_modifiers.h"

#include <cstring>
#include <iterator>

#include "src/system/cparser.h"
#include "src/system/parser_keywords.h"

namespace zrn {

namespace {

struct ModifierEntry {
  Keyword word;
  uint32_t variableFlags;
  uint32_t functionFlags;
};

// The two columns are separate bit sets and must not be mixed: 0x80 is local for a variable but
// volatile for a function, and 0x4000 is notnull or external. A zero means the word adds nothing
// to that kind of record.
constexpr ModifierEntry kModifiers[] = {
    {Keyword::kVolatile, 0, 0x80},   {Keyword::kPrivate, 0x2, 0x2},
    {Keyword::kEvent, 0, 0x100},     {Keyword::kNative, 0, 0x20},
    {Keyword::kOwned, 0x800, 0},     {Keyword::kOut, 0x1000, 0},
    {Keyword::kInout, 0x2000, 0},    {Keyword::kNotnull, 0x4000, 0},
    {Keyword::kLocal, 0x80, 0},      {Keyword::kAutoptr, 0x200, 0},
    {Keyword::kStatic, 0x4, 0x4},    {Keyword::kConst, 0x10, 0},
    {Keyword::kReference, 0x400, 0}, {Keyword::kProtected, 0x1, 0x1},
    {Keyword::kExternal, 0, 0x4000}, {Keyword::kOverride, 0, 0x1000},
};

constexpr Keyword kFunctionModifiers[] = {
    Keyword::kProto,    Keyword::kStatic,    Keyword::kVolatile, Keyword::kPrivate,
    Keyword::kNative,   Keyword::kProtected, Keyword::kEvent,    Keyword::kOwned,
    Keyword::kExternal, Keyword::kOverride,
};

constexpr Keyword kVariableModifiers[] = {
    Keyword::kOwned,   Keyword::kStatic,  Keyword::kConst,     Keyword::kOut,
    Keyword::kAutoptr, Keyword::kInout,   Keyword::kNotnull,   Keyword::kReference,
    Keyword::kLocal,   Keyword::kPrivate, Keyword::kProtected,
};

bool SameWord(const char* text, Keyword word) {
  const char* const keyword = KeywordText(word);
  return text == keyword ||
         (text != nullptr && keyword != nullptr && std::strcmp(text, keyword) == 0);
}

template <size_t N>
bool InList(const char* text, const Keyword (&list)[N]) {
  // Token texts of keywords are the table's own, so identity decides.
  for (const Keyword word : list) {
    if (text != nullptr && text == KeywordText(word)) return true;
  }
  return false;
}

}  // namespace

// The words "private static" give 0x2 | 0x4 = 0x6 in both sets; a repeated word changes nothing.
uint32_t ModifierFlags(uint32_t& functionFlags, const CParserToken* first, uint32_t count) {
  uint32_t variableFlags = 0;
  for (uint32_t i = 0; first != nullptr && i < count; ++i) {
    const char* const text = first[i].text;
    for (const ModifierEntry& entry : kModifiers) {
      if (SameWord(text, entry.word)) {
        variableFlags |= entry.variableFlags;
        functionFlags |= entry.functionFlags;
        break;
      }
    }
  }
  return variableFlags;
}

bool IsFunctionModifier(const char* text) {
  return InList(text, kFunctionModifiers);
}

bool IsVariableModifier(const char* text) {
  return InList(text, kVariableModifiers);
}

}  // namespace zrn
