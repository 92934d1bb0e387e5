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
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/program_version.h"
#include "network/formats/framing.h"
#include "network/manager/network_component.h"
#include "network/manager/network_halves.h"
#include "network/server/game_services.h"
#include "network/server/net_drops_report.h"
#include "network/server/network_debug.h"
#include "network/server/object_registry.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_config.h"
#include "network/server/server_frame_hooks.h"
#include "network/server/server_message_table.h"
#include "network/server/server_records.h"
#include "network/server/server_rules_source.h"
#include "network/server/server_services.h"
#include "network/server/server_state.h"
#include "network/transport/net_drop_counters.h"
#include "network/transport/session/session_environment.h"

class IPlatformTickets;
class LocalClientInbox;
class NetServer;
class NetworkManager;
struct CreatedPlayer;
class ParamFile;
class ServerConnectionHost;
class ServerLoginQueue;
class ServerMissionCycle;
class ServerChat;
class ServerAdministration;
class ServerObjects;
class ServerReplication;
class ServerRequests;
class ServerSignatures;
class ServerStatistics;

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
  // The hexadecimal digest of the opened data banks, which the session
  // announces and compares each joining client's with; the one start-up
  // made once the addons were open if empty.
  std::function<std::string()> dataHashText;
  // The folder the temporary folder "Tmp<port>" is made in; the user data
  // folder if empty.
  std::string temporaryParent;
  // The economy settings the configuration fills; the process's if null.
  EconomySettings* economy = nullptr;
  // The platform's ticket checks; the stand-in if null.
  IPlatformTickets* tickets = nullptr;
  // The ban list's file; "ban.txt" in the working folder if empty.
  std::string banFile;
  // The game layers the player connections call; stand-ins where null.
  PlayerServices playerServices;
  // The game layers the server's other parts call; stand-ins where null.
  ServerGameServices game;
  // Whether the server runs its player connections (logins, kicks, bans,
  // custom files); tests of the bare frame switch them off.
  bool playerConnections = true;
  // The clock, randomness and waits of the session server; the process's
  // if empty.
  SessionEnvironment session;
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
                            public NetworkServerHalf,
                            public ServerRulesSource {
 public:
  static constexpr const char* kBanner = "Vorn Console version (64bit)" VORN_PROGRAM_VERSION_FULL_TEXT " : port %d";
  // The game-server platform's server modes and the version it lists: the
  // game version, a point and the build.
  static constexpr int32_t kPlatformModeAuthentication = 2;
  static constexpr int32_t kPlatformModeSecure = 3;
  static constexpr const char* kPlatformVersionText = kProgramVersionFullText;
  static constexpr size_t kFrameSendReserve = 8192;
  static constexpr uint64_t kPeriodicJobDelayMs = 5000;
  // Received packets decoded per player and frame; the rest wait in order.
  static constexpr size_t kMaxPacketsPerPlayerFrame = 512;
  // Estimated bytes a player's queues may hold. Past the guaranteed cap the
  // player is kicked; past the other the oldest messages make room.
  static constexpr int64_t kMaxGuaranteedQueueBytes = int64_t{4} << 20;
  static constexpr int64_t kMaxNonGuaranteedQueueBytes = int64_t{256} << 10;
  static constexpr const char* kSendQueueOverflowText = "send queue overflow";
  static constexpr uint32_t kServerTimeIntervalMs = 15000;
  static constexpr uint64_t kIdentityStatisticsIntervalMs = 30000;
  static constexpr float kSilenceTimeoutSeconds = 10.0f;
  static constexpr int32_t kDefaultMaxSizeGuaranteed = 1200;
  static constexpr int32_t kDefaultMaxSizeNonguaranteed = 256;
  static constexpr int32_t kDefaultMinBandwidth = 256000;
  static constexpr int32_t kDefaultMaxBandwidth = 0x7FFFFFFF;
  static constexpr int32_t kDefaultOutgoingLimit = 2000000;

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
  void SetLocalClientInbox(LocalClientInbox* inbox) override { localInbox_ = inbox; }
  void OnLocalClientMessage(NetworkMessage& message, int32_t type) override;
  IServerPlayerQueries* PlayerQueries() override;
  void UpdateLocalObject(NetworkMessage& message, int32_t type) override;
  void OnInventoryLocationChange(const NetworkMessage* item0Source,
                                 const NetworkMessage* item0Destination,
                                 const NetworkMessage* item1Source,
                                 const NetworkMessage* item1Destination) override;

  // The frame's steps and the later layers' part in them.
  ServerFrameHooks& Hooks() { return hooks_; }
  void ReceiveSystemMessages();
  void ReceiveUserMessages();

  // The dispatcher's rows; later layers add theirs through
  // AddServerMessageRows.
  ServerMessageTable& MessageTable() { return messageTable_; }
  // The console line of the dispatcher, also a debug line while the
  // "Console" switch is on.
  void ConsoleMessage(const char* format, ...) VORN_PRINTF(2, 3);

  // Sending. Flags as in network_send_flag; -1 nothing sent, 1 queued as
  // not guaranteed, 0 otherwise. `object` is the player's record of the
  // object the message is about, if any.
  int32_t SendMessage(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                      NetworkPlayerObjectInfo* object = nullptr);
  // SendMessage of a message whose estimated size the caller made once for
  // all its recipients (the size is the estimate's for that message).
  int32_t SendMessageOfSize(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                            NetworkPlayerObjectInfo* object, int size);
  // The same message to each of the players in turn, as SendMessage would.
  void SendToEach(std::span<const int32_t> players, NetworkMessage& message, int32_t type,
                  int32_t flags);
  void FlushGuaranteed(NetworkPlayerInfo& player);
  void FlushNonGuaranteed(NetworkPlayerInfo& player);
  // The aggregation limits of the two queues, from the settings file.
  int32_t MaxSizeGuaranteed() const { return maxSizeGuaranteed_; }
  int32_t MaxSizeNonguaranteed() const { return maxSizeNonguaranteed_; }
  void SetQueueLimits(int32_t guaranteed, int32_t nonGuaranteed);
  void SetBandwidthBounds(int32_t minBits, int32_t maxBits);

  // The routing patterns of the dispatcher, guaranteed. Relay: every other
  // player whose client state is at least `minState` (exactly PLAYING with
  // `exactPlaying`).
  void Relay(int32_t from, NetworkMessage& message, int32_t type, int32_t minState,
             bool exactPlaying = false);
  // The local player at once, every other PLAYING player later by weight.
  void DelayedRelay(int32_t from, NetworkMessage& message, int32_t type);
  void SendToObjectOwner(const NetworkId& object, NetworkMessage& message, int32_t type);
  // A request of `sender` that passed the checks, handed to the server's own
  // client at once; false when it did not carry it out (true without one:
  // nobody is there to refuse).
  bool CarryOutOnLocalClient(int32_t sender, NetworkMessage& message, int32_t type);
  // The server's record of a networked object and its owner; the object
  // layer keeps it.
  NetworkObjectInfo& AddObjectInfo(const NetworkId& id, int32_t owner);
  // Every object record, by id and by where its object is.
  NetworkObjectRegistry& ObjectRegistry() { return objects_; }
  const NetworkObjectRegistry& ObjectRegistry() const { return objects_; }
  NetworkObjectInfo* FindObjectInfo(const NetworkId& id) const { return objects_.Find(id); }
  // The end of the spawn-point choice: a known player's record keeps the
  // position. Always true.
  bool StorePlayerSpawnPosition(int32_t player, const Vector3& position);
  // Later layers report a message about an object the server does not know.
  std::function<void(const NetworkId& object)>& UnknownObjectReport() { return unknownObject_; }

  void SendServerTime(int32_t player, bool initial);
  // The body to every player in CONNECTED or later.
  void SendToAllConnected(NetworkSimpleObject& body);
  // Milliseconds of the server clock.
  uint32_t ServerTime() const;

  // The administrator's debug commands and their output.
  void DebugCommand(std::string_view text);
  void DebugOutput(const std::string& text);
  const NetworkDebugSwitches& DebugSwitches() const { return debug_; }
  int32_t Administrator() const { return administrator_; }
  // 1 when the administrator leaves; the debug output stops with it.
  void SetAdministrator(int32_t player);
  // ServerAdmin {kind flag, administrator} to the player of every identity,
  // with the identities' administrator rights bits brought up to date.
  void SendAdminState(bool kindFlag = false);
  // Where debug lines go besides the debugger: the administrator's
  // NetworkCommand by default; tests listen here.
  std::function<void(int32_t administrator, const std::string& text)>& DebugSink() {
    return debugSink_;
  }

  // Bytes per second a player may be sent when `sharing` players share the
  // server's bandwidth.
  int32_t EstimatePlayerBandwidth(int32_t player, int32_t sharing);
  int32_t GetMinutesLeft() const;
  void UpdateSessionInfo();
  void ForceSessionInfoUpdate();
  void ShutdownSession();
  // The mission's end in game-time milliseconds (0: none) and the game
  // time now, for the time left.
  void SetMissionEndTime(int64_t endTimeMs) { missionEndTime_ = endTimeMs; }
  // The script's estimate of the mission's end (game-time milliseconds):
  // the end goes into the next ServerTime, due at once, and the mission
  // header goes again, as an update, to every connected player.
  void SetEstimatedTimeLeft(int64_t endTimeMs);

  // Players. The record of a player the session admitted, in CONNECTED
  // until the login queue takes it over; null when it exists already.
  NetworkPlayerInfo* AddPlayer(int32_t player, const std::string& name);
  void DisconnectPlayer(int32_t player, bool dropSessionPlayer);
  // Tells the session how many players are in the game, for query answers;
  // those waiting in the login queue are not.
  void PublishPlayersInGame();
  void KickPlayer(int32_t player, int32_t reason, const std::string& text);
  const std::vector<Ref<NetworkPlayerInfo>>& Players() const { return players_; }
  // Every networked object's record and every player's character go; the
  // slots keep the server's own client.
  void DestroyAllObjects();
  // The received packets and messages dropped, by player and reason.
  const NetDropCounters& Drops() const { return drops; }

  // The component.
  const char* GetName() const override { return "Server"; }
  NetworkObject* GetObject(const NetworkId& id) override;
  bool IsLocalPlayer(int32_t player) const override { return player == kLocalPlayerId; }
  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override;
  uint32_t TransportQuery() override { return 0; }
  void OnBytesReceived(int32_t size) override;
  void ShowLagDiagnostics() override {}
  using NetworkComponent::SendMsg;
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override;
  void FillDefaults(NetworkMessage&, int32_t) override {}

  // Players.
  NetworkPlayerInfo* FindPlayerInfo(int32_t player) const;
  // Whether the login queue has let the player into the game; a client's
  // own report of PLAYING does not.
  bool LetIntoGame(const NetworkPlayerInfo& player) const;
  int32_t GetPlayerClientState(int32_t player) const;
  int32_t GetPlayerCount() const { return static_cast<int32_t>(players_.size()); }
  int32_t GetMaxPlayers() const;
  // The players the session admitted and lost since the last call, one
  // report line each, their records made and removed.
  void ReportSessionPlayers() { ReceiveSystemMessages(); }
  const std::vector<int32_t>& PlayerSlots() const { return playerSlots_; }
  // The player's slot, appended when the player has none yet.
  int32_t GetPlayerSlot(int32_t player);

  // Runs the event's script text with `_this` = [player, values...]; false
  // when the text is empty. `result`, when given, takes the script's answer.
  bool RunServerEvent(ServerScriptEvent event, int32_t playerNumber,
                      const std::vector<ServerEventValue>& values = {},
                      std::string* result = nullptr);
  void SetServerEventText(ServerScriptEvent event, std::string text);

  void SetState(NetworkServerState state) { state_ = state; }
  // The server's change to `state`, with its work and the message to the
  // players (the mission cycle's); answers the state's name. A value
  // without a name is refused (logged) and answers empty.
  std::string ServerStateText(int32_t state);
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
  // The server's other parts, made with the connections; null before.
  ServerLoginQueue* LoginQueue() const { return loginQueue_.get(); }
  ServerMissionCycle* MissionCycle() const { return missionCycle_.get(); }
  bool RestartRunningMission() override;
  ServerChat* Chat() const { return chat_.get(); }
  ServerAdministration* Administration() const { return administration_.get(); }
  ServerObjects* Objects() const { return objectParts_.get(); }
  ServerReplication* Replication() const { return replication_.get(); }
  ServerRequests* Requests() const { return requests_.get(); }
  ServerSignatures* Signatures() const { return signatures_.get(); }
  ServerStatistics* Statistics() const { return statistics_.get(); }
  const ServerEnvironment& Environment() const { return environment_; }
  IAntiCheat& AntiCheat() const { return antiCheat_; }
  IGamePlatform& GamePlatform() const { return platform_; }
  // What the game-server platform publishes of this server.
  ServerRulesValues CurrentRules() const override;
  void PlatformConsoleLine(const std::string& line) override;
  bool AntiCheatRunning() const { return antiCheatRunning_; }
  NetworkManager& Manager() const { return owner_; }
  // Tells every part that listens that a player's record is gone.
  void NotifyPlayerRemoved(int32_t player);

 private:
  friend class ServerConnectionHost;

  bool Init(const ServerHalfArguments& arguments);
  void MakeParts();
  uint64_t Now() const;
  uint32_t PerformanceMs() const { return static_cast<uint32_t>(Now()); }
  void Step(ServerFrameStep step);
  void RunDebugOutput();
  void UpdateServerClock();
  void IdentityStatistics();
  void SessionTimeLeft();
  void SilenceTimeout();
  void VoiceRelay();
  void FeedStatistics();
  void ReportDrops();
  void OnSessionPlayerCreated(const CreatedPlayer& created);
  void DeliverToLocalClient(NetworkMessage& message, int32_t type);
  // SendMessage with the message's size already known (a fan-out sizes
  // it once), or kSizeNotKnown.
  static constexpr int kSizeNotKnown = -1;
  int32_t SendSized(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                    NetworkPlayerObjectInfo* object, int size);
  // The same for a remote player whose record is at hand.
  int32_t SendToRecord(NetworkPlayerInfo& record, NetworkMessage& message, int32_t type,
                       int32_t flags, NetworkPlayerObjectInfo* object, int size);
  bool QueueForPlayer(NetworkPlayerInfo& player, NetworkMessage& message, int32_t type,
                      bool guaranteed, NetworkPlayerObjectInfo* object);
  void FlushQueue(NetworkPlayerInfo& player, bool guaranteed);
  bool ReplicationAllowed(const NetworkPlayerInfo& player) const;
  void ReadSettingsTunables();

  NetworkManager& owner_;
  ServerEnvironment environment_;
  IGamePlatform& platform_;
  IAntiCheat& antiCheat_;
  IServerScripts& scripts_;
  std::unique_ptr<NetServer> session_;
  std::vector<Ref<NetworkPlayerInfo>> players_;
  std::vector<int32_t> playerSlots_;
  NetworkObjectRegistry objects_;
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
  std::unique_ptr<ServerConnectionHost> connections_;
  std::unique_ptr<ServerLoginQueue> loginQueue_;
  std::unique_ptr<ServerMissionCycle> missionCycle_;
  std::unique_ptr<ServerChat> chat_;
  std::unique_ptr<ServerAdministration> administration_;
  std::unique_ptr<ServerObjects> objectParts_;
  std::unique_ptr<ServerReplication> replication_;
  std::unique_ptr<ServerRequests> requests_;
  std::unique_ptr<ServerSignatures> signatures_;
  std::unique_ptr<ServerStatistics> statistics_;

  ServerFrameHooks hooks_;
  ServerMessageTable messageTable_;
  LocalClientInbox* localInbox_ = nullptr;
  std::function<void(const NetworkId&)> unknownObject_;
  std::function<void(int32_t, const std::string&)> debugSink_;
  NetworkDebugSwitches debug_;
  NetDropsReport dropsReport_;
  int32_t maxSizeGuaranteed_ = kDefaultMaxSizeGuaranteed;
  int32_t maxSizeNonguaranteed_ = kDefaultMaxSizeNonguaranteed;
  int32_t minBandwidth_ = kDefaultMinBandwidth;
  int32_t maxBandwidth_ = kDefaultMaxBandwidth;
  int32_t outgoingLimit_ = kDefaultOutgoingLimit;
  uint32_t nextServerTime_ = 0;
  bool serverTimeStarted_ = false;
  uint32_t missionEndServerTime_ = 0;
  int64_t missionEndTime_ = 0;
  uint64_t nextIdentityStatistics_ = 0;
  int32_t fullUpdateMinutes_ = -1;
  int32_t pushedMinutes_ = -1;
  uint64_t fullUpdateTime_ = 0;
  int32_t playerStatusCountdown_ = 0;
  uint64_t simulateCalls_ = 0;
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

// Installs the factory that makes NetworkServer into the manager.
void InstallNetworkServerFactory(NetworkManager& manager, ServerEnvironment environment = {});
