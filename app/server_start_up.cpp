#include "app/server_start_up.h"

#include "app/application_info.h"
#include "app/application_settings.h"
#include "app/crash_handler.h"
#include "app/data_roots.h"
#include "app/frame_functions.h"
#include "app/freeze_watchdog.h"
#include "app/startup_support.h"
#include "banks/banks_start_up.h"
#include "config/config_start_up.h"
#include "core/clock.h"
#include "core/core_start_up.h"
#include "core/jobs/cpu_count.h"

namespace {

class ServerFrameFunctionHooks : public FrameFunctionHooks {
 public:
  void ArmFreezeWatchdog(int milliseconds) override { TheFreezeCheck().SetTimeout(milliseconds); }
  void WriteContextRecord() override { ReportCurrentThreadF("ErrorMessage"); }
  void CloseConsole() override { CloseConsoleOnFatalError(); }
};

}  // namespace

ZklFrameFunctions& InstallServerFrameFunctions() {
  static ServerFrameFunctionHooks hooks;
  ZklFrameFunctions& functions = TheServerFrameFunctions();
  functions.InstallHooks(&hooks);
  InstallFrameFunctions(&functions);
  return functions;
}

void InstallServer(const void* stackBaseMarker) {
  StartClock();

  // Diagnostics: report lines, warnings and fatal errors go to the report
  // file; the crash handler writes its reports there with the server's own
  // crash information.
  InstallServerFrameFunctions();
  InstallServerCrashHandler(stackBaseMarker);
  InstallServerApplicationInfo();
  ApplyStartUpApplicationSettings(TheApplicationSettings(), GetCpuCount());

  // Files: every disk path stays inside the server's own folders (the mod
  // folders join once the mod list is built); a refused path is reported.
  InstallPathRefusalReport();
  ConfineDiskPathsToDataRoots({});

  // The core layer: the case-folding string bank's constant.
  InstallCoreStartUp();
  // The bank layer: localised string ids and the linked libraries' notices.
  InstallBanksStartUp();

  // The configuration layer: the mods' descriptions for the bank layer.
  InstallConfigStartUp();

  // The layers above the application (engine, scripts, statistics, sound,
  // world, drawing, input, network) are reached through app_links.h; their
  // stand-ins stay installed until those layers exist.
}
