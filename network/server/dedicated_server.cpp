// The server set-up of the dedicated server.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/console.h"
#include "app/startup_options.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/transport/net_address.h"
#include "network/transport/net_pool.h"
#include "network/transport/session_transport.h"
#include "platform/process.h"

namespace {

// The configuration holds the passwords: say so when others may read it.
void WarnWhenReadableByOthers(const std::string& path) {
  using std::filesystem::perms;
  std::error_code error;
  const perms mode = std::filesystem::status(path, error).permissions();
  if (error) return;
  // Either read bit is enough: mode 0640 or 0604 gives the warning, 0600 does not.
  if ((mode & (perms::group_read | perms::others_read)) == perms::none) return;
  LstF(
      "Warning: the server configuration \"%s\" can be read by other users than its owner, "
      "and it holds the server's passwords",
      path.c_str());
}

// The one parse of the server configuration; null, after the console line,
// when the file cannot be read.
std::shared_ptr<ParamFile> ParseServerConfig(const std::string& path) {
  auto file = std::make_shared<ParamFile>();
  // No path is not a failure: the caller gets an empty configuration and goes on, while null stops
  // the start.
  if (path.empty()) return file;
  std::string syntaxError;
  file->ReturnSyntaxErrorsTo(&syntaxError);
  const LSError result = file->Parse(path.c_str());
  if (result != LSOK) {
    const std::string reason = syntaxError.empty() ? LoadSaveErrorText(result) : syntaxError;
    ConsolePrintF("Cannot read the server configuration \"%s\": %s", path.c_str(), reason.c_str());
    LstF("Cannot read the server configuration \"%s\": %s", path.c_str(), reason.c_str());
    return nullptr;
  }
  WarnWhenReadableByOthers(path);
  return file;
}

void UseLaunchTransportOptions(int32_t port) {
  const LaunchSettings& launch = TheLaunchSettings();
  TransportOptions options;
  const uint32_t bindIp = HostOrderIp(launch.bindAddress);
  // A bind address of 0 leaves the option at its default.
  if (bindIp != 0) options.bindAddress = NetAddress{bindIp, 0}.DottedIp();
  // The cast keeps only the low 16 bits, so the caller's port has to lie within 0 to 65535; 70000
  // would become 4464.
  options.configuredPort = static_cast<uint16_t>(port);
  options.pidFileGiven = !launch.pidFileName.empty();
  options.bandwidthAlgorithm = launch.alternativeBandwidthAlgorithm ? 2 : 1;
  options.servesNetworkServer = true;
  SetSessionTransportOptions(options);
  StartSockets();
}

void WriteProcessIdFile(const std::string& path) {
  // Mode "w" empties an existing file, so an id from an earlier run does not linger. A failure to
  // open is only logged and does not stop the server.
  FILE* const file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    LstF("Cannot write the process id file \"%s\"", path.c_str());
    return;
  }
  std::fprintf(file, "%d\n", static_cast<int>(platform::ProcessId()));
  std::fclose(file);
}

}  // namespace

// Brings the server up in a fixed order: transport options and sockets, manager, configuration,
// session, then the port report and the process id file. That file comes last, so it is written
// only for a server that was created. Each failure returns false after a console line and a log
// line.
bool CreateDedicatedServer(int32_t port, const std::string& configPath) {
  NetworkManager& manager = GetNetworkManager();
  UseLaunchTransportOptions(port);
  if (GetGamertagOption().empty()) {
    manager.Init("", port, false);
  } else {
    manager.InitFormats();
  }
  // A null result skips creation and falls through to the common failure message, so the console
  // shows the reason and then "Server creation failed". A set-up error returns directly with its
  // own text alone.
  const std::shared_ptr<ParamFile> config = ParseServerConfig(configPath);
  bool created = false;
  if (config) {
    SetUpConfig setUp;
    std::string error;
    if (!ReadSetUpConfig(*config, configPath, setUp, error)) {
      ConsolePrintF("%s", error.c_str());
      LstF("%s", error.c_str());
      return false;
    }
    if (!setUp.warning.empty()) {
      ConsolePrintF("%s", setUp.warning.c_str());
      LstF("%s", setUp.warning.c_str());
    }
    // The command line's password, when it gives one, stands before the
    // configuration's.
    const std::string commandLinePassword = GetPasswordOption();
    // An empty option counts as not given, so the command line cannot blank a configured password.
    const std::string& password =
        commandLinePassword.empty() ? setUp.password : commandLinePassword;
    // CreateServer gets one more than the configured maximum: 10 players become 11.
    created = manager.CreateServer("", password, setUp.maxPlayers + 1, port, true, config);
  }
  if (!created || manager.Server() == nullptr) {
    ConsolePrintF("Server creation failed : %d", port);
    LstF("Server creation failed : %d", port);
    return false;
  }
  // The banner and SetActualPort use the bound port, not the asked one. When the asked port is 0
  // or less, a different bound port gives no warning.
  const int32_t boundPort = manager.Server()->SessionPort();
  SetActualPort(boundPort);
  // Clients and firewalls are set up for the asked port: moving on without
  // a word would leave the admin looking for a server that is not there.
  if (port > 0 && boundPort != port) {
    ConsolePrintF("Warning: port %d is taken; the server listens on port %d instead", port,
                  boundPort);
    LstF("Warning: port %d is taken; the server listens on port %d instead", port, boundPort);
  }
  ConsolePrintF(NetworkServer::kBanner, boundPort);
  const std::string pidFile = GetPidFileName();
  if (!pidFile.empty()) WriteProcessIdFile(pidFile);
  return true;
}
