/*
 * Sorts engine paths into kinds and builds physical paths by text rules alone, without touching
 * the disk. ClassifyEnginePath answers with views into the caller's text, which must outlive them,
 * while JoinMountPath and the slash converters return new strings. The comparisons fold ASCII
 * letters only, so other bytes must match exactly.
 */
#include "src/system/engine_path.h"

#include <algorithm>

#include "core/strings/text_match.h"

namespace zrn {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The colon may stand anywhere as long as a separator follows it: "C:\a" counts, "C:a" does not.
bool HasDriveColon(std::string_view path) {
  if (path.size() < 3) return false;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (path[i] == ':' && IsSeparator(path[i + 1])) return true;
  }
  return false;
}

}  // namespace

EnginePath ClassifyEnginePath(std::string_view path) {
  // A prefix is looked for first: "$name:\file" selects a mount and never
  // names a drive.
  if (!path.empty() && path[0] == '$') {
    // For "$save:a.txt" the colon is at 5, so the name is the 4 characters "save" and the rest is
    // "a.txt".
    const size_t colon = path.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view name = path.substr(1, colon - 1);
      if (name.size() > kMaxMountNameLength) return {EnginePathKind::Invalid, {}, path};
      return {EnginePathKind::Prefixed, name, path.substr(colon + 1)};
    }
    // Without a colon the dollar sign is an ordinary character of a virtual path.
    return {EnginePathKind::Virtual, {}, path};
  }
  if (!path.empty() && (path[0] == '.' || IsSeparator(path[0])))
    return {EnginePathKind::Physical, {}, path};
  if (HasDriveColon(path)) return {EnginePathKind::Physical, {}, path};
  return {EnginePathKind::Virtual, {}, path};
}

std::string WithBackslashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '/', '\\');
  return result;
}

std::string WithSlashes(std::string_view path) {
  std::string result(path);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

std::optional<std::string> JoinMountPath(std::string_view mountDirectory,
                                         std::string_view virtualPath, const char** reason) {
  // A leading separator would make the path absolute under an empty
  // directory; it means nothing below a mount.
  while (!virtualPath.empty() && IsSeparator(virtualPath.front())) virtualPath.remove_prefix(1);
  // Checked once leading separators are gone, on the same text that is appended below.
  if (!StaysBelowStart(virtualPath)) {
    if (reason != nullptr) *reason = "climbs above its mount's directory";
    return std::nullopt;
  }
  const bool separator = !mountDirectory.empty() && !IsSeparator(mountDirectory.back());
  const size_t length = mountDirectory.size() + (separator ? 1 : 0) + virtualPath.size();
  // Measured before anything is built: "C:\data" with "a/b" needs 7 + 1 + 3 = 11 characters.
  if (length > kMaxPhysicalPathLength) {
    if (reason != nullptr) *reason = "is too long for a physical path";
    return std::nullopt;
  }
  std::string joined;
  joined.reserve(length);
  joined.append(mountDirectory);
  if (separator) joined.push_back('\\');
  joined.append(virtualPath);
  std::replace(joined.begin(), joined.end(), '/', '\\');
  return joined;
}

bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
  // With equal sizes, a matching prefix is the whole text.
  return a.size() == b.size() && StartsWithNoCaseAscii(a, b);
}

bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  }
  return true;
}

}  // namespace zrn
