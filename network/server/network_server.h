#pragma once
// The server half of the network manager: the session server of the
// transport, one record per connected player and per networked object, its
// own copy of the server configuration, the script event texts and the
// counters and clocks its later steps use. It is made once at server
// set-up and lives until the network manager closes.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "network/formats/framing.h"
#include "network/manager/network_component.h"
#include "network/manager/network_halves.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_config.h"
#include "network/server/server_records.h"
#include "network/server/server_services.h"
#include "network/transport/net_drop_counters.h"

class IPlatformTickets;
class NetServer;
class NetworkManager;
class ParamFile;
class ServerConnectionHost;

enum class NetworkServerState : int32_t {
  None = 0,
  SelectingMission = 1,
  EditingMission = 2,
  AssigningPlayers = 3,
  SendingMission = 4,
  LoadingGame = 5,
  Playing = 6,
  MissionAborted = 7,
};
// "NONE", "SELECTING MISSION", ...; null for a value without a name.
const char* ServerStateName(int32_t state);

enum class ServerScriptEvent : int32_t {
  DoubleIdDetected = 0,
  OnUserConnected = 1,
  OnUserDisconnected = 2,
  OnHackedData = 3,
  OnUnsignedData = 4,
  RegularCheck = 5,
};
inline constexpr size_t kServerScriptEventCount = 6;
const char* ServerScriptEventName(int32_t event);

// What a server takes from its surroundings besides the manager; tests
// replace the clocks and the folders.
struct ServerEnvironment {
  ServerServices services;
  // The monotonic clock in milliseconds; the program's tick clock if empty.
  std::function<uint64_t()> clock;
  // The local date and time; the system's if empty.
  std::function<std::tm()> localTime;
  // The computer's network name; the system's if empty.
  std::function<std::string()> computerName;
  // The folder the temporary folder "Tmp<port>" is made in; the user data
  // folder if empty.
  std::string temporaryParent;
  // The economy settings the configuration fills; the process's if null.
  EconomySettings* economy = nullptr;
  // The platform's ticket checks; the stand-in if null.
  IPlatformTickets* tickets = nullptr;
  // The game layers the player connections call; stand-ins where null.
  PlayerServices playerServices;
};

// The base of NetworkServer that owns what its component half reads from,
// so that they exist before it.
struct NetworkServerComponentParts {
  NetworkServerComponentParts();
  FrameTimeList frameTimes;
  FramingReader frameReader;
  NetDropCounters drops;
};

