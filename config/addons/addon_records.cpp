/*
 * Finds a record's script module definition by exact, case-sensitive name; the first match in list
 * order wins.
 */
#include "config/addons/addon_records.h"

#include <cstring>

namespace zrn {

const AddonDef* CPlugin::FindDef(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const std::unique_ptr<AddonDef>& def : defs) {
    if (std::strcmp(def->name.Chars(), name) == 0) return def.get();
  }
  return nullptr;
}

}  // namespace zrn
