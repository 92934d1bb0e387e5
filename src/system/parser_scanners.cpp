/*
 * Recognizes numbers, identifiers, quoted strings and blanks at one spot of a text and reports
 * where the piece ends. The scanners keep no state between calls: the position goes in as a
 * pointer and comes back moved, and null leaves the caller free to try another scanner. They test
 * against end before reading a character, so the text needs no terminator. The type is written
 * only when the result is not null.
 */
#include "src/system/parser_scanners.h"

namespace zrn {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexLetter(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

const char* TokenTypeName(int type) {
  // Indexed by the type's value, so the order must follow CParserTokenType.
  static constexpr const char* kNames[] = {"",       "hexadecimal",   "number",
                                           "symbol", "quoted string", "string"};
  return type >= 0 && type <= kTokenString ? kNames[type] : "";
}

const char* ScanNumber(const char* text, const char* end, int16_t& type) {
  if (text >= end || (*text != '-' && !IsDigit(*text))) return nullptr;
  int integerDigits = 0;
  int fractionDigits = 0;
  bool minusAllowed = true;
  bool pointSeen = false;
  bool hexadecimal = false;
  bool exponentSeen = false;
  bool leadingZero = *text == '0';
  const char* p = text;
  while (p < end && *p != 0) {
    const char c = *p;
    if (c == 'x' && leadingZero) {
      hexadecimal = true;
      leadingZero = false;
    } else if (c == '-' && minusAllowed && integerDigits == 0) {
      minusAllowed = false;
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
    } else if (IsDigit(c) || (hexadecimal && IsHexLetter(c))) {
      // Hexadecimal digits count as fraction digits: "0x1F" ends with one integer digit, its
      // leading zero, and two fraction digits. Testing them before the exponent keeps an "e"
      // inside a hexadecimal number a digit.
      if (!pointSeen && !hexadecimal) {
        ++integerDigits;
      } else {
        ++fractionDigits;
      }
    } else if (c == 'e' && !exponentSeen) {
      exponentSeen = true;
      if (p + 1 < end && p[1] == '-') ++p;
    } else if (c == '_') {
      return nullptr;
    } else {
      break;
    }
    ++p;
  }
  // Turns down "5." as well as a bare "0x", as neither has counted a fraction digit.
  if ((pointSeen || hexadecimal) && fractionDigits == 0) return nullptr;
  if (integerDigits == 0) return nullptr;
  type = hexadecimal ? kTokenHexadecimal : kTokenNumber;
  return p;
}

const char* ScanWord(const char* text, const char* end, int16_t& type) {
  if (text >= end) return nullptr;
  if (IsLetter(*text)) {
    const char* p = text + 1;
    while (p < end && (IsLetter(*p) || IsDigit(*p))) ++p;
    type = kTokenString;
    return p;
  }
  if (*text != '"') return nullptr;
  const char* p = text + 1;
  while (p < end) {
    const char c = *p;
    if (c == '"') {
      type = kTokenQuotedString;
      return p + 1;
    }
    if (c == 0 || c == '\n' || c == '\r') break;
    // Steps over the backslash and its partner together, so an escaped quote does not close the
    // string and the second of two backslashes escapes nothing.
    if (c == '\\' && p + 1 < end) {
      const char next = p[1];
      if (next == '\t' || next == '\n' || next == '\r' || next == '"' || next == '\'' ||
          next == '\\') {
        p += 2;
        continue;
      }
    }
    ++p;
  }
  type = kTokenUnclosedString;
  return p;
}

const char* SkipSpaces(const char* text, const char* end, int& width) {
  const char* p = text;
  for (; p < end; ++p) {
    if (*p == ' ') {
      width += 1;
    } else if (*p == '\t') {
      width += 3;
    } else {
      break;
    }
  }
  return p;
}

}  // namespace zrn
