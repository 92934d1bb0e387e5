#pragma once
// The client's half of object replication: its own objects get network ids
// and are announced to the server, their dirty marks become updates at the
// end of the frame, and the objects the server announces are created,
// known by id and removed again. On the dedicated server this is the
// server's own client, player 2: every object the server simulates is one
// of its local objects.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"
#include "network/messages/network_id_maps.h"
#include "network/messages/network_object.h"

class ClientCameraPositionObject;
class IWorldEntityLists;
class NetworkClient;
class NetworkMessage;
class NetworkMessageContext;
class TrackSoftLinks;

// The creation of an object from a received creation message; null when
// nothing was created.
using ClientObjectFactory = std::function<NetworkObject*(NetworkMessageContext& context)>;

class ClientObjects final : public NetworkDirtyList {
 public:
  static constexpr uint32_t kPositionIntervalMs = 100;
  static constexpr uint32_t kSweepIntervalMs = 1000;

  class LocalEntry final : public NetworkIdRecord {
   public:
    Ref<TrackSoftLinks> link;
    Ref<NetworkMessage> lastSent[3];
  };
  class RemoteEntry final : public NetworkIdRecord {
   public:
    Ref<TrackSoftLinks> link;
    Ref<NetworkMessage> lastReceived[3];
    bool createdByMessage = false;
  };
  // One update to send at the end of the frame.
  struct ListEntry {
    NetworkId id;
    Ref<TrackSoftLinks> link;
    int32_t updateClass = 0;
    bool immediate = false;
  };

  // `clock` is the performance timer in milliseconds; the program's tick
  // clock when empty.
  explicit ClientObjects(NetworkClient& client, std::function<uint64_t()> clock = {});
  ~ClientObjects() override;
  ClientObjects(const ClientObjects&) = delete;
  ClientObjects& operator=(const ClientObjects&) = delete;

  // The creation of each creation type; a type without one is dropped with
  // one report line.
  void SetFactory(int32_t type, ClientObjectFactory factory);
  // The performance timer the 100 ms and 1 s steps read.
  void SetClock(std::function<uint64_t()> clock) { clock_ = std::move(clock); }

  void MarkDirty(NetworkObject& object, int32_t updateClass);
  void Append(const NetworkId& id, NetworkObject& object) override;

  NetworkId AssignNetworkId(NetworkObject& object, bool create);
  bool CreateLocalObject(NetworkObject* object, bool create);
  bool RegisterLocalObject(NetworkObject& object);
  // A simulated entity as a local object with its creation header; only
  // with a server in the process.
  bool CreateVehicle(NetworkObject* entity, int32_t list, const std::string& variableName,
                     int32_t vehicleId);
  bool SendCreateMessage(NetworkObject& object);
  // The encoded size, or -1 when nothing was sent.
  int32_t SendObjectMessage(NetworkObject& object, int32_t updateClass, int32_t flags);
  void SendObjectState(NetworkObject& object, int32_t flags);

  // The end-of-frame step: the dirty marks as a list of updates, then sent.
  void CreateObjectsListBotclient(std::vector<ListEntry>& out);
  void SendObjectsList(const std::vector<ListEntry>& list);
  void DestroyLostLocalObjects();

  // A received creation message; false when nothing was created.
  bool CreateObject(NetworkMessage& record, int32_t type);
  // Whether a kind of the client's own creates objects of the type.
  bool Creates(int32_t type) const { return factories_.count(type) != 0; }
  void OnObjectDeleted(const NetworkId& id);
  void DeleteObject(const NetworkId& id, bool tellServer);
  void DestroyAllObjects();
  // The server's CleanupPlayer: the client only checks that it knows the
  // departed player's person.
  void CleanupPlayer(int32_t player, const NetworkId& person);
  // Once the game is loaded: the number of local objects, the state of
  // every networked entity of the world, then GAME LOADED.
  void SendMissionStats();
  void SetWorldEntities(IWorldEntityLists* world);
  // The creation and deletion messages the client acts on; false for any
  // other type.
  bool Dispatch(NetworkMessage& message, int32_t type);

  // The remote counts down from the server's MissionStats.
  void SetRemainingCreations(int32_t count) { remainingCreations_ = count; }
  int32_t RemainingCreations() const { return remainingCreations_; }

  // The camera objects the server announced, one per player id: a later
  // one of the same player replaces the earlier.
  const std::vector<Ref<ClientCameraPositionObject>>& CameraObjects() const { return cameras_; }
  // The camera position of a player: the first listed camera object of it
  // that has one.
  bool CameraPositionOf(int32_t player, Vector3& position) const;

  NetworkObject* Find(const NetworkId& id) const;
  bool IsLocalObject(const NetworkId& id) const { return local_.Find(id) != nullptr; }
  const LocalEntry* FindLocal(const NetworkId& id) const;
  const RemoteEntry* FindRemote(const NetworkId& id) const;
  size_t LocalCount() const { return local_.Size(); }
  size_t RemoteCount() const { return remote_.Size(); }
  size_t DirtyCount() const { return dirty_.size(); }
  // The creator id new local ids carry.
  int32_t CreatorId() const;

 private:
  struct DirtyRecord {
    NetworkId id;
    Ref<TrackSoftLinks> link;
  };
  uint64_t NowMs() const;
  void SendDeleteObject(const NetworkId& id);
  void Forget(const NetworkId& id);
  LocalEntry* Local(const NetworkId& id) const;
  RemoteEntry* Remote(const NetworkId& id) const;
  // Files the object under the id, replacing what the entry linked to.
  void AddLocal(const NetworkId& id, NetworkObject& object);
  void AddRemote(const NetworkId& id, NetworkObject& object, bool createdByMessage);

  NetworkClient& client_;
  std::function<uint64_t()> clock_;
  NetworkIdRefMap local_;
  NetworkIdRefMap remote_;
  std::vector<DirtyRecord> dirty_;
  std::unordered_map<int32_t, ClientObjectFactory> factories_;
  int64_t nextObjectId_ = 1;
  uint64_t nextPositionTime_ = 0;
  uint64_t nextSweepTime_ = 0;
  int32_t remainingCreations_ = 0;
  std::vector<bool> reportedMissingFactory_;
  std::vector<Ref<ClientCameraPositionObject>> cameras_;
  IWorldEntityLists* world_;
};
