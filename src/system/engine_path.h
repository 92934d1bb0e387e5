#pragma once
// The rules of engine paths: which paths name disk files directly, which
// select one mount by a "$name:" prefix and which are searched through the
// mounts, and how a mount's directory and a virtual path make a physical
// path. Disk access itself goes through platform/path_resolver.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zrn {

enum class EnginePathKind {
  Physical,  // ".", "/" or "\" first, or a drive colon followed by a separator
  Prefixed,  // "$name:" selects the mount of that name
  Virtual,   // searched through the mounts (also the empty path)
  Invalid,   // a "$name:" prefix whose name is too long to be one
};

struct EnginePath {
  EnginePathKind kind = EnginePathKind::Virtual;
  std::string_view mountName;  // Prefixed only
  std::string_view rest;       // the path after a prefix; the whole path otherwise
};

// Longest mount name a prefix may carry.
inline constexpr size_t kMaxMountNameLength = 255;
// Longest physical path the file system builds; longer ones fail, never cut.
inline constexpr size_t kMaxPhysicalPathLength = 4095;

EnginePath ClassifyEnginePath(std::string_view path);

std::string WithBackslashes(std::string_view path);
std::string WithSlashes(std::string_view path);


// The physical path of a virtual path under a directory mount: the mount's
// directory, a separator (none after an empty directory) and the path, with
// backslashes. Empty, with the reason, when the path climbs out of the
// mount's directory or the result would be longer than the limit.
std::optional<std::string> JoinMountPath(std::string_view mountDirectory,
                                         std::string_view virtualPath,
                                         const char** reason = nullptr);

bool EqualNoCaseAscii(std::string_view a, std::string_view b);
bool StartsWithNoCaseAscii(std::string_view text, std::string_view prefix);

}  // namespace zrn
