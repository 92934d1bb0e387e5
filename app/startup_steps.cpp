/*
 * Gives the application one plain function per start-up step, many of them handing on to the
 * functions of startup_data. Several steps read the launch settings or the published options, so
 * the command line has to be parsed before them. They share the global mod lists and
 * configuration: the mod list step fills what the string table, core configuration and naming
 * steps walk, and the core configuration step precedes the difficulty and preload steps, which
 * read GlobalConfig.
 */
#include "app/startup_steps.h"

#include "app/app_links.h"
#include "app/data_roots.h"
#include "app/data_signatures.h"
#include "app/mods/mod_list.h"
#include "app/preload_lists.h"
#include "app/settings_file.h"
#include "app/startup_data.h"
#include "app/startup_options.h"
#include "banks/bank_services.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/global_alive.h"

void StartupStepSearchBanksFirst() { SetBanksEnabled(true); }
void StartupStepLoadUserProfile() { LoadPlayerNameFromProfile(); }
void StartupStepBuildModList() {
  const StartupOptions* const options = PublishedStartupOptions();
  // The fallback is the same folder that StartupOptions has by default.
  StartupBuildModList(ModListInputsFromLaunch(), options != nullptr ? options->dataFolder : "dta");
  // The folders can be collected only now, after StartupBuildModList has filled the active list.
  std::vector<std::string> modFolders;
  const ModList& active = TheModLists().active;
  for (int i = 0; i < active.Size(); ++i) modFolders.emplace_back(active[i].folder.CStr());
  AddModFoldersToDataRoots(modFolders);
}
void StartupStepLoadModStringtables() { StartupLoadModStringtables(); }
bool StartupStepLoadCoreConfig() { return StartupLoadCoreConfig(); }
void StartupStepLoadDifficultySettings() { StartupLoadDifficulties(); }
void StartupStepLoadAddonBanks(bool openAddonBanks) {
  // The returned name of the default world is not used here; the state of the load stays in
  // TheAddonWorldState.
  StartupLoadAddonsAndWorld(AddonWorldInputsFromLaunch(openAddonBanks));
}
void StartupStepCheckDataSignatures(bool full) {
  SignatureReportOptions options;
  options.full = full;
  CheckAllSignatures(options);
}
void StartupStepReadModInformation() { StartupReadModInformation(); }
void StartupStepReadModInformationReversed() { StartupReadModInformationReversed(); }
void StartupStepHashBanksAndModNames() {
  StartupHashLoadedBanks();
  StartupNameMods();
}
void StartupStepVerifyBanks() {
  GlobalAlive();
  ParamFile settings;
  ParseCfgFile(settings, SettingsFilePath());
  VerifyBankSignatures(ReadDataSignatureKey(settings));
  GlobalAlive();
}

void StartupStepPreload() {
  // Textures first, then the configuration classes; nothing receives the
  // textures and models until the texture bank exists.
  TexturePreloadTarget noTextures;
  PreloadTexturesAndModels(GlobalConfig(), noTextures);
  GlobalAlive();
  PreloadConfigClasses(GlobalConfig());
  GlobalAlive();
}
