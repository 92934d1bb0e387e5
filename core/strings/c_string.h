#pragma once
// Helpers over zero-terminated texts shared by both engine layers. Case
// folding everywhere here means the ASCII letters A to Z only; bytes at 128
// and above are never changed.

#include <cstddef>

size_t StrLen(const char* text);
char* StrCpy(char* destination, const char* source);
char* StrCat(char* destination, const char* source);
// Compares bytes as unsigned values: -1, 0 or 1.
int StrCmp(const char* a, const char* b);
// The difference of the first pair of folded bytes that differ, or 0.
int StrICmp(const char* a, const char* b);
// StrICmp over at most n characters; 0 when n is 0.
int StrNICmp(const char* a, const char* b, size_t n);
// Lower-cases A to Z in place and returns the text.
char* StrLwr(char* text);
// The first position holding c; the terminator itself when c is 0.
const char* StrChr(const char* text, char c);
char* StrChr(char* text, char c);
// The last position holding c before the terminator, or null.
const char* StrRChr(const char* text, char c);
char* StrRChr(char* text, char c);

inline constexpr char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
