/*
 * Forwards each lookup by name to the string tables through one shared, lazily built object.
 */
#include "config/stringtable_localize.h"

#include "banks/stringtable/stringtable_set.h"

RString StringtableFunctions::Localize(const char* name) const {
  return LocalizeStringByName(name);
}

StringtableFunctions& ConfigStringtableFunctions() {
  static StringtableFunctions functions;
  return functions;
}
