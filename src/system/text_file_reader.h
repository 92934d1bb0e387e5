#pragma once
// The light reader of engine text files: it walks a writable text in place,
// without a parser object, and terminates the tokens it returns inside the
// text itself. The text must hold a zero at end.

#include <cstdint>

namespace zrn {

// What the reader sees next (after white space and // comments).
enum TextTokenType : int {
  kTextEnd = 0,
  kTextNumber = 2,
  kTextSymbol = 3,
  kTextQuoted = 4,
  kTextWord = 5,
  kTextDirective = 6,
  kTextVariable = 7,
  kTextOpenBrace = 8,
  kTextCloseBrace = 9,
};

// The type of what follows the cursor: 0 at the end or for a character that
// starts nothing; 4 '"'; 6 '#'; 7 '$'; 2 '-', '.' and digits; 8 '{'; 9 '}';
// 3 a keyword-table entry; 5 a letter or '_'.
int PeekTextToken(const char* text, const char* end);

// Reads the next token as type (0: the peeked one) and returns the type read
// (a quoted string reads as 5), or 0. text receives the terminated token
// inside the text, or the interned keyword for symbols and braces.
int ReadTextToken(char*& cursor, char* end, const char*& text, int type);

// The next number converted by the standard decimal conversion; false when
// no number follows.
bool ReadTextFloat(char*& cursor, char* end, float& value);
bool ReadTextInt(char*& cursor, char* end, int32_t& value);
// Reads up to count numbers; returns how many were read before a non-number.
uint32_t ParseFloats(char*& cursor, char* end, uint32_t count, float* values);

}  // namespace zrn
