/*
 * Keeps one replaceable pointer to the localisation hook, null standing for the string tables'
 * object.
 */
#include "config/localize_hook.h"

#include "config/stringtable_localize.h"

namespace {

LocalizeStringFunctions* gLocalizeFunctions = nullptr;

}  // namespace

LocalizeStringFunctions& ConfigLocalizeFunctions() {
  return gLocalizeFunctions != nullptr ? *gLocalizeFunctions : ConfigStringtableFunctions();
}

LocalizeStringFunctions* InstallConfigLocalizeFunctions(LocalizeStringFunctions* functions) {
  // Taken through the getter, so the first installation also returns a real object.
  LocalizeStringFunctions* const previous = &ConfigLocalizeFunctions();
  gLocalizeFunctions = functions;
  return previous;
}
