#pragma once
// The network server's player-connection parts, put together and joined
// to the server: the session's new and lost players, the dispatcher rows
// of the connection messages, the frame step of logins, grace periods and
// custom-file distribution, and the kick every other part of the server
// goes through.

#include <cstdint>
#include <memory>
#include <string>

#include "network/server/ban_list.h"
#include "network/server/connection_host.h"
#include "network/server/custom_file_distribution.h"
#include "network/server/custom_file_upload.h"
#include "network/server/kick_off.h"
#include "network/server/platform_tickets.h"
#include "network/server/player_commands.h"
#include "network/server/player_connection.h"
#include "network/server/player_interfaces.h"
#include "network/server/player_logins.h"
#include "network/server/player_message_rows.h"
#include "network/server/session_lock.h"

class NetworkServer;
struct CreatedPlayer;

class ServerConnectionHost final : public IConnectionHost {
 public:
  // `tickets` null: the stand-in, admitting unchecked players only when
  // the configuration allows it. `banFile` is the ban list's file.
  ServerConnectionHost(NetworkServer& server, const std::string& userFolder,
                       IPlatformTickets* tickets, PlayerServices services,
                       const std::string& banFile = kBanFileName);
  ~ServerConnectionHost() override;

  // Puts the session's new and lost players, the kick, the kicked
  // players' grace and the login and custom-file step into the server's
  // frame hooks.
  void InstallHooks();
  void OnSessionPlayerCreated(const CreatedPlayer& player);
  // Removes a player with its login, uploads and channel.
  void DisconnectPlayer(int32_t player, bool dropSessionPlayer);
  // True when the message was one of the connection rows.
  bool OnMessage(int32_t from, NetworkMessage& message, int32_t type);

  PlayerKicks& Kicks() { return kicks_; }
  SessionLock& Lock() { return lock_; }
  PlayerConnections& Connections() { return connections_; }
  ServerPlayerCommands& Commands() { return commands_; }
  const PlayerLogins& Logins() const { return logins_; }
  const CustomFileDistribution& Files() const { return files_; }

  // IConnectionHost.
  int32_t SendBody(int32_t player, NetworkSimpleObject& body, int32_t flags) override;
  std::vector<Ref<NetworkPlayerInfo>>& PlayerRecords() override;
  std::vector<PlayerIdentity>& Identities() override;
  void CountDrop(int32_t player, const char* reason) override;
  void SendLoginAnswers(int32_t player) override;
  void SessionKickOff(int32_t player, int32_t code, const std::string& text) override;
  void SessionSetLocked(bool locked) override;
  void ForceSessionInfoUpdate() override;
  void SystemChat(const std::string& text, bool console, int32_t exceptPlayer) override;
  std::string LocalizedText(const char* key) override;
  int32_t EstimatePlayerBandwidth(int32_t player, int32_t sharing) override;
  int32_t LocalClientGameState() override;
  float MeanFrameMs() override;
  void SendMessageFormat(int32_t player, int32_t type) override;
  void StartKeyExchange(int32_t player) override;
  void HandleKeyMessage(int32_t player, NetworkMessage& message, int32_t type) override;
  void RemovePlayerSlot(int32_t player, const NetworkId& character) override;
  bool SaveCharacter(const NetworkId& character, const std::string& uid, bool aliveOnly) override;
  bool CharacterSavesPending() override;
  float LogoutWaitSeconds() override;
  void SessionDropPlayer(int32_t player) override;
  void ConsoleLine(const std::string& text) override;
  void RunServerEvent(int32_t event, int32_t playerNumber) override;
  void OnPlayerLoggedIn(int32_t player) override;
  void OnPlayerAssigned(int32_t player) override;
  void OnPlayerPlaying(int32_t player) override;
  int32_t ServerState() override;
  int32_t TakePlayerNumber() override;
  void ResetPlayerNumbers() override;
  uint32_t WorldSeconds() override;
  uint64_t NowMs() override;

 private:
  NetworkServer& server_;
  std::unique_ptr<IPlatformTickets> ownTickets_;
  IPlatformTickets& tickets_;
  PlayerServices services_;
  SessionLock lock_;
  PlayerKicks kicks_;
  BanList bans_;
  CustomFileDistribution files_;
  CustomFileUploads uploads_;
  PlayerLogins logins_;
  PlayerConnections connections_;
  PlayerMessageRows rows_;
  ServerPlayerCommands commands_;
};

// The connection settings the server's configuration gives.
ConnectionSettings ConnectionSettingsFor(const NetworkServer& server);