class NetworkServer final : private NetworkServerComponentParts,
                            public NetworkComponent,
                            public NetworkServerHalf {
 public:
  static constexpr const char* kBanner = "Vorn Console version (64bit)0.62.142963 : port %d";
  static constexpr size_t kFrameSendReserve = 8192;
  static constexpr uint64_t kPeriodicJobDelayMs = 5000;

  NetworkServer(NetworkManager& owner, const ServerHalfArguments& arguments,
                ServerEnvironment environment = {});
  ~NetworkServer() override;

  // The manager's half.
  bool HasSession() const override { return session_ != nullptr; }
  bool GetAddressText(std::string& text) const override;
  int32_t State() const override { return static_cast<int32_t>(state_); }
  bool ReadConfig() override;
  int32_t TakePlayerNumber() override { return playerNumberCounter_++; }
  void InitPlatform() override;
  void CreateLocalPlayer(const std::string& name, const std::string& address,
                         int32_t port) override;
  void OnSimulate() override;
  void OnSimulateDone(float deltaT) override;
  void ShutdownAntiCheat() override;
  int32_t SessionPort() const override;

  // The component.
  const char* GetName() const override { return "Server"; }
  NetworkObject* GetObject(const NetworkId& id) override;
  bool IsLocalPlayer(int32_t player) const override { return player == kLocalPlayerId; }
  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override;
  uint32_t TransportQuery() override { return 0; }
  void OnBytesReceived(int32_t size) override;
  using NetworkComponent::SendMsg;
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override;
  void FillDefaults(NetworkMessage&, int32_t) override {}

  // Players.
  NetworkPlayerInfo* FindPlayerInfo(int32_t player) const;
  int32_t GetPlayerClientState(int32_t player) const;
  int32_t GetPlayerCount() const { return static_cast<int32_t>(players_.size()); }
  int32_t GetMaxPlayers() const;
  // The players the session admitted and lost since the last call, one
  // report line each.
  void ReportSessionPlayers();
  const std::vector<int32_t>& PlayerSlots() const { return playerSlots_; }

  // Runs the event's script text with `_this` = [player, values...]; false
  // when the text is empty.
  bool RunServerEvent(ServerScriptEvent event, int32_t playerNumber,
                      const std::vector<ServerEventValue>& values = {});
  void SetServerEventText(ServerScriptEvent event, std::string text);

  void SetState(NetworkServerState state) { state_ = state; }
  void SetMissionPlayerCount(int32_t count) { missionPlayers_ = count; }
  void SetPlayerSlotLimit(int32_t limit) { playerSlotLimit_ = limit; }

  NetServer* Session() const { return session_.get(); }
  const ParamFile& Config() const { return *config_; }
  const KeptConfig& Kept() const { return kept_; }
  const SessionCreationConfig& Creation() const { return creation_; }
  const SessionInitConfig& SessionSettings() const { return sessionInit_; }
  std::optional<ServerStartTime> StartTime() const { return startTime_; }
  bool PasswordSet() const { return passwordSet_; }
  bool Dedicated() const { return dedicated_; }
  int32_t ConfiguredMaxPlayers() const { return kept_.maxPlayers; }
  // "Tmp<port>" in the temporary parent, named from the port the session
  // bound; empty without a session.
  const std::string& TemporaryFolder() const { return temporaryFolder_; }
  uint64_t NextPeriodicJob() const { return nextPeriodicJob_; }
  // The player connections (logins, kicks, bans, custom files); null
  // until the server's own player exists.
  ServerConnectionHost* Connections() const { return connections_.get(); }

 private:
  friend class ServerConnectionHost;

  bool Init(const ServerHalfArguments& arguments);
  uint64_t Now() const;

  NetworkManager& owner_;
  ServerEnvironment environment_;
  IGamePlatform& platform_;
  IAntiCheat& antiCheat_;
  IServerScripts& scripts_;
  std::unique_ptr<NetServer> session_;
  std::vector<Ref<NetworkPlayerInfo>> players_;
  std::vector<int32_t> playerSlots_;
  std::map<std::pair<int32_t, int64_t>, Ref<NetworkObjectInfo>> objects_;
  struct UpdateCandidate {
    Ref<NetworkMessage> message;
    Ref<NetworkObjectInfo> object;
    Ref<NetworkPlayerObjectInfo> playerObject;
    int32_t updateClass = 0;
    float scoreA = 0.0f;
    float scoreB = 0.0f;
  };
  std::vector<UpdateCandidate> frameSendList_;
  bool passwordSet_ = false;
  std::shared_ptr<const ParamFile> config_;
  SessionCreationConfig creation_;
  SessionInitConfig sessionInit_;
  KeptConfig kept_;
  std::optional<ServerStartTime> startTime_;
  bool antiCheatRunning_ = false;
  bool dedicated_ = false;
  int32_t administrator_ = kServerPlayerId;
  std::array<std::string, kServerScriptEventCount> eventTexts_;
  uint64_t nextPeriodicJob_ = 0;
  uint64_t nextFpsLog_ = 0;
  uint64_t nextMemoryLog_ = 0;
  uint64_t nextPlayersLog_ = 0;
  int32_t playerNumberCounter_ = 2;
  NetworkServerState state_ = NetworkServerState::SelectingMission;
  int32_t playerSlotLimit_ = 0x7FFFFFFF;
  int32_t missionPlayers_ = 0x7FFFFFFF;
  uint64_t receivedBytes_ = 0;
  std::string temporaryFolder_;
  bool platformStarted_ = false;
  std::unique_ptr<ServerConnectionHost> connections_;
};

// The server set-up: the network manager, the configuration parsed once,
// the server with its local client, the console banner with the port the
// session bound and the process-id file. False, after the console line,
// when no server could be made.
bool CreateDedicatedServer(int32_t port, const std::string& configPath);

// Makes and starts the session server for the server half; null, with the
// console line, on failure.
std::unique_ptr<NetServer> CDPInitServer(const std::string& hostName, const std::string& password,
                                         int32_t maxPlayers, int32_t port, const ParamFile& config,
                                         const ServerEnvironment& environment,
                                         SessionInitConfig& settings);

// An IPv4 address given in network byte order, in host order.
uint32_t HostOrderIp(uint32_t networkOrder);

// What the system says when the address and port cannot be bound.
std::string SessionBindErrorText(uint32_t ip, uint16_t port);

// Installs the factory that makes NetworkServer into the manager.
void InstallNetworkServerFactory(NetworkManager& manager, ServerEnvironment environment = {});
