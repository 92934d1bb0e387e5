/*
 * Resolves a world name to its class in the global configuration, then reads one file entry of
 * that class. The three public functions differ only in the key, the extension and whether a
 * missing key is an error; all go through ReadWorldFile, which finds the class with
 * FindWorldClass.
 */
#include "config/readers/world_files.h"

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/resource_names.h"
#include "core/diagnostics.h"

namespace {

enum class KeyPresence { Required, Optional };

ParamEntryPtr FindWorldClass(const RString& world) {
  const ParamEntryPtr worlds = GlobalConfig().FindEntry("CfgWorlds");
  if (!worlds || !worlds->IsClass()) return ParamEntryPtr();
  ParamEntryPtr found = worlds->FindEntry(world.CStr());
  if (found && found->IsClass()) return found;

  // The fallback is followed once: "initWorld" must be a value, not a class, and its text must
  // itself name a world class.
  const ParamEntryPtr initWorld = worlds->FindEntry("initWorld");
  if (!initWorld || initWorld->IsClass()) return ParamEntryPtr();
  found = worlds->FindEntry(initWorld->GetValueText().CStr());
  if (found && found->IsClass()) return found;
  return ParamEntryPtr();
}

RString ReadWorldFile(RString world, const char* key, KeyPresence presence, const char* extension) {
  const ParamEntryPtr worldClass = FindWorldClass(world);
  world.Release();
  if (!worldClass) {
    ErrF("No world found");
    return RString();
  }
  // A required key that is missing warns through the tree's own lookup.
  const ParamEntryPtr entry =
      presence == KeyPresence::Required ? worldClass->GetEntry(key) : worldClass->FindEntry(key);
  // An entry that reports itself as an error counts as absent, so its text is never resolved as a
  // file name.
  if (!entry || entry->IsError()) return RString();
  return ResolveConfiguredFile(entry->GetValueText().CStr(), extension);
}

}  // namespace

RString GetWorldFileName(RString world) {
  return ReadWorldFile(std::move(world), "worldName", KeyPresence::Required, ".wrp");
}

RString GetWorldAreaMapName(RString world) {
  return ReadWorldFile(std::move(world), "areaMap", KeyPresence::Optional, ".map");
}

RString GetWorldProxyExportFile(RString world) {
  return ReadWorldFile(std::move(world), "proxyExportFile", KeyPresence::Optional, ".bin");
}
