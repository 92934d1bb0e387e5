#pragma once
// The operations through which the world, the entities and the scripts
// reach the two halves of the network manager. Each tests the half it
// needs and, without it, does nothing and answers a neutral value (false,
// null, 0, -1); a server-only query without a server also reports "Can be
// called on a server only".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

class ClientRequests;
class NetworkClient;
class NetworkManager;

// What the server half answers about its players.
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
};

class NetworkManagerForwarding {
 public:
  static constexpr const char* kServerOnly = "Can be called on a server only";

  NetworkManagerForwarding(NetworkClient* client, IServerPlayerQueries* server)
      : client_(client), server_(server) {}
  // The halves of the process's manager.
  static NetworkManagerForwarding Of(NetworkManager& manager);

  // The client half.
  int32_t GetClientState() const;
  int32_t GetLocalPlayerId() const;
  int32_t GetServerTime() const;
  int32_t GetEstimatedEndServerTime() const;
  bool GetClientStatusFlag() const;
  int32_t GetClientGameState() const;
  // A request of the client to the server; -1 without a client.
  int32_t Request(const std::function<int32_t(ClientRequests&)>& send) const;

  // The server half.
  Vector3 GetPlayerPosition(int32_t player) const;
  NetworkId GetPlayerPersonId(int32_t player) const;
  NetworkId GetPlayerCursorObject(int32_t player) const;
  int32_t GetPlayerCursorComponent(int32_t player) const;
  void FillPlayerList(std::vector<IServerPlayerQueries::PlayerEntry>& list, bool onlyPlaying) const;
  int32_t GetObjectOwner(const NetworkId& object) const;
  int32_t GetServerMaxPlayers() const;
  bool IsPlayerPlaying(const NetworkId& person) const;
  void FlagPlayerForResend(int32_t player) const;
  void SetPlayerPosition(int32_t player, const Vector3& position) const;

 private:
  // The server half, or null after the report line.
  IServerPlayerQueries* ServerOnly() const;

  NetworkClient* client_;
  IServerPlayerQueries* server_;
};
