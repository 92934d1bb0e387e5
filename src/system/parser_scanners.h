#pragma once
// The scanning steps of the tokenizer, shared with other units that split
// script text the same way. Each works on [text, end) and stops early at a
// zero character.

#include <cstdint>

namespace zrn {

// Token types of the tokenizer.
enum CParserTokenType : int16_t {
  kTokenUnclosedString = 0,
  kTokenHexadecimal = 1,
  kTokenNumber = 2,
  kTokenSymbol = 3,
  kTokenQuotedString = 4,
  // An identifier, or a lone character that starts no other token.
  kTokenString = 5,
};

// The name used in messages: "hexadecimal", "number", "symbol", "quoted
// string", "string"; "" for an unclosed string or an unknown type.
const char* TokenTypeName(int type);

// A number starting at text: a minus sign directly followed by digits, a
// decimal with digits on both sides of its point, an exponent "e" with an
// optional minus, or hexadecimal "0x" digits. Returns where it ends and its
// type (kTokenHexadecimal or kTokenNumber), or null when no number starts
// here (also when an underscore follows its digits).
const char* ScanNumber(const char* text, const char* end, int16_t& type);

// A quoted string (kTokenQuotedString, ending behind its closing quote) or an
// identifier (kTokenString: a letter or underscore, then letters, digits and
// underscores). A string cut by an unescaped line end, a zero or end gives
// kTokenUnclosedString and ends where scanning stopped. Null when neither
// starts here.
const char* ScanWord(const char* text, const char* end, int16_t& type);

// Skips spaces (adding 1 to width each) and tabs (adding 3 each).
const char* SkipSpaces(const char* text, const char* end, int& width);

}  // namespace zrn
