#pragma once
// The server's part for networked objects: who owns each one, the objects
// players create, the updates they send and the deletions, with the
// memory of recently deleted ids. The records themselves live in the
// server's object registry.

#include <cstdint>
#include <map>
#include <string>

#include "network/messages/network_id.h"
#include "network/server/deleted_objects.h"

class NetworkMessage;
class NetworkObjectInfo;
class NetworkPlayerObjectInfo;
class NetworkServer;
class ServerMessageTable;

// Why the part refused a player's object message; the server's drop
// counters count them under these names.
namespace object_drop {
inline constexpr const char* kCreateRefused = "object creation refused";
inline constexpr const char* kDeleteRefused = "object deletion refused";
inline constexpr const char* kForceDeleteRefused = "forced object deletion refused";
inline constexpr const char* kDeletedRefused = "deletion confirmation refused";
inline constexpr const char* kNonOwnerUpdate = "object update from a non-owner";
inline constexpr const char* kUnknownObject = "message for an unknown object";
inline constexpr const char* kNotAnObjectMessage = "not an object message";
inline constexpr const char* kAntiCheat = "object update refused by anti-cheat";
inline constexpr const char* kOutOfReach = "vehicle request out of reach";
inline constexpr const char* kOutOfBounds = "object update out of bounds";
inline constexpr const char* kBacktrackingFromPlayer = "backtracking state from a player";
}  // namespace object_drop

class ServerObjects {
 public:
  explicit ServerObjects(NetworkServer& server);
  ~ServerObjects();
  ServerObjects(const ServerObjects&) = delete;
  ServerObjects& operator=(const ServerObjects&) = delete;

  // Puts this part's steps into the server's frame hooks.
  void InstallHooks();

  // A creation message of a player; the record, or null when refused.
  NetworkObjectInfo* CreateObjectFromClient(int32_t sender, NetworkMessage& message, int32_t type);
  // The record of an object a player created, made or refreshed.
  NetworkObjectInfo& RegisterObjectInfo(const NetworkId& id, int32_t player,
                                        NetworkMessage& message, int32_t type);
  // Who confirms an owner change: a player's message, or the registration
  // of the object, which the server's own client confirms.
  enum class OwnerConfirmation { kMessage, kRegistration };
  void OnOwnerChanged(NetworkObjectInfo& record, int32_t confirming, const NetworkId& id,
                      OwnerConfirmation confirmation = OwnerConfirmation::kMessage);
  // A player's update of an object; the record, or null when refused.
  NetworkObjectInfo* UpdateObjectFromClient(const NetworkId& id, int32_t sender,
                                            NetworkMessage& message, int32_t type,
                                            int32_t updateClass);
  // The server's own client hands its updates here directly.
  void UpdateLocalObject(int32_t player, int32_t type, NetworkMessage& message);
  // Drops the record, remembering the deletion; the last owner, 0 when the
  // id had no record.
  int32_t ForgetObject(const NetworkId& id);
  void DeleteObjectAndNotify(const NetworkId& id, int32_t excludedPlayer);
  void ReportUnknownObject(const NetworkId& id);
  // Re-reads position, range and placement flag from the object and
  // re-files the record when they changed.
  void RefreshObjectInfo(NetworkObjectInfo& record);

  DeletedObjectMap& Deleted() { return deleted_; }
  const DeletedObjectMap& Deleted() const { return deleted_; }
  // The update class of a type the server's own client sends.
  static int32_t LocalUpdateClass(int32_t type);
  // The global counter of accepted updates: the version every "changed
  // since sent" comparison uses.
  uint64_t UpdateVersion() const { return updateVersion_; }

  // The dispatcher rows' steps.
  void OnCreationMessage(int32_t from, NetworkMessage& message, int32_t type);
  void OnUpdateMessage(int32_t from, NetworkMessage& message, int32_t type, int32_t updateClass);
  void OnDeleteObject(int32_t from, NetworkMessage& message);
  void OnDeletedObject(int32_t from, NetworkMessage& message);
  void OnForceDeleteObject(int32_t from, NetworkMessage& message, int32_t type);
  void OnDeleteRemotedShot(int32_t from, NetworkMessage& message);
  void OnVehicleRequest(int32_t from, NetworkMessage& message, int32_t type);

 private:
  // The bubbles learn what changed, so that their passes visit only that.
  void NoteChanged(NetworkObjectInfo& record);
  NetworkObjectInfo* RefuseCreation(int32_t sender, const NetworkId& id);
  // The slot's record of the server's own client, when that client is
  // in a state to hold copies of the players' objects; null otherwise.
  NetworkPlayerObjectInfo* OwnClientRecord(NetworkObjectInfo& record);
  // A player's accepted update of an object the server's own client holds
  // a copy of goes to that copy: the frame's replication serves remote
  // players only.
  void ForwardUpdateToOwnClient(NetworkObjectInfo& record, int32_t sender,
                                NetworkMessage& message, int32_t type);
  bool AntiCheatDrops(int32_t from, const NetworkObjectInfo& record, NetworkMessage& message,
                      int32_t type, int32_t updateClass);
  int32_t GameTimeMs() const;
  void OnPlayerRemoved(int32_t player);

  NetworkServer& server_;
  DeletedObjectMap deleted_;
  // The one camera object each remote player may hold.
  std::map<int32_t, NetworkId> cameraObjects_;
  uint64_t updateVersion_ = 0;
};

// This part's rows in the server's dispatcher table.
void AddObjectsServerMessageRows(ServerMessageTable& table);
