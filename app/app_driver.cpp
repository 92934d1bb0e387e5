#include "app/app_driver.h"

#include <spawn.h>
#include <sys/types.h>

#include "app/app_flags.h"
#include "app/app_links.h"
#include "app/freeze_watchdog.h"
#include "app/profile_lock.h"
#include "app/server_loop.h"
#include "app/updater/auto_updater.h"
#include "app/updater/auto_updater_client.h"
#include "app/vorn_app.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/dyn_enum.h"
#include "core/global_alive.h"
#include "platform/process.h"

extern char** environ;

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
      app.CustomInitialize();
      app.Run();
      app.Shutdown();
    }
    exitCode = app.ExitCode();
  }
  // A failed start ends here at once: there is no window whose quit message
  // could be waited for. The shutdown runs as it would for that message.
  AppDone();
  StopProcessThreads();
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
  LoopPhase.store(limited ? 2 : 1);
  GlobalAlive();
  return false;
}

bool RestartSelf(const StartupRecord& record) {
  const std::string program = platform::ExecutablePath();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : record.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  const bool started =
      !program.empty() && posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
  const std::string commandLine = program + (record.commandLine.empty() ? "" : " " + record.commandLine);
  LstF("Restarting myself (%s): %s", commandLine.c_str(), started ? "successfully restarted" : "error when restarting");
  return started;
}
