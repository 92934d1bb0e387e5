/*
 * Compares addon file paths by their folder part alone, with A to Z lowered, so two files of one
 * folder compare equal whatever their names.
 */
#include "app/addons/sort_pointers.h"

#include <cstring>

namespace {

unsigned char Lowered(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The end of the folder part of a path.
const char* FolderEnd(const char* path) {
  const char* end = path;
  for (const char* c = path; *c != 0; ++c) {
    if (*c == '\\' || *c == '/') end = c + 1;
  }
  // Only a path without a separator gets here: "C:a.cpp" gives "C:", while "a.cpp" keeps an empty
  // folder part.
  if (end == path && path[0] != 0 && path[1] == ':') end = path + 2;
  return end;
}

}  // namespace

int CompareRangeNoCase(const char* a, const char* aEnd, const char* b, const char* bEnd) {
  for (;;) {
    const unsigned char x = a < aEnd ? Lowered(static_cast<unsigned char>(*a)) : 0;
    const unsigned char y = b < bEnd ? Lowered(static_cast<unsigned char>(*b)) : 0;
    if (x != y) return static_cast<int>(x) - static_cast<int>(y);
    // Both ranges ended together; the pointers must not move on.
    if (x == 0) return 0;
    ++a;
    ++b;
  }
}

int CompareAddonFolders(const char* a, const char* b) {
  return CompareRangeNoCase(a, FolderEnd(a), b, FolderEnd(b));
}
