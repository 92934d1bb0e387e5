#include "config/localize_hook.h"

namespace {

LocalizeStringFunctions& PassThrough() {
  static LocalizeStringFunctions functions;
  return functions;
}

LocalizeStringFunctions* gInstalled = nullptr;

}  // namespace

LocalizeStringFunctions& ConfigLocalizeFunctions() {
  return gInstalled != nullptr ? *gInstalled : PassThrough();
}

LocalizeStringFunctions* InstallConfigLocalizeFunctions(LocalizeStringFunctions* functions) {
  LocalizeStringFunctions* const previous = &ConfigLocalizeFunctions();
  gInstalled = functions;
  return previous;
}
