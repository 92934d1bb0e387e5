#include "app/app_driver.h"

#include <optional>

#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/command_line.h"
#include "app/freeze_watchdog.h"
#include "app/game_config_tables.h"
#include "app/profile_lock.h"
#include "app/server_loop.h"
#include "app/updater/auto_updater.h"
#include "app/updater/auto_updater_client.h"
#include "app/vorn_app.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/dyn_enum.h"
#include "core/global_alive.h"
#include "platform/child_process.h"
#include "platform/process.h"

StartupRecord MakeStartupRecord(int argc, const char* const* argv) {
  StartupRecord record;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    record.arguments.push_back(argument);
    if (!record.commandLine.empty()) record.commandLine += ' ';
    // The engine splits the line again: keep arguments with blanks whole.
    const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    record.commandLine += quote ? '"' + argument + '"' : argument;
  }
  record.progress = &ReportStartupProgress;
  return record;
}

int RunApplication(const StartupRecord& record) {
  StartClock();
  Links().input->Create();
  int exitCode = -1;
  {
    VornApp app(false);
    if (app.Init(record) && app.InitGame()) {
      // A server that cannot serve ends here: the network link has named
      // the address, the port and the system's reason.
      if (app.CustomInitialize()) {
        app.Run();
        app.Shutdown();
        exitCode = app.ExitCode();
      } else {
        // The console thread ends with the quit flag.
        AppQuit.store(true);
        exitCode = 1;
      }
    } else {
      exitCode = app.ExitCode();
    }
  }
  // A failed start ends here at once: there is no window whose quit message
  // could be waited for. The shutdown runs as it would for that message.
  AppDone();
  StopProcessThreads();
  ClearGameConfigTables();
  TheGlobalDynEnum().Clear();
  Links().scripts->ReleaseCallStackKinds();
  if (RestartRequested.load()) {
    UnlockProfileFolder();
    RestartSelf(record);
  }
  return exitCode;
}

bool ProcessMessagesMain(bool limited) {
  SVNTolkAutoUpdaterClient& client = AutoUpdaterClient();
  if (client.IsActive()) ProcessAutoUpdaterExit(client);
  ReapOtherInstances();
  LoopPhase.store(limited ? 2 : 1);
  GlobalAlive();
  return false;
}

bool RestartSelf(const StartupRecord& record) {
  const std::string program = platform::ExecutablePath();
  std::optional<platform::ChildProcess> child = platform::ChildProcess::Start(program, record.arguments);
  const bool started = child.has_value();
  // The new instance takes this one's place and outlives it.
  if (child) child->Release();
  const std::string commandLine = program + (record.commandLine.empty() ? "" : " " + record.commandLine);
  LstF("Restarting myself (%s): %s", commandLine.c_str(), started ? "successfully restarted" : "error when restarting");
  return started;
}
