#include "network/transport/session_link/session_link.h"

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_links.h"
#include "app/console.h"
#include "app/startup_options.h"
#include "config/param_entry.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/transport/net_pool.h"
#include "network/transport/session/session_create.h"
#include "network/transport/session_link/session_echo.h"
#include "network/transport/session_transport.h"
#include "platform/socket.h"

namespace {

// The versions a server of this program states and accepts.
constexpr int32_t kServerVersion = 62;
constexpr int32_t kLowestClientVersion = 62;

std::string DottedIp(uint32_t hostOrder) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", hostOrder >> 24, hostOrder >> 16 & 0xFF,
                hostOrder >> 8 & 0xFF, hostOrder & 0xFF);
  return text;
}

uint32_t HostOrder(uint32_t networkOrder) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// What the system says when the address and port cannot be bound.
std::string BindErrorText(uint32_t ip, uint16_t port) {
  platform::UdpSocket probe;
  platform::UdpResult result = probe.Open();
  if (result.status == platform::UdpStatus::kOk) result = probe.Bind(ip, port);
  if (result.status == platform::UdpStatus::kOk) return "the port was taken while starting";
  if (result.error == 0) return "the socket could not be opened";
  return std::system_category().message(result.error);
}

struct ServerConfiguration {
  std::string hostName;
  std::string password;
  int32_t maxPlayers = 0;
};

std::string TextMember(const ParamFile& file, const char* name) {
  const ParamEntryPtr entry = file.FindEntry(name);
  return entry ? std::string(entry->GetValueString().CStr()) : std::string();
}

ServerConfiguration ReadServerConfiguration(const std::string& path) {
  ServerConfiguration configuration;
  if (path.empty()) return configuration;
  ParamFile file;
  std::string syntaxError;
  file.ReturnSyntaxErrorsTo(&syntaxError);
  file.Parse(path.c_str());
  if (!syntaxError.empty()) LstF("%s", syntaxError.c_str());
  configuration.hostName = TextMember(file, "hostName");
  configuration.password = TextMember(file, "password");
  if (const ParamEntryPtr players = file.FindEntry("maxPlayers")) {
    configuration.maxPlayers = players->GetInt();
  }
  return configuration;
}

class SessionNetworkLink final : public NetworkLink {
 public:
  bool HasServer() const override { return server_ != nullptr; }

  bool CreateServer(const std::string& configFile) override {
    if (server_) return true;
    const LaunchSettings& launch = TheLaunchSettings();
    const ServerConfiguration configuration = ReadServerConfiguration(configFile);
    const uint32_t bindIp = HostOrder(launch.bindAddress);
    const auto port = static_cast<uint16_t>(launch.configuredPort);

    TransportOptions options;
    if (bindIp != 0) options.bindAddress = DottedIp(bindIp);
    options.configuredPort = port;
    options.pidFileGiven = !launch.pidFileName.empty();
    options.bandwidthAlgorithm = launch.alternativeBandwidthAlgorithm ? 2 : 1;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    StartSockets();

    server_ = CreateNetServer(nullptr);
    NetServerSettings settings;
    settings.sessionName = configuration.hostName;
    settings.password = configuration.password;
    // The server's own client takes one of the places.
    settings.maxPlayers = configuration.maxPlayers + 1;
    settings.versions = {kServerVersion, kLowestClientVersion, 0, 0, std::string()};
    if (!server_->Init(settings)) {
      const std::string address = DottedIp(bindIp);
      const std::string error = BindErrorText(bindIp, port);
      ConsolePrintF("Cannot start the session server on %s port %u: %s", address.c_str(), port,
                    error.c_str());
      LstF("Cannot start the session server on %s port %u: %s", address.c_str(), port,
           error.c_str());
      server_.reset();
      ShutdownSessionTransport();
      return false;
    }
    const std::string address = DottedIp(bindIp);
    ConsolePrintF("Session server listening on %s port %d", address.c_str(), server_->GetPort());
    LstF("Session server listening on %s port %d", address.c_str(), server_->GetPort());
    return true;
  }

  void ReceiveSystemMessages() override {
    if (!server_) return;
    server_->ProcessSystemMessages(
        [](const CreatedPlayer& player) {
          const uint32_t ip = HostOrder(player.ipNetworkOrder);
          LstF("Session player %d created: %s from %s", player.id,
               PrintableText(player.name).c_str(), DottedIp(ip).c_str());
        },
        [](int32_t id) { LstF("Session player %d destroyed", id); });
    echo_.Run(*server_);
  }

  void Close() override {
    if (!server_) return;
    StopSessions();
    ReceiveSystemMessages();
    server_.reset();
    ShutdownSessionTransport();
    LstF("Session server closed");
  }

  void CleanupSockets() override { ::CleanupSockets(); }

 private:
  std::unique_ptr<NetServer> server_;
  SessionEcho echo_;
};

}  // namespace

void InstallServerSessionLink() {
  static SessionNetworkLink link;
  AppLinks links = Links();
  links.network = &link;
  InstallLinks(links);
}
