/*
 * Compares names against patterns and judges paths by their spelling alone, without asking the
 * file system. Each function finishes its work in one call and shares no state with the others.
 * The path tests differ in what they refuse: one counts depth, another rejects every ".."
 * component.
 */
#include "core/strings/text_match.h"

#include "core/strings/c_string.h"

bool WildcardMatch(const char* text, const char* pattern) {
  if (text == nullptr) text = "";
  if (pattern == nullptr) pattern = "";
  // When a later part fails, only the last star needs to take one more
  // character: earlier stars can never do better.
  const char* star = nullptr;
  // The text position where the last star's run ends. For "a*bc" on "abbc" the first try breaks at
  // index 2; resume moves from 1 to 2 and "bc" then matches.
  const char* resume = nullptr;
  while (*text != 0) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern != 0 &&
               (*pattern == '?' || FoldAsciiCase(*pattern) == FoldAsciiCase(*text))) {
      ++pattern;
      ++text;
    } else if (star != nullptr) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

bool HasDrivePrefix(const char* path) {
  if (path == nullptr) return false;
  for (; *path != 0 && *path != '\\'; ++path) {
    if (*path == ':') return true;
  }
  return false;
}

bool StaysBelowStart(std::string_view relativePath) {
  long depth = 0;
  size_t begin = 0;
  while (begin <= relativePath.size()) {
    size_t end = begin;
    while (end < relativePath.size() && relativePath[end] != '/' && relativePath[end] != '\\')
      ++end;
    const std::string_view part = relativePath.substr(begin, end - begin);
    if (part == "..") {
      // The sign is tested at each part, so "a/../../b" fails at its second ".." though the later
      // name would bring the depth back to 0.
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    begin = end + 1;
  }
  return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsDataRootName(const std::string& name) {
  if (name.empty()) return true;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t begin = 0;
  while (begin <= name.size()) {
    size_t end = name.find_first_of("\\/", begin);
    if (end == std::string::npos) end = name.size();
    // The whole component is compared, so "a..b" passes while "a/../b" does not.
    if (name.compare(begin, end - begin, "..") == 0) return false;
    begin = end + 1;
  }
  return true;
}
