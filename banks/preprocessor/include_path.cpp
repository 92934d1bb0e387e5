/*
 * Turns an include name into a path by refusing rooted forms, joining the rest to the includer's
 * folder or the data root, and checking last that the result does not climb out.
 */
#include "banks/preprocessor/include_path.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/strings/text_match.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::optional<RString> ResolveIncludePath(const char* includer, const char* name) {
  const std::string_view text(name);
  if (text.empty()) return std::nullopt;
  // Must come before the single-separator case, which would strip just one of the two.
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
  // A name of just "\" ends up empty here. ".." parts are checked but stay in the result.
  if (path.empty() || !StaysBelowStart(path)) return std::nullopt;
  return RString(path.c_str());
}
