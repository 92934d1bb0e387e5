#include "app/mods/mod_services.h"

#include <atomic>

#include "app/mods/mod_list.h"
#include "banks/bank_registry.h"
#include "banks/mod_registry.h"
#include "banks/stringtable/stringtable_loader.h"

namespace {

std::atomic<ModStringtableLoader*> gStringtableLoader{nullptr};

}  // namespace

bool ForEachModUntil(BankModList& list, ModStep step, void* context) {
  struct Walk {
    ModStep step;
    void* context;
  } walk{step, context};
  return list.ForEachMod(
      [](BankMod* mod, void* context) {
        const Walk& walk = *static_cast<Walk*>(context);
        return walk.step(static_cast<ModEntry*>(mod), walk.context);
      },
      &walk);
}

void CheckStartupSkipKey(ModLists& lists) {
  lists.skipLauncherList = false;
}

void MountCoreDataBanks(const std::string& dataFolder) {
  if (!BanksEnabled()) return;
  ClearBanks();
  BankFolderOptions options;
  options.subfolder = RString(dataFolder.c_str());
  options.prefixFromName = true;
  options.loadHeaders = true;
  options.keepCached = true;
  options.markForSignatures = true;
  OpenAllModBanks(options);
}

bool LoadModStringtablesFor(const ModEntry* mod) {
  if (mod != nullptr && (mod->name.IsEmpty() || mod->origin == ModOriginNotFound)) return false;
  return TheModStringtableLoader().Load(mod);
}

void LoadStringtablesInLoadOrder(const ModList& mods) {
  for (int i = mods.Size() - 1; i >= 0; --i) LoadModStringtablesFor(&mods[i]);
  LoadModStringtablesFor(nullptr);
}

bool ModStringtableLoader::Load(const ModEntry* mod) {
  if (mod == nullptr) return false;
  const std::string file = std::string(mod->folder.CStr()) + "\\stringtable.csv";
  return LoadStringtable("Global", file.c_str(), 0.0f, false);
}

ModStringtableLoader& TheModStringtableLoader() {
  static ModStringtableLoader fromModFolder;
  ModStringtableLoader* const installed = gStringtableLoader.load();
  return installed != nullptr ? *installed : fromModFolder;
}

ModStringtableLoader* InstallModStringtableLoader(ModStringtableLoader* loader) {
  return gStringtableLoader.exchange(loader);
}
