#pragma once
// How the configuration readers turn a configured resource name into the
// name or path to use. The search-path layer installs its own functions; the
// defaults normalise the name (one leading '\' dropped, the default extension
// added when the last part has no '.', lower case, at most 255 characters)
// and look into no mod folder.

#include "core/strings/rstring.h"

struct ResourceNameFunctions {
  // The path of a loose file named in the configuration, searched for in
  // the mod folders before the game's own.
  RString (*findFileInSearchPaths)(const char* name, const char* defaultExtension);
  // The canonical resource name.
  RString (*normalizeFileName)(const char* name, const char* defaultExtension);
};

// Installs the functions (copied); null, or a null member, puts the
// defaults back.
void SetResourceNameFunctions(const ResourceNameFunctions* functions);

RString ResolveConfiguredFile(const char* name, const char* defaultExtension);
RString NormalizeConfiguredSoundName(const char* name);
