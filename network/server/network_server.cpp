#include "network/server/network_server.h"

#include <bit>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_links.h"
#include "app/console.h"
#include "app/loaded_banks_hash.h"
#include "app/startup_options.h"
#include "app/user_folders.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/language.h"
#include "network/manager/network_manager.h"
#include "network/server/achievements.h"
#include "network/server/economy_settings.h"
#include "network/server/server_administration.h"
#include "network/server/server_chat.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/mission_cycle.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_objects.h"
#include "network/server/server_replication.h"
#include "network/server/server_requests.h"
#include "network/server/server_signatures.h"
#include "network/server/server_statistics.h"
#include "network/transport/net_address.h"
#include "network/transport/net_clock.h"
#include "network/transport/session/session_create.h"
#include "network/transport/session_transport.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace {

constexpr const char* kServerStateNames[] = {
    "NONE",         "SELECTING MISSION", "EDITING MISSION", "ASSIGNING PLAYERS", "SENDING MISSION",
    "LOADING GAME", "PLAYING",           "MISSION ABORTED"};
constexpr const char* kEventNames[] = {"DoubleIdDetected", "OnUserConnected", "OnUserDisconnected",
                                       "OnHackedData",     "OnUnsignedData",  "RegularCheck"};
// The language word the session announces: the language identifier with
// this bit set.
constexpr int32_t kLanguageFlag = 0x10000;
// The session keeps at most this much of the data digest.
constexpr size_t kDataHashTextLimit = 79;

std::tm SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Removes what the folder holds, keeping the folder (made when missing).
void EmptyFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove_all(entry.path(), error);
  }
}

}  // namespace

uint32_t HostOrderIp(uint32_t networkOrder) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

const char* ServerStateName(int32_t state) {
  if (state < 0 || state >= static_cast<int32_t>(std::size(kServerStateNames))) return nullptr;
  return kServerStateNames[state];
}

const char* ServerScriptEventName(int32_t event) {
  if (event < 0 || event >= static_cast<int32_t>(std::size(kEventNames))) return nullptr;
  return kEventNames[event];
}

NetworkServerComponentParts::NetworkServerComponentParts()
    : frameReader(frameTimes), drops(SystemNetClock()) {}

NetworkServer::NetworkServer(NetworkManager& owner, const ServerHalfArguments& arguments,
                             ServerEnvironment environment)
    : NetworkComponent(ChannelRole::Server, frameReader, drops, SystemNetClock()),
      owner_(owner),
      environment_(std::move(environment)),
      platform_(environment_.services.platform ? *environment_.services.platform
                                               : NoGamePlatform()),
      antiCheat_(environment_.services.antiCheat ? *environment_.services.antiCheat
                                                 : NullAntiCheat()),
      scripts_(environment_.services.scripts ? *environment_.services.scripts : NoServerScripts()),
      config_(arguments.config ? arguments.config : std::make_shared<const ParamFile>()) {
  passwordSet_ = !arguments.password.empty();
  nextPeriodicJob_ = Now() + kPeriodicJobDelayMs;
  Init(arguments);
  if (session_) EmptyFolder(temporaryFolder_);
  if (const ParamEntryPtr achievements = GlobalConfig().FindEntry("CfgAchievements")) {
    if (achievements->IsClass()) AddAchievements(*achievements, TheAchievements());
  }
  ReadSettingsTunables();
  AddServerMessageRows(messageTable_);
  AttachSessionSend(
      [this](int32_t to, std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) {
        if (!session_) return false;
        // The listener may take a player's leave at any moment; he stays
        // leaving until this thread reads the system messages, so a send
        // that found him gone is dropped as the leave's, not refused.
        return session_->SendMsg(to, buffer, messageId, flags) || session_->IsPlayerLeaving(to);
      },
      frameTimes);
}

NetworkServer::~NetworkServer() {
  scripts_.SetPlayerCommands(nullptr);
  drops.ReportAll();
  statistics_.reset();
  signatures_.reset();
  requests_.reset();
  replication_.reset();
  objectParts_.reset();
  administration_.reset();
  chat_.reset();
  missionCycle_.reset();
  loginQueue_.reset();
  connections_.reset();
  state_ = NetworkServerState::None;
  // Shut down even when the registration failed: the platform's own part
  // of the server may have started.
  platform_.Shutdown();
  if (!temporaryFolder_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(temporaryFolder_, error);
  }
  localInbox_ = nullptr;
  objects_.Clear();
  players_.clear();
  session_.reset();
}

uint64_t NetworkServer::Now() const {
  return environment_.clock ? environment_.clock() : platform::TickCount64();
}

bool NetworkServer::Init(const ServerHalfArguments& arguments) {
  creation_ = ReadSessionCreationConfig(*config_);
  playerSlots_.push_back(kLocalPlayerId);
  session_ = CDPInitServer(arguments.sessionName, arguments.password, arguments.maxPlayers,
                           arguments.port, *config_, environment_, sessionInit_);
  if (!session_) return false;
  std::string parent = environment_.temporaryParent;
  if (parent.empty() && !GetLocalAppDataFolder(parent)) parent.clear();
  // One name, from the port the session really bound.
  temporaryFolder_ = JoinFolder(parent, "Tmp" + std::to_string(session_->GetPort()));
  return true;
}

