#include "app/startup_steps.h"

#include "app/app_links.h"
#include "app/data_signatures.h"
#include "app/startup_data.h"
#include "app/startup_options.h"
#include "banks/bank_services.h"

void StartupStepSearchBanksFirst() { SetBanksEnabled(true); }
void StartupStepLoadUserProfile() { LoadPlayerNameFromProfile(); }
void StartupStepBuildModList() {
  const StartupOptions* const options = PublishedStartupOptions();
  StartupBuildModList(ModListInputsFromLaunch(), options != nullptr ? options->dataFolder : "dta");
}
void StartupStepLoadModStringtables() { StartupLoadModStringtables(); }
void StartupStepLoadCoreConfig() { StartupLoadCoreConfig(); }
void StartupStepLoadDifficultySettings() { StartupLoadDifficulties(); }
void StartupStepLoadAddonBanks(bool openAddonBanks) {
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
  ReportMissingStep("Hash the loaded banks");
  StartupNameMods();
}
void StartupStepStartWorld() { ReportMissingStep("Create the world and the landscape"); }
