#include "core/strings/c_string.h"

#include <cstring>

size_t StrLen(const char* text) { return std::strlen(text); }

char* StrCpy(char* destination, const char* source) { return std::strcpy(destination, source); }

char* StrCat(char* destination, const char* source) { return std::strcat(destination, source); }

int StrCmp(const char* a, const char* b) {
  const int difference = std::strcmp(a, b);
  return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int StrICmp(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Names compared this way nearly always agree in case as well: equal
    // bytes need no folding.
    if (*a == *b) {
      if (*a == 0) return 0;
      continue;
    }
    const int left = static_cast<unsigned char>(FoldAsciiCase(*a));
    const int right = static_cast<unsigned char>(FoldAsciiCase(*b));
    if (left != right) return left - right;
  }
}

int StrNICmp(const char* a, const char* b, size_t n) {
  for (; n > 0; --n, ++a, ++b) {
    const int left = static_cast<unsigned char>(FoldAsciiCase(*a));
    const int right = static_cast<unsigned char>(FoldAsciiCase(*b));
    if (left != right || left == 0) return left - right;
  }
  return 0;
}

char* StrLwr(char* text) {
  for (char* c = text; *c != 0; ++c) *c = FoldAsciiCase(*c);
  return text;
}

const char* StrChr(const char* text, char c) { return std::strchr(text, c); }
char* StrChr(char* text, char c) { return std::strchr(text, c); }

const char* StrRChr(const char* text, char c) {
  if (c == 0) return nullptr;
  return std::strrchr(text, c);
}
char* StrRChr(char* text, char c) { return const_cast<char*>(StrRChr(static_cast<const char*>(text), c)); }
