/*
 * Turns a file entry of a world's configuration class into a name to open. Both public getters
 * pass their key and default extension to one lookup, which hands the configured value to
 * DataFileName for the data root test and the extension. Every failed step answers with an empty
 * string, so callers need only test for that.
 */
#include "world/world_file_names.h"

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"

namespace {

bool HasExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t separator = name.find_last_of("\\/");
  // A dot counts only after the last separator: "maps.old/island" has no extension and gets the
  // default, "maps/island.wrp" keeps its own.
  return dot != std::string::npos && (separator == std::string::npos || dot > separator);
}

std::string WorldClassFile(const char* worldName, const char* key, const char* defaultExtension) {
  if (worldName == nullptr || *worldName == '\0') return {};
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  const ParamEntryPtr world = worlds ? worlds->FindEntry(worldName) : ParamEntryPtr();
  if (!world || !world->IsClass()) return {};
  const ParamEntryPtr entry = world->FindEntry(key);
  if (!entry || entry->IsClass()) return {};
  return DataFileName(entry->GetValueString().CStr(), defaultExtension, *world);
}

}  // namespace

std::string DataFileName(const char* name, const char* defaultExtension, const ParamEntry& owner) {
  std::string result = name != nullptr ? name : "";
  if (result.empty()) return result;
  if (!IsDataRootName(result)) {
    LstF("%s: file name %s refused, a world's files are read inside the data only",
         owner.GetContext().CStr(), result.c_str());
    return {};
  }
  if (!HasExtension(result)) result += defaultExtension;
  return result;
}

std::string GetWorldFileName(const char* worldName) { return WorldClassFile(worldName, "worldName", ".wrp"); }

std::string GetWorldAreaMapName(const char* worldName) { return WorldClassFile(worldName, "areaMap", ".map"); }
