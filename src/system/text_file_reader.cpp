/*
 * Splits engine text into typed tokens while moving the caller's cursor forward through one
 * writable buffer. Peeking skips blanks and classifies the next character without changing
 * anything; reading does the same and then consumes the token. Numbers, words and quoted strings
 * are terminated by writing a zero into the buffer, so a stretch once read cannot be read again as
 * it was. The number readers peek first, which leaves the cursor in place when something else
 * follows.
 */
#include "src/system/text_file_reader.h"

#include <cstdlib>

#include "src/system/parser_keywords.h"

namespace zrn {
namespace {

bool IsTextDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsWordStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsWordCharacter(char c) {
  return IsWordStart(c) || IsTextDigit(c);
}

// Spaces, tabs, line ends and // comments, which run to the end of their line.
const char* SkipBlank(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++p;
    } else if (c == '/' && p + 1 < end && p[1] == '/') {
      while (p < end && *p != '\n') ++p;
    } else {
      break;
    }
  }
  return p;
}

// Expects a position already past blanks and comments. The order of the tests settles overlaps: a
// keyword made of letters is a symbol, because the table is asked before the word test.
int PeekAt(const char* p, const char* end) {
  if (p >= end || *p == 0) return kTextEnd;
  const char c = *p;
  if (c == '"') return kTextQuoted;
  if (c == '#') return kTextDirective;
  if (c == '$') return kTextVariable;
  if (c == '-' || c == '.' || IsTextDigit(c)) return kTextNumber;
  if (c == '{') return kTextOpenBrace;
  if (c == '}') return kTextCloseBrace;
  uint32_t length = 0;
  if (MatchSymbol(p, end, length) != nullptr) return kTextSymbol;
  if (IsWordStart(c)) return kTextWord;
  return kTextEnd;
}

// A run of word characters; the character behind it becomes the terminator
// and is skipped (unless it is the end of the text).
int ReadWord(char*& cursor, char* end, const char*& text) {
  char* p = cursor;
  while (p < end && IsWordCharacter(*p)) ++p;
  text = cursor;
  if (p < end) {
    *p = 0;
    cursor = p + 1;
  } else {
    cursor = end;
  }
  return kTextWord;
}

}  // namespace

int PeekTextToken(const char* text, const char* end) {
  return PeekAt(SkipBlank(text, end), end);
}

int ReadTextToken(char*& cursor, char* end, const char*& text, int type) {
  // The cursor moves past blanks and comments even when the read then returns 0.
  cursor = const_cast<char*>(SkipBlank(cursor, end));
  if (cursor >= end || *cursor == 0) return kTextEnd;
  if (type == 0) type = PeekAt(cursor, end);
  switch (type) {
    case kTextNumber: {
      // Only white space ends a number, so "1.5e-3" stays one token and is left to the conversion
      // to interpret.
      char* p = cursor;
      while (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
      text = cursor;
      if (p < end) {
        *p = 0;
        cursor = p + 1;
      } else {
        cursor = end;
      }
      return kTextNumber;
    }
    case kTextSymbol: {
      uint32_t length = 0;
      const char* const symbol = MatchSymbol(cursor, end, length);
      if (symbol == nullptr) return kTextEnd;
      // Points to the keyword's own text instead of the buffer. No terminator is written, so the
      // character right behind the symbol is still there for the next read.
      text = symbol;
      cursor += length;
      return kTextSymbol;
    }
    case kTextQuoted: {
      char* in = cursor + 1;
      // The string is compacted in place: an escaped quote loses its backslash, so out falls
      // behind in and never overtakes it. The buffer text a\"b becomes a"b, with its zero written
      // one place before the closing quote.
      char* out = in;
      text = in;
      while (in < end && *in != '"' && *in != 0) {
        if (*in == '\\' && in + 1 < end && in[1] == '"') ++in;
        *out++ = *in++;
      }
      const bool closed = in < end && *in == '"';
      if (out < end) *out = 0;
      // A string without its closing quote uses up the rest of the text.
      cursor = closed ? in + 1 : end;
      return kTextWord;
    }
    case kTextWord:
      // Asking for a word by type does not consult the keyword table, so a caller can read as a
      // word what peeking calls a symbol.
      if (!IsWordStart(*cursor)) return kTextEnd;
      return ReadWord(cursor, end, text);
    case kTextDirective: {
      // '#' and a token that reads as a word: an identifier or a quoted string.
      const char* const next = SkipBlank(cursor + 1, end);
      const int inner = PeekAt(next, end);
      if (inner != kTextWord && inner != kTextQuoted) return kTextEnd;
      cursor = const_cast<char*>(next);
      // Passing the inner type, which is a word or a quoted string, keeps this recursion to a
      // single level. Blanks may stand between '#' and its name, unlike after '$'.
      ReadTextToken(cursor, end, text, inner);
      return kTextDirective;
    }
    case kTextVariable:
      ++cursor;
      if (cursor >= end || !IsWordStart(*cursor)) return kTextEnd;
      ReadWord(cursor, end, text);
      return kTextVariable;
    case kTextOpenBrace:
    case kTextCloseBrace:
      text = KeywordText(type == kTextOpenBrace ? Keyword::kOpenBrace : Keyword::kCloseBrace);
      ++cursor;
      return type;
    default:
      return kTextEnd;
  }
}

bool ReadTextFloat(char*& cursor, char* end, float& value) {
  if (PeekTextToken(cursor, end) != kTextNumber) return false;
  const char* text = nullptr;
  if (ReadTextToken(cursor, end, text, kTextNumber) != kTextNumber) return false;
  // The conversion needs the terminator that ReadTextToken has just written, or it could run on
  // into later text.
  value = static_cast<float>(std::strtod(text, nullptr));
  return true;
}

bool ReadTextInt(char*& cursor, char* end, int32_t& value) {
  if (PeekTextToken(cursor, end) != kTextNumber) return false;
  const char* text = nullptr;
  if (ReadTextToken(cursor, end, text, kTextNumber) != kTextNumber) return false;
  // The conversion stops at the first character that is no digit, while the cursor is already past
  // the whole token: "2.7" gives 2 and the ".7" is gone.
  value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

// Reading "1 2 x" with a count of 3 stores two values and returns 2, with the cursor still before
// the x. Values from the returned index on are not written.
uint32_t ParseFloats(char*& cursor, char* end, uint32_t count, float* values) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadTextFloat(cursor, end, values[i])) return i;
  }
  return count;
}

}  // namespace zrn
