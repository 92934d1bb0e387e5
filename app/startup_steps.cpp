#include "app/startup_steps.h"

#include "app/app_links.h"
#include "app/data_signatures.h"

void StartupStepSearchBanksFirst() { ReportMissingStep("Search the data banks first"); }
void StartupStepLoadUserProfile() { ReportMissingStep("Load the user profile"); }
void StartupStepBuildModList() { ReportMissingStep("Build the mod list"); }
void StartupStepLoadModStringtables() { ReportMissingStep("Load the mods' string tables"); }
void StartupStepLoadCoreConfig() { ReportMissingStep("Load the core configuration"); }
void StartupStepLoadDifficultySettings() { ReportMissingStep("Load the difficulty settings"); }
void StartupStepLoadAddonBanks(bool) { ReportMissingStep("Load the addon banks and the world configuration"); }
void StartupStepCheckDataSignatures(bool full) {
  SignatureReportOptions options;
  options.full = full;
  CheckAllSignatures(options);
}
void StartupStepReadModInformation() { ReportMissingStep("Read the mods' information"); }
void StartupStepReadModInformationReversed() { ReportMissingStep("Read the mods' information again"); }
void StartupStepHashBanksAndModNames() { ReportMissingStep("Hash the loaded banks and name the mods"); }
void StartupStepStartWorld() { ReportMissingStep("Create the world and the landscape"); }
