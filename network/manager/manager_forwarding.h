#pragma once
// The operations through which the world, the entities and the scripts
// reach the two halves of the network manager. Each tests the half it
// needs and, without it, does nothing and answers a neutral value (false,
// null, 0, -1); a server-only query without a server also reports "Can be
// called on a server only".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

class ClientRequests;
class ClientSenders;
class InputInterface;
class NetworkClient;
class NetworkManager;
class NetworkObject;
struct InputAction;
struct PlayerIdentity;

// What the server half answers about its players and does for the game.
class IServerPlayerQueries {
 public:
  struct PlayerEntry {
    int32_t player = 0;
    std::string name;
    NetworkId person;
  };

  virtual ~IServerPlayerQueries() = default;
  // Where the player's cursor last pointed; the zero vector for an unknown
  // player.
  virtual Vector3 PlayerPosition(int32_t player) = 0;
  virtual NetworkId PlayerPersonId(int32_t player) = 0;
  virtual NetworkId PlayerCursorObject(int32_t player) = 0;
  // -1 for an unknown player.
  virtual int32_t PlayerCursorComponent(int32_t player) = 0;
  virtual std::vector<PlayerEntry> PlayerList(bool onlyPlaying) = 0;
  // The client id of the object's owner; 0 for an unknown object.
  virtual int32_t ObjectOwner(const NetworkId& object) = 0;
  virtual int32_t MaxPlayers() = 0;
  // Whether the object is the person of a player in PLAYING.
  virtual bool IsPlayerPlaying(const NetworkId& person) = 0;
  // The player's cursor actions are worked out again in the next frame.
  virtual void FlagPlayerForResend(int32_t player) = 0;
  // The centre of the player's bubble; nothing for an unknown player.
  virtual void SetPlayerPosition(int32_t player, const Vector3& position) = 0;
  // The server's copy of a remote player's input; an input that answers 0
  // for an unknown player.
  virtual InputInterface& PlayerInput(int32_t player) = 0;
  // Whether the connection handshake demands the server's own build.
  virtual bool ForceSameBuild() = 0;
  // A server-state line (priority, timeout, text) to every player past
  // CREATED when `player` is negative, else to that player.
  virtual void SendServerState(int32_t player, int32_t priority, float timeout,
                               const std::string& text) = 0;
  // A status line to the player; false without that player.
  virtual bool SendStatusChat(int32_t player, const std::string& text,
                              const std::string& color) = 0;
};

// The share of the first object transfer done, from the client's
// MissionStats counts (to create, still to create, updates expected, still
// expected); none while either expected count is negative.
std::optional<float> TransferProgress(const std::vector<int32_t>& counts);

class NetworkManagerForwarding {
 public:
  static constexpr const char* kServerOnly = "Can be called on a server only";
  static constexpr const char* kNoServerVersion = "0.00.000000";

  // `processInput` is the process's own input system (null: nothing
  // pressed).
  NetworkManagerForwarding(NetworkClient* client, IServerPlayerQueries* server,
                           InputInterface* processInput = nullptr);
  // The halves of the process's manager.
  static NetworkManagerForwarding Of(NetworkManager& manager);

  // The client half: queries.
  int32_t GetClientState() const;
  int32_t GetLocalPlayerId() const;
  int32_t GetServerTime() const;
  int32_t GetEstimatedEndServerTime() const;
  bool GetClientStatusFlag() const;
  int32_t GetClientGameState() const;
  NetworkObject* GetObject(const NetworkId& id) const;
  PlayerIdentity* FindIdentity(int32_t player) const;
  PlayerIdentity* FindIdentityByClientId(int32_t clientId) const;
  std::vector<PlayerIdentity>* GetIdentities() const;
  std::string GetServerVersion() const;
  // The outputs stay as they are without a client.
  void GetMissionParams(float& param1, float& param2) const;
  std::vector<float> GetMissionParamsArray() const;
  // The share of the first object transfer done; false before the
  // client's first MissionStats.
  bool GetTransferProgress(float& fraction) const;

  // The client half: what it sends. Each answers -1 without a client.
  int32_t Request(const std::function<int32_t(ClientRequests&)>& send) const;
  int32_t Send(const std::function<int32_t(ClientSenders&)>& send) const;
  // The client's networked input; nothing without a client.
  int32_t SendLocalInput(int32_t step) const;
  void ResetLocalInput() const;
  void ClearCurrentInput() const;
  void PerformAction(const InputAction& action) const;
  // Public variables; nothing without a client.
  int32_t PublicVariableTo(const std::string& name, int32_t player) const;
  void ResendPublicVariables() const;
  void ClearPublicVariableQueue() const;
  void AddPublicVariableEventHandler(const std::string& name, const std::string& code) const;
  // Administrator commands ("#..."); false without a client or for any
  // other text.
  bool ServerCommand(const std::string& text) const;
  bool IsServerCommandAvailable(const std::string& text) const;

  // Both halves: player 2 reads the process's own input, any other player
  // the server's copy of its input; without a server, the client's own
  // recording input; with neither, the process's input.
  InputInterface& GetPlayerInput(int32_t player) const;

  // The server half.
  Vector3 GetPlayerPosition(int32_t player) const;
  NetworkId GetPlayerPersonId(int32_t player) const;
  NetworkId GetPlayerCursorObject(int32_t player) const;
  int32_t GetPlayerCursorComponent(int32_t player) const;
  void FillPlayerList(std::vector<IServerPlayerQueries::PlayerEntry>& list, bool onlyPlaying) const;
  int32_t GetObjectOwner(const NetworkId& object) const;
  int32_t GetServerMaxPlayers() const;
  bool GetForceSameBuild() const;
  bool IsPlayerPlaying(const NetworkId& person) const;
  void FlagPlayerForResend(int32_t player) const;
  void SetPlayerPosition(int32_t player, const Vector3& position) const;
  void SendServerState(int32_t player, int32_t priority, float timeout,
                       const std::string& text) const;
  bool SendStatusChat(int32_t player, const std::string& text, const std::string& color) const;

 private:
  // The server half, or null after the report line.
  IServerPlayerQueries* ServerOnly() const;

  NetworkClient* client_;
  IServerPlayerQueries* server_;
  InputInterface* processInput_;
};
