#pragma once
// The configuration paths the game's scripts name entries by: words
// separated by single spaces. The first word picks the root ("configfile"
// the merged addon configuration, "missionconfigfile" the mission's
// description, both in any case; any other word a class directly under the
// merged configuration), each further word a member of the class reached
// so far, base classes included.

#include <string_view>

#include "config/param_entry_ptr.h"

class ParamClass;

namespace game {

// The class the last word was looked up in, and the entry found; either
// may be empty.
struct ConfigPathResult {
  ParamEntryPtr lookedIn;
  ParamEntryPtr entry;
};

struct ConfigRoots {
  ParamClass* main = nullptr;
  ParamClass* mission = nullptr;
};

// A word longer than this, or a path of more words than kMaxConfigPathWords,
// resolves to nothing: cutting the word would name another entry.
inline constexpr size_t kMaxConfigPathWordLength = 255;
inline constexpr size_t kMaxConfigPathWords = 64;

// A word met after a value makes both halves empty; a word not found leaves
// the entry empty with the class it was looked up in. Two spaces in a row
// make an empty word, which no class holds; one space at the end ends the
// path.
// With terminated, the character after the path is a NUL (its last word is
// then looked up in place).
ConfigPathResult ResolveConfigPath(std::string_view path, const ConfigRoots& roots,
                                   bool terminated = false);
// A NUL-terminated path (null names nothing) over the process's
// configuration and the current mission's description.
ConfigPathResult ResolveConfigPath(const char* path);

}  // namespace game