std::unique_ptr<NetServer> CDPInitServer(const std::string& hostName, const std::string& password,
                                         int32_t maxPlayers, int32_t port, const ParamFile& config,
                                         const ServerEnvironment& environment,
                                         SessionInitConfig& settings) {
  std::unique_ptr<NetServer> session = CreateNetServer(&config, environment.session);
  if (!session) return nullptr;
  EconomySettings& economy =
      environment.economy != nullptr ? *environment.economy : TheEconomySettings();
  const std::string computerName =
      environment.computerName ? environment.computerName() : platform::HostName();
  std::string error;
  if (!ReadSessionInitConfig(config, computerName.empty() ? "Vorn Server" : computerName, economy,
                             settings, error)) {
    ConsolePrintF("%s", error.c_str());
    LstF("%s", error.c_str());
    return nullptr;
  }
  NetServerSettings init;
  init.sessionName = hostName.empty() ? settings.hostName : hostName;
  init.password = password;
  init.maxPlayers = maxPlayers;
  init.valueF = GetLanguage() | kLanguageFlag;
  const std::string dataHash =
      environment.dataHashText ? environment.dataHashText() : CombinedBankHashText();
  init.versions = {kProgramVersion, kProgramVersion, settings.requiredBuild, settings.allowedBuild,
                   dataHash.substr(0, kDataHashTextLimit)};
  init.modTextMustMatch = settings.equalModRequired;
  init.shardText = economy.shard.Text();
  init.timeAcceleration = std::bit_cast<uint32_t>(settings.timeAcceleration);
  if (!session->Init(init)) {
    // Where the transport tried to bind, which may differ from the launch
    // options (tests, a port the set moved on from), and why it failed.
    const ServerPeerProblem problem = MissingServerPeerProblem();
    const std::string reason =
        problem.reason.empty() ? "the session transport made no server peer" : problem.reason;
    const std::string address = problem.address.empty() ? "0.0.0.0" : problem.address;
    const int32_t shownPort = problem.address.empty() ? port : problem.port;
    ConsolePrintF("Cannot start the session server on %s port %d: %s", address.c_str(), shownPort,
                  reason.c_str());
    LstF("Cannot start the session server on %s port %d: %s", address.c_str(), shownPort,
         reason.c_str());
    return nullptr;
  }
  if (settings.voiceOverNet) session->CreateVoiceServer();
  return session;
}

bool NetworkServer::GetAddressText(std::string& text) const {
  return session_ && session_->GetServerAddressText(text);
}

bool NetworkServer::RestartRunningMission() {
  return missionCycle_ != nullptr && missionCycle_->Cycle().RestartRunning();
}

int32_t NetworkServer::SessionPort() const {
  return session_ ? session_->GetPort() : 0;
}

bool NetworkServer::ReadConfig() {
  dedicated_ = true;
  kept_ = KeptConfig{};
  const bool started = ReadKeptConfig(*config_, kept_, [this] {
    if (!antiCheat_.Start()) {
      ConsolePrintF("Failed to start the anti-cheat component");
      return false;
    }
    antiCheatRunning_ = true;
    return true;
  });
  if (!started) return false;
  if (kept_.timeStampFormat) TheServerFrameFunctions().SetTimeStampFormat(*kept_.timeStampFormat);
  const std::tm now = environment_.localTime ? environment_.localTime() : SystemLocalTime();
  startTime_ = ParseServerTime(kept_.serverTime, now);
  const uint64_t clock = Now();
  nextFpsLog_ = kept_.logAverageFps > 0 ? clock + uint64_t(kept_.logAverageFps) * 1000 : 0;
  nextMemoryLog_ = kept_.logMemory > 0 ? clock + uint64_t(kept_.logMemory) * 1000 : 0;
  nextPlayersLog_ = kept_.logPlayers > 0 ? clock + uint64_t(kept_.logPlayers) * 1000 : 0;
  if (session_) session_->SetThirdPersonDisabled(kept_.disable3rdPerson == 1);
  for (size_t event = 0; event < kServerScriptEventCount; ++event) {
    eventTexts_[event] =
        ReadServerEventText(*config_, ServerScriptEventName(static_cast<int32_t>(event)));
  }
  return true;
}

void NetworkServer::InitPlatform() {
  PlatformStart start;
  start.address = HostOrderIp(TheLaunchSettings().bindAddress);
  start.platformPort = kept_.steamPort;
  start.gamePort = SessionPort();
  start.queryPort = kept_.steamQueryPort;
  // Without the anti-cheat check the platform only authenticates.
  start.mode = kept_.disableVac ? kPlatformModeAuthentication : kPlatformModeSecure;
  start.version = kPlatformVersionText;
  start.dedicated = dedicated_;
  platform_.Init(start, *this);
}

