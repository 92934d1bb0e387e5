#include "src/system/wildcard.h"

namespace zrn {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool MatchOne(char nameChar, char patternChar) {
  return patternChar == '?' ? nameChar != '.' : Lower(nameChar) == Lower(patternChar);
}

}  // namespace

// Greedy with one backtrack point: the last "*" seen takes one more character
// whenever the rest fails, so the time stays linear in practice and never
// exponential.
bool MatchWildcard(const char* name, const char* pattern) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (*pattern == '\0') return true;
      starPattern = pattern;
      starName = name;
    } else if (*pattern != '\0' && MatchOne(*name, *pattern)) {
      ++name;
      ++pattern;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace zrn
