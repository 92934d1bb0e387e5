#pragma once
// The hook through which configuration texts that begin with "$STR" are
// localised. Unless another object is installed, the string tables'
// object answers (config/stringtable_localize.h); the base object hands the
// key back unchanged.

#include "core/strings/rstring.h"

class LocalizeStringFunctions {
 public:
  virtual ~LocalizeStringFunctions() = default;
  virtual RString Localize(const char* name) const { return RString(name); }
};

// The installed hook used when configuration values are read; never null.
// Installing null restores the string tables' object.
LocalizeStringFunctions& ConfigLocalizeFunctions();
// Returns the hook that was installed before.
LocalizeStringFunctions* InstallConfigLocalizeFunctions(LocalizeStringFunctions* functions);