void NetworkServer::CreateLocalPlayer(const std::string& name, const std::string& address,
                                      int32_t port) {
  if (!environment_.playerConnections) {
    Ref<NetworkPlayerInfo> player(new NetworkPlayerInfo(kLocalPlayerId, Now(), 0.5f));
    player->name = name;
    player->address = address;
    player->publicAddress = address;
    player->port = port;
    players_.push_back(std::move(player));
    return;
  }
  if (!connections_) {
    std::string userFolder = environment_.temporaryParent;
    if (userFolder.empty() && !GetLocalAppDataFolder(userFolder)) userFolder = ".";
    connections_ = std::make_unique<ServerConnectionHost>(
        *this, userFolder, environment_.tickets, environment_.playerServices,
        environment_.banFile.empty() ? std::string(kBanFileName) : environment_.banFile);
    connections_->InstallHooks();
    scripts_.SetPlayerCommands(&connections_->Commands());
    MakeParts();
  }
  NetAddress parsed;
  const uint32_t ip = NetAddress::Parse(address, 0, parsed) ? parsed.ip : 0x7F000001u;
  NetworkPlayerInfo* player =
      connections_->Connections().CreatePlayerInfo(kLocalPlayerId, 0, name, ip);
  player->address = address;
  player->publicAddress = address;
  player->port = port;
}

void NetworkServer::ShutdownAntiCheat() {
  if (!antiCheatRunning_) return;
  antiCheat_.Shutdown();
  antiCheatRunning_ = false;
}

NetworkObject* NetworkServer::GetObject(const NetworkId& id) {
  const NetworkObjectInfo* const record = objects_.Find(id);
  return record != nullptr ? record->Object() : nullptr;
}

void NetworkServer::OnBytesReceived(int32_t size) {
  if (dedicated_ && size > 0) receivedBytes_ += static_cast<uint64_t>(size);
}

NetworkPlayerInfo* NetworkServer::FindPlayerInfo(int32_t player) const {
  for (const Ref<NetworkPlayerInfo>& info : players_) {
    if (static_cast<int32_t>(info->player) == player) return info.Get();
  }
  return nullptr;
}

int32_t NetworkServer::GetPlayerClientState(int32_t player) const {
  const NetworkPlayerInfo* info = FindPlayerInfo(player);
  return info ? info->clientState : 0;
}

int32_t NetworkServer::GetMaxPlayers() const {
  int32_t limit = std::min(kept_.maxPlayers, playerSlotLimit_);
  if (state_ >= NetworkServerState::AssigningPlayers) limit = std::min(limit, missionPlayers_);
  return limit;
}

bool NetworkServer::RunServerEvent(ServerScriptEvent event, int32_t playerNumber,
                                   const std::vector<ServerEventValue>& values,
                                   std::string* result) {
  const std::string& text = eventTexts_[static_cast<size_t>(event)];
  if (text.empty()) return false;
  std::vector<ServerEventValue> thisValues;
  thisValues.reserve(values.size() + 1);
  thisValues.emplace_back(static_cast<float>(playerNumber));
  thisValues.insert(thisValues.end(), values.begin(), values.end());
  std::string answer = scripts_.Run(text, thisValues);
  if (result != nullptr) {
    *result = std::move(answer);
  } else if (!answer.empty()) {
    // Nothing reads this event's answer: the admin's script says it here.
    LstF("Server event %s: %s", ServerScriptEventName(static_cast<int32_t>(event)),
         answer.c_str());
  }
  return true;
}

void NetworkServer::SetServerEventText(ServerScriptEvent event, std::string text) {
  eventTexts_[static_cast<size_t>(event)] = std::move(text);
}

void InstallNetworkServerFactory(NetworkManager& manager, ServerEnvironment environment) {
  manager.SetServerFactory(
      [environment](NetworkManager& owner,
                    const ServerHalfArguments& arguments) -> std::unique_ptr<NetworkServerHalf> {
        return std::make_unique<NetworkServer>(owner, arguments, environment);
      });
}

void NetworkServer::MakeParts() {
  loginQueue_ = std::make_unique<ServerLoginQueue>(*this);
  missionCycle_ = std::make_unique<ServerMissionCycle>(*this);
  chat_ = std::make_unique<ServerChat>(*this);
  administration_ = std::make_unique<ServerAdministration>(*this);
  objectParts_ = std::make_unique<ServerObjects>(*this);
  replication_ = std::make_unique<ServerReplication>(*this);
  requests_ = std::make_unique<ServerRequests>(*this);
  signatures_ = std::make_unique<ServerSignatures>(*this);
  statistics_ = std::make_unique<ServerStatistics>(*this);
  loginQueue_->InstallHooks();
  missionCycle_->InstallHooks();
  chat_->InstallHooks();
  administration_->InstallHooks();
  objectParts_->InstallHooks();
  replication_->InstallHooks();
  requests_->InstallHooks();
  signatures_->InstallHooks();
  statistics_->InstallHooks();
}

void NetworkServer::NotifyPlayerRemoved(int32_t player) {
  for (const auto& listener : hooks_.playerRemoved) listener(player);
}
