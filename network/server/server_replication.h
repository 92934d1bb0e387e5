#pragma once
// The server's part for world replication: it joins the players' bubbles
// and the delayed messages to the server frame, creates a joining player's
// first objects, and carries the dispatcher rows that send by distance
// (delayed effects, synchronized variables, inventory commands).

#include <cstdint>
#include <functional>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"
#include "network/server/object_replication.h"

class NetworkMessage;
class NetworkObjectInfo;
class NetworkPlayerInfo;
class NetworkServer;
class ServerMessageTable;

// Why replication left something out; the server's drop counters count
// them under these names, for the receiving player.
namespace replication_drop {
inline constexpr const char* kDelayedOverflow = "delayed message dropped: list full";
inline constexpr const char* kNotFromServer = "server-only message from a client";
}  // namespace replication_drop

// One end of an item's move: the item and the entity it is in (or goes
// into); null ids where there is none.
struct InventoryMoveEnd {
  NetworkId item{};
  NetworkId parent{};
};

struct InventoryMove {
  InventoryMoveEnd source;
  InventoryMoveEnd destination;
};

class ServerReplication {
 public:
  explicit ServerReplication(NetworkServer& server);
  ~ServerReplication();
  ServerReplication(const ServerReplication&) = delete;
  ServerReplication& operator=(const ServerReplication&) = delete;

  void InstallHooks();

  ObjectReplication& Bubbles() { return bubbles_; }

  // The frame's replication for every player in the game, before the
  // queues are flushed; then the frame list empties.
  void ReplicateTo(NetworkPlayerInfo& player);
  void EndFrame();

  // A player's creation was registered: the players it concerns get it.
  void OnObjectCreated(NetworkObjectInfo& object, int32_t from, NetworkMessage& message,
                       int32_t type);
  // An update from the object's owner was accepted.
  void OnObjectUpdated(NetworkObjectInfo& object, int32_t from, NetworkMessage& message,
                       int32_t type);

  // A player entering the game: the mission file when it still waits for
  // it, its slot, its connecting statements, the storage loader's value,
  // its records of every object, the counts, the first objects around it,
  // the join-in-progress state and the weather. `sendInitialState` sends
  // that state; it may be empty.
  void CreateNetworkObjectsV3(int32_t player, const std::function<void(int32_t)>& sendInitialState);
  // The player's person changes: the new person is created for the player
  // when it lacks it, then the player gets the current state of the new
  // person and of the one it had before; the person is stored as the
  // player's.
  void SelectPlayer(int32_t player, const NetworkId& person);
  // An item moved (and, for a swap, the other item): the players near the
  // first item that lack a moved item get it created.
  void OnInventoryLocationChange(const InventoryMove& first, const InventoryMove& second);
  // The message to every player but `excluded` in MISSION RECEIVED or later
  // whose camera lies within `radius` of `point`.
  void SendNear(int32_t excluded, NetworkMessage& message, int32_t type, const Vector3& point,
                float radius);

  // The rows.
  void OnInventoryCommand(int32_t from, NetworkMessage& message, int32_t type);
  void OnSynchronizeVariable(int32_t from, NetworkMessage& message, int32_t type);
  void OnDecalMessage(int32_t from, NetworkMessage& message, int32_t type);

 private:
  void OnPlayerRemoved(int32_t player);
  // The person's current updates to the player, when the player holds it
  // and does not own it.
  void SendPersonState(int32_t player, const NetworkId& person);
  // The mission's `onPlayerConnecting` statements, for the player.
  void RunConnectingStatements(const NetworkPlayerInfo& player);
  // Refuses a server-only message from a client, counted.
  void RefuseFromClient(int32_t from);

  NetworkServer& server_;
  ObjectReplication bubbles_;
};

// This part's rows in the server's dispatcher table.
void AddReplicationServerMessageRows(ServerMessageTable& table);
