/*
 * Resolves a path text to a class of the global configuration once its first element has been
 * checked.
 */
#include "config/readers/config_path.h"

#include "config/global_config.h"
#include "config/param_file.h"
#include "core/strings/c_string.h"

ParamEntryPtr FindConfigEntryByPath(const char* path) {
  if (path == nullptr) return ParamEntryPtr();
  const char* const slash = StrChr(path, '/');
  if (slash == nullptr) return ParamEntryPtr();
  constexpr char kRoot[] = "cfg";
  const size_t firstLength = static_cast<size_t>(slash - path);
  // The length test stops "cf/Car" from passing as a shorter match of the root.
  if (firstLength != sizeof(kRoot) - 1 || StrNICmp(path, kRoot, firstLength) != 0)
    return ParamEntryPtr();
  return GlobalConfig().FindClassByPath(slash + 1);
}
