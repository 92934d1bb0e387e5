/*
 * Turns configured resource names into the names to use, through a replaceable pair of functions.
 * The pair is shared by the whole program and starts out as the defaults, so names resolve even
 * before SetResourceNameFunctions is called.
 */
#include "config/readers/resource_names.h"

#include <cstring>

#include "core/strings/c_string.h"

namespace {

constexpr size_t kMaxResourceName = 255;

RString DefaultNormalizeFileName(const char* name, const char* defaultExtension) {
  if (name == nullptr || *name == 0) return RString();
  // Names starting with '#' pass through untouched: no extension, no lower case, no length limit.
  if (*name == '#') return RString(name);
  if (*name == '\\') ++name;

  char buffer[kMaxResourceName + 1];
  size_t length = std::strlen(name);
  if (length > kMaxResourceName) length = kMaxResourceName;
  std::memcpy(buffer, name, length);
  buffer[length] = 0;

  const char* const lastSeparator = StrRChr(buffer, '\\');
  const char* const lastPart = lastSeparator != nullptr ? lastSeparator + 1 : buffer;
  // Only the last part is searched for a dot, so "\V1.2\Horn" with ".wss" becomes "v1.2\horn.wss".
  // When little room is left, the extension is cut to keep the total at 255.
  if (StrChr(lastPart, '.') == nullptr && defaultExtension != nullptr) {
    const size_t room = kMaxResourceName - length;
    size_t extension = std::strlen(defaultExtension);
    if (extension > room) extension = room;
    std::memcpy(buffer + length, defaultExtension, extension);
    buffer[length + extension] = 0;
  }
  StrLwr(buffer);
  return RString(buffer);
}

RString DefaultFindFileInSearchPaths(const char* name, const char* defaultExtension) {
  return DefaultNormalizeFileName(name, defaultExtension);
}

constexpr ResourceNameFunctions kDefaultFunctions{DefaultFindFileInSearchPaths,
                                                  DefaultNormalizeFileName};

ResourceNameFunctions installedFunctions = kDefaultFunctions;

}  // namespace

void SetResourceNameFunctions(const ResourceNameFunctions* functions) {
  // Starting from the defaults keeps both pointers non-null, which the callers below rely on, and
  // drops whatever was installed before.
  installedFunctions = kDefaultFunctions;
  if (functions == nullptr) return;
  if (functions->findFileInSearchPaths != nullptr)
    installedFunctions.findFileInSearchPaths = functions->findFileInSearchPaths;
  if (functions->normalizeFileName != nullptr)
    installedFunctions.normalizeFileName = functions->normalizeFileName;
}

RString ResolveConfiguredFile(const char* name, const char* defaultExtension) {
  return installedFunctions.findFileInSearchPaths(name, defaultExtension);
}

RString NormalizeConfiguredSoundName(const char* name) {
  return installedFunctions.normalizeFileName(name, ".wss");
}
