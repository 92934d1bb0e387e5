#include "config/localize_hook.h"

#include "config/stringtable_localize.h"

namespace {

LocalizeStringFunctions* gInstalled = nullptr;

}  // namespace

LocalizeStringFunctions& ConfigLocalizeFunctions() {
  return gInstalled != nullptr ? *gInstalled : ConfigStringtableFunctions();
}

LocalizeStringFunctions* InstallConfigLocalizeFunctions(LocalizeStringFunctions* functions) {
  LocalizeStringFunctions* const previous = &ConfigLocalizeFunctions();
  gInstalled = functions;
  return previous;
}
