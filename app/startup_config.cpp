#include "app/startup_config.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/command_line.h"
#include "app/frame_functions.h"
#include "app/product_file.h"
#include "app/server_loop.h"
#include "app/settings_file.h"
#include "app/startup_options.h"
#include "app/startup_record.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "platform/process.h"

namespace {

StartupConfig gProgram;
StartupConfig* gInstalledStartupConfig = &gProgram;

}  // namespace

void StartupConfig::LoadProductConfig() { ::LoadProductConfig(); }

void StartupConfig::ParseCommandLine(const StartupRecord& record, StartupOptions& options) {
  CommandLineActions actions = CommandLineActions::Server();
  // The file server, and with "cpucount" the job threads, run already: an
  // early end stops them like any other end of the process.
  actions.exitProcess = [](int exitCode) {
    AppDone();
    StopProcessThreads();
    std::exit(exitCode);
  };
  ::ParseCommandLine(CommandLineParams(record.arguments),
                     CommandLineTargets{options, TheLaunchSettings(), TheEngineSettings()}, actions);
}

void StartupConfig::InitLanguage() { ::InitLanguage(); }

void StartupConfig::LoadDisplaySettings() {
  ::LoadDisplaySettings(TheDisplaySettings(), SettingsFilePath(), TheLaunchSettings().windowForced, false);
}

void StartupConfig::WriteBackWindowed() {
  const LaunchSettings& launch = TheLaunchSettings();
  if (launch.windowForced) return;
  const bool windowed = TheDisplaySettings().windowed;
  UpdateCfgFile(SettingsFilePath(), [windowed](ParamFile& tree) { tree.AddInt("Windowed", windowed ? 1 : 0); });
}

void StartupConfig::RunOtherInstance(const StartupOptions& options) {
  if (!options.otherInstanceArguments.empty()) ::RunOtherInstance(options.otherInstanceArguments);
}

void StartupConfig::ClearNoLandscape() { TheLaunchSettings().noLandscape = false; }

void StartupConfig::DeletePidFile() {
  const std::string file = GetPidFileName();
  if (file.empty()) return;
  // Only a file that names this process is ours to delete: the server
  // creation may never have written it, and the name may be another
  // instance's file.
  std::ifstream in(file);
  unsigned long pid = 0;
  if (in >> pid && pid == platform::ProcessId()) {
    in.close();
    std::remove(file.c_str());
  }
}

StartupConfig& TheStartupConfig() { return *gInstalledStartupConfig; }

StartupConfig* InstallStartupConfig(StartupConfig* config) {
  StartupConfig* const previous = gInstalledStartupConfig;
  gInstalledStartupConfig = config != nullptr ? config : &gProgram;
  return previous;
}
