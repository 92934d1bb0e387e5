/*
 * Recognises keywords and operators by walking a short chain of entries that share the text's
 * first byte. Spellings, chain nodes and names interned later live in one static buffer, so
 * freeing it ends them all together. The lookups, except IsKeywordBufferText, build the table on
 * demand, and a match returns the table's own pointer.
 */
#include "src/system/parser_keywords.h"

#include <cstring>
#include <memory>
#include <new>

#include "src/system/static_buffer.h"

namespace zrn {
namespace {

constexpr uint32_t kKeywordBufferSize = 8192;
constexpr auto kKeywordCount = static_cast<size_t>(Keyword::kCount);

// The order must follow the Keyword enum, whose values index the texts. It also decides matches:
// an operator must stand before its own prefixes, as "<<=" before "<<" before "<", or the shorter
// one would win.
constexpr const char* kKeywordSpellings[kKeywordCount] = {
    "#include", "#define",  "#ifdef",  "#ifndef",   "#else",    "#endif",   "//",        "/*",
    "*/",       "++",       "--",      "<<=",       ">>=",      "<<",       ">>",        "-=",
    "+=",       "*=",       "/=",      "|=",        "^=",       "<=",       ">=",        "&=",
    "!=",       "==",       "||",      "&&",        "|",        ">",        "<",         "=",
    "&",        "^",        "-",       "+",         "*",        "/",        "(",         ")",
    "{",        "}",        ",",       ";",         "::",       ":",        "[",         "]",
    ".",        "!",        "~",       "%",         "sizeof",   "\\",       "#",         "proto",
    "goto",     "debug",    "typedef", "continue",  "event",    "notnull",  "reference", "new",
    "thread",   "class",    "enum",    "for",       "foreach",  "while",    "if",        "extends",
    "return",   "switch",   "case",    "else",      "break",    "delete",   "static",    "const",
    "local",    "volatile", "private", "protected", "native",   "owned",    "out",       "inout",
    "autoptr",  "auto",     "modded",  "external",  "override", "__LINE__", "__FILE__"};

// A bucket entry, allocated in the table's own buffer.
struct KeywordNode {
  // The buffer's copy rather than the literal, so that IsKeywordBufferText holds for it.
  const char* text;
  KeywordNode* next;
  uint32_t length;
};

struct KeywordTable {
  // Also tells whether the table is built: null means not yet, or freed.
  std::unique_ptr<IStaticBuffer> buffer;
  KeywordNode* buckets[256] = {};
  const char* texts[kKeywordCount] = {};
};

KeywordTable& Table() {
  static KeywordTable table;
  return table;
}

bool IsWordLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool Build(KeywordTable& table) {
  table.buffer = CreateStaticBuffer(kKeywordBufferSize, false);
  if (table.buffer == nullptr || table.buffer->Size() == 0) {
    table.buffer.reset();
    return false;
  }
  // The last node of each chain, so that entries are appended and keep registration order.
  KeywordNode* tails[256] = {};
  for (size_t i = 0; i < kKeywordCount; ++i) {
    const char* const spelling = kKeywordSpellings[i];
    const auto length = static_cast<uint32_t>(std::strlen(spelling));
    // The extra byte copies the terminating zero, which makes the text usable as a C string.
    const auto* const text =
        static_cast<const char*>(table.buffer->AllocCopy(length + 1, spelling));
    void* const place = table.buffer->Alloc(sizeof(KeywordNode));
    auto* const node = new (place) KeywordNode{text, nullptr, length};
    const auto bucket = static_cast<unsigned char>(spelling[0]);
    if (tails[bucket] == nullptr) {
      table.buckets[bucket] = node;
    } else {
      tails[bucket]->next = node;
    }
    tails[bucket] = node;
    table.texts[i] = text;
  }
  return true;
}

}  // namespace

bool EnsureKeywordTable() {
  KeywordTable& table = Table();
  return table.buffer != nullptr || Build(table);
}

// Clearing the pointers along with the buffer keeps stale texts from being handed out; the next
// EnsureKeywordTable builds everything anew, possibly at other addresses.
void FreeKeywordTable() {
  KeywordTable& table = Table();
  table.buffer.reset();
  std::memset(table.buckets, 0, sizeof table.buckets);
  std::memset(table.texts, 0, sizeof table.texts);
}

// Null when the table cannot be built, since the texts are then still null. kCount is not a valid
// argument.
const char* KeywordText(Keyword keyword) {
  EnsureKeywordTable();
  return Table().texts[static_cast<size_t>(keyword)];
}

bool IsKeywordBufferText(const char* text) {
  const KeywordTable& table = Table();
  return table.buffer != nullptr && table.buffer->Contains(text);
}

const char* InternInKeywordBuffer(const char* text, uint32_t length) {
  if (!EnsureKeywordTable()) return nullptr;
  return Table().buffer->InternN(text, length);
}

const char* MatchSymbol(const char* text, const char* limit, uint32_t& length) {
  // The limit is tested first because the bucket lookup reads the first character.
  if (text >= limit || !EnsureKeywordTable()) return nullptr;
  const auto available = static_cast<size_t>(limit - text);
  for (const KeywordNode* node = Table().buckets[static_cast<unsigned char>(*text)];
       node != nullptr; node = node->next) {
    const uint32_t n = node->length;
    if (n > available || std::memcmp(node->text, text, n) != 0) continue;
    // For "foreach", the entry "for" is passed over because "r" and "e" are both letters, and the
    // walk goes on to "foreach". An entry ending exactly at limit has no next character to read.
    if (n < available && IsWordLetter(node->text[n - 1]) && IsWordLetter(text[n])) continue;
    length = n;
    return node->text;
  }
  return nullptr;
}

const char* MatchSymbol(const char* text, uint32_t& length) {
  if (!EnsureKeywordTable()) return nullptr;
  // An empty text selects bucket 0, which stays empty because no spelling starts with a zero, so
  // the answer is null.
  for (const KeywordNode* node = Table().buckets[static_cast<unsigned char>(*text)];
       node != nullptr; node = node->next) {
    // Compares up to the entry's end; a shorter text differs at its zero.
    const uint32_t n = node->length;
    if (std::strncmp(node->text, text, n) != 0) continue;
    // Reading text[n] stays within the string: its first n characters equalled the entry's and so
    // held no zero.
    if (IsWordLetter(node->text[n - 1]) && IsWordLetter(text[n])) continue;
    length = n;
    return node->text;
  }
  return nullptr;
}

}  // namespace zrn
