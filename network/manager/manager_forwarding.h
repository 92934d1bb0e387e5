#pragma once
// The operations through which the world, the entities and the scripts
// reach the two halves of the network manager. Each tests the half it
// needs and, without it, does nothing and answers a neutral value (false,
// null, 0, -1); a server-only query without a server also reports "Can be
// called on a server only".

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

class ClientRequests;
class ClientSenders;
class ClientTransportControls;
class InputInterface;
class NetworkClient;
class NetworkManager;
class NetworkMessage;
class NetworkObject;
class NetworkSimpleObject;
class SerializeBinStream;
struct InputAction;
class PlayerIdentity;
struct PlayerVoiceState;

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
  // The player whose updates of the object the server takes, as its record
  // holds it; 0 for an object the server does not know.
  virtual int32_t RecordedOwner(const NetworkId& object) { return 0; }
  // The record's owner becomes the connected player (the object stays
  // where it is simulated): only that player's updates of it are taken
  // from then on. False, nothing changed, for an unknown object or player
  // and when the player owns it already.
  virtual bool RecordOwner(const NetworkId& object, int32_t player) { return false; }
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
  // The person's id and position become the player's and the player is
  // told; -1 for an unknown player.
  virtual int32_t SendSelectPlayer(int32_t player, const NetworkId& person,
                                   const Vector3& position) {
    return -1;
  }
  // The server moves on to `state` and answers the state's name; a value
  // without a name changes nothing and answers empty.
  virtual std::string ServerStateText(int32_t state) { return {}; }
  // A message of the game's own to one player, with the send flags of the
  // network component; -1 when nothing was sent (an unknown player).
  virtual int32_t SendToPlayer(int32_t player, NetworkMessage& message, int32_t type, int32_t flags) {
    return -1;
  }

  // The further operations the manager forwards; each default is the
  // answer of a server that cannot do it.
  // The new person's state (and the old one's) goes to the player, who is
  // told of the change.
  virtual void SelectPlayer(int32_t player, const NetworkId& person) {}
  // The object's backtracking update, sent to the player at once outside
  // the queues.
  virtual void SendObjectMessageNow(int32_t player, NetworkObject& object) {}
  // Player 2: the code runs at once; any other player gets it sent. -1
  // when nothing ran or was sent.
  virtual int32_t SendSpawnForPlayer(int32_t player, const std::string& code,
                                     std::span<const uint8_t> value) {
    return -1;
  }
  // A UseItem to the owner of the item's record; -1 when nothing was sent.
  virtual int32_t SendUseItem(const NetworkId& item, const NetworkId& target) { return -1; }
  virtual int32_t SendStartPreciseGetOutAction(const NetworkId& person) { return -1; }
  // The object's record joins the server's object updates of the frame.
  virtual void UpdateObjectInfo(const NetworkId& topmost) {}
  virtual void AddToFrameList(const NetworkId& object) {}
  // An `onPlayerConnecting` statement: run at once for every player far
  // enough in, later for the others.
  virtual void OnPlayerConnecting(const std::string& code) {}
  virtual bool OnDisconnectFinished(const NetworkId& character, const std::string& uid) {
    return false;
  }
  virtual void RequestCharacterLoad(const std::string& path, const std::string& uid) {}
  // The script's estimate of the mission's end, in game-time milliseconds.
  virtual void SetEstimatedTimeLeft(int64_t endTimeMs) {}
  virtual void DestroyAllObjects() {}
  // The stored world date: applied when the server keeps its time; the
  // save gives "year/month/day/hour/minute", empty without a date.
  virtual void LoadWorldDate(const std::string& text) {}
  virtual std::string SaveWorldDate() { return {}; }
  // The transport query of the server's session; 0 without one.
  virtual uint32_t TransportQuery() { return 0; }
  // Points the server's anti-cheat component at a player.
  virtual void ReportPlayerToAntiCheat(int32_t player) {}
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
  // A HackedData report (type 1) naming the file; -1 without a client.
  int32_t SendHackedData(const std::string& name) const;
  // Any message body to the server; -1 without a client.
  int32_t SendMessageToServer(NetworkSimpleObject& body, int32_t flags) const;
  // The client's report that its game is loaded; nothing without a client.
  void SendClientState() const;
  // The client's state, as the game's launcher moves it on; nothing
  // without a client.
  void SetClientState(int32_t state) const;
  // The client's loading stage; nothing (0) without a client.
  void SetClientLoadingStage(int32_t stage) const;
  int32_t GetClientLoadingStage() const;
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
  int32_t GetRecordedOwner(const NetworkId& object) const;
  bool RecordObjectOwner(const NetworkId& object, int32_t player) const;
  int32_t GetServerMaxPlayers() const;
  bool GetForceSameBuild() const;
  bool IsPlayerPlaying(const NetworkId& person) const;
  void FlagPlayerForResend(int32_t player) const;
  void SetPlayerPosition(int32_t player, const Vector3& position) const;
  void SendServerState(int32_t player, int32_t priority, float timeout,
                       const std::string& text) const;
  bool SendStatusChat(int32_t player, const std::string& text, const std::string& color) const;
  // The person (null: none) becomes the player's at its position; -1 when
  // nothing was sent.
  int32_t SendSelectPlayer(int32_t player, NetworkObject* person) const;
  // The server's change of state, answering the state's name; empty
  // without a server. SetServerState is the same change for callers that
  // need no text.
  std::string ServerStateText(int32_t state) const;
  void SetServerState(int32_t state) const;
  void SelectPlayer(int32_t player, const NetworkId& person) const;
  void SendObjectMessageNow(int32_t player, NetworkObject& object) const;
  int32_t SendSpawnForPlayer(int32_t player, const std::string& code,
                             std::span<const uint8_t> value) const;
  int32_t SendUseItem(const NetworkId& item, const NetworkId& target) const;
  int32_t SendStartPreciseGetOutAction(const NetworkId& person) const;
  void UpdateObjectInfo(const NetworkId& topmost) const;
  void OnPlayerConnecting(const std::string& code, bool playWithoutNetwork) const;
  bool OnDisconnectFinished(const NetworkId& character, const std::string& uid) const;
  void RequestCharacterLoad(const std::string& path, const std::string& uid) const;
  void SetEstimatedTimeLeft(int64_t endTimeMs) const;
  void ReportPlayerToAntiCheat(int32_t player) const;
  // The date text in the stream; a stream in a failed state changes
  // nothing.
  void LoadWorldDate(SerializeBinStream& stream) const;
  void SaveWorldDate(SerializeBinStream& stream) const;

  // Both halves.
  // With both halves the client queues the object for the update; else
  // only the object's dirty bit is set.
  void MarkObjectDirty(NetworkObject& object, int32_t updateClass) const;
  void DestroyAllObjects() const;
  // With both halves the server's record joins its frame list.
  void AddToFrameList(const NetworkId& object) const;
  // The server's and the client's transport queries, added; a missing
  // half adds 0.
  uint32_t SumTransportQueries() const;

  // The client half: objects.
  bool GetClientFlag() const;
  // The outputs stay as they are without a client.
  void GetIncomingFileSizes(int32_t& received, int32_t& total) const;
  // A new network object: an id and its creation message; false in a
  // client state not above PLAYER ASSIGNED (logged).
  bool CreateObjectClass(NetworkObject* object) const;
  // Starts replicating an object that already has its network id.
  bool CreateLocalObject(NetworkObject* object) const;
  // A turret of a vehicle, from MISSION RECEIVED on.
  bool CreateTurret(NetworkObject* turret) const;
  // A simulated entity made a local object; only with a server in the
  // process.
  bool SendObjectUpdate(NetworkObject* entity, int32_t list, const std::string& variableName,
                        int32_t vehicleId) const;
  void DeleteObject(const NetworkId& id) const;
  void SendObjectState(NetworkObject& object, int32_t flags) const;
  int32_t SendObjectMessage(NetworkObject& object, int32_t updateClass, int32_t flags) const;

  // The client half: the transport session's voice client and login
  // queue; nothing, or the neutral answer, without a client or session.
  // Starting the capture also tells the engine's listeners (voice state 1).
  void StartVoiceCapture() const;
  void StopVoiceCapture() const;
  void SetVoiceChannel(int32_t channel) const;
  void SetVoiceDistance(float distance) const;
  void SetVoiceVolume(float volume) const;
  // The mask class of "CfgVoiceMask"; an unknown name changes nothing.
  void SetVoiceMask(const std::string& maskName) const;
  void SetVoicePosition(int32_t player, const Vector3& position, const Vector3& speed) const;
  void GetVoiceReceiversByFrequency(float frequency, std::vector<int32_t>& receivers) const;
  void GetVoiceReceiversByChannel(int32_t channel, std::vector<int32_t>& receivers) const;
  // The channel byte; 0 with both flags false without a voice record.
  uint8_t GetPlayerVoiceState(int32_t player, bool& speaking, bool& secondFlag) const;
  void VoicePlaybackStep(float value, int32_t first, int32_t second) const;
  // The voice and transfer statistics of the loading screen; empty without
  // a client or session.
  std::string GetVoiceStatistics() const;
  int32_t GetLoginQueuePosition() const;
  bool ResetLoginQueuePosition() const;
  bool SendLoginQueueControl(int32_t code) const;

 private:
  ClientTransportControls* Controls() const;
  // The server half, or null after the report line.
  IServerPlayerQueries* ServerOnly() const;

  NetworkClient* client_;
  IServerPlayerQueries* server_;
  InputInterface* processInput_;
};
