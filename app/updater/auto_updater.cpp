#include "app/updater/auto_updater.h"

#include <cstdlib>

#include "app/updater/auto_updater_client.h"
#include "core/diagnostics.h"

SVNTolkAutoUpdaterClient& AutoUpdaterClient() {
  static SVNTolkAutoUpdaterClient client;
  return client;
}

std::string UpdaterChannelFolder(const AutoUpdaterOptions& options) {
  const std::string profile = options.profileFolder.empty() ? "." : options.profileFolder;
  return profile + "/" + kUpdaterFolderName;
}

bool StartAutoUpdater(SVNTolkAutoUpdaterClient& client, const AutoUpdaterOptions& options) {
  if (!options.autoUpdate) return true;
  client.SetActive(true);
  const std::string folder = UpdaterChannelFolder(options);
  if (!options.commandPipe.empty()) client.CreateCommandPipe(folder, options.commandPipe);

  std::string connectTo;
  if (client.Hooks().ReadConfigText(kUpdaterConfigFile, "connectTo", &connectTo)) {
    client.SetConnectTarget(connectTo);
  }

  if (!client.Connect(folder, std::nullopt, std::nullopt)) return false;
  client.ResetReady();
  client.StartPollThread();
  const uint32_t waitMs = client.Settings().readyWaitMs;
  if (!client.WaitUntilReady(waitMs)) {
    LstF("AutoUpdater: no \"ready\" from the updater within %u ms; start-up continues", waitMs);
  } else if (!client.ReadyReceived() && !client.RestartRequested()) {
    LstF("AutoUpdater: the updater went away before it was ready; start-up continues");
  }
  return !client.RestartRequested();
}

void RunAutoUpdaterStartupCheck(SVNTolkAutoUpdaterClient& client,
                                const AutoUpdaterOptions& options) {
  if (!StartAutoUpdater(client, options) && client.RestartRequested())
    ProcessAutoUpdaterExit(client);
}

bool ProcessAutoUpdaterExit(SVNTolkAutoUpdaterClient& client) {
  if (!client.IsActive()) return false;
  AutoUpdaterHooks& hooks = client.Hooks();
  if (hooks.WorldExists()) client.ClearShutdownNotice();
  if (!client.RestartRequested()) return false;
  client.StopPollThread();
  hooks.ShutdownApplication();
  LstF("Exit: forced by AutoUpdater");
  hooks.ExitProcess(0);
  return true;
}
