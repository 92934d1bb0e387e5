#pragma once
// The one rule every script-given path passes before the file system sees
// it: scripts may read anywhere the engine file system reaches through
// relative or "$name:" paths, but write only below "$profile:" and "$saves:".

#include <cstdint>

namespace zrn {

// Open modes as scripts pass them.
enum ScriptFileMode : uint32_t {
  kScriptFileRead = 1,
  kScriptFileWrite = 4,
  kScriptFileAppend = 8,
};

// Whether path may be used with mode. Backslashes count as slashes; a path
// that climbs (".."), is rooted, starts with ".", or names a drive or
// scheme followed by a root (any ":/") is refused in every mode.
bool IsScriptPathAllowed(const char* path, uint32_t mode);

}  // namespace zrn
