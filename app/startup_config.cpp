#include "app/startup_config.h"

#include "app/app_links.h"

namespace {

StartupConfig gStandIn;
StartupConfig* gInstalled = &gStandIn;

}  // namespace

void StartupConfig::LoadProductConfig() { ReportMissingStep("Read the product file"); }
void StartupConfig::ParseCommandLine() { ReportMissingStep("Parse the command line"); }
void StartupConfig::InitLanguage() { ReportMissingStep("Set the language from the settings file"); }
void StartupConfig::LoadDisplaySettings() { ReportMissingStep("Apply the display settings"); }
void StartupConfig::WriteBackWindowed() { ReportMissingStep("Write the window setting back"); }
void StartupConfig::RunOtherInstance() {}
void StartupConfig::DeletePidFile() {}

StartupConfig& TheStartupConfig() { return *gInstalled; }

StartupConfig* InstallStartupConfig(StartupConfig* config) {
  StartupConfig* const previous = gInstalled;
  gInstalled = config != nullptr ? config : &gStandIn;
  return previous;
}
