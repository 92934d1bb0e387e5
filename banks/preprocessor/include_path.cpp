#include "banks/preprocessor/include_path.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// False when a ".." part climbs above the start of the path.
bool StaysInside(std::string_view path) {
  int depth = 0;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = begin;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(begin, end - begin);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    begin = end + 1;
  }
  return true;
}

}  // namespace

std::optional<RString> ResolveIncludePath(const char* includer, const char* name) {
  const std::string_view text(name);
  if (text.empty()) return std::nullopt;
  if (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])) return std::nullopt;
  if (text.size() >= 2 && text[1] == ':') return std::nullopt;

  std::string path;
  if (IsSeparator(text[0])) {
    path.assign(text.substr(1));
  } else {
    const char* folderEnd = std::strrchr(includer, '\\');
    if (folderEnd == nullptr) folderEnd = std::strrchr(includer, '/');
    if (folderEnd != nullptr) path.assign(includer, static_cast<size_t>(folderEnd - includer) + 1);
    path.append(text);
  }
  if (path.empty() || !StaysInside(path)) return std::nullopt;
  return RString(path.c_str());
}
