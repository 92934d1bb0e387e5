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
#include "network/messages/network_object.h"

class ClientCameraPositionObject;
class NetworkClient;
class NetworkMessage;
class NetworkMessageContext;
class TrackSoftLinks;

struct NetworkIdKeyHash {
  size_t operator()(const NetworkId& id) const {
    return (static_cast<uint32_t>(id.creator) << 20) + static_cast<uint32_t>(id.id);
  }
};

// The creation of an object from a received creation message; null when
// nothing was created.
using ClientObjectFactory = std::function<NetworkObject*(NetworkMessageContext& context)>;

class ClientObjects final : public NetworkDirtyList {
 public:
  static constexpr uint32_t kPositionIntervalMs = 100;
  static constexpr uint32_t kSweepIntervalMs = 1000;

  struct LocalEntry {
    Ref<TrackSoftLinks> link;
    Ref<NetworkMessage> lastSent[3];
  };
  struct RemoteEntry {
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
  bool IsLocalObject(const NetworkId& id) const { return local_.count(id) != 0; }
  const LocalEntry* FindLocal(const NetworkId& id) const;
  const RemoteEntry* FindRemote(const NetworkId& id) const;
  size_t LocalCount() const { return local_.size(); }
  size_t RemoteCount() const { return remote_.size(); }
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

  NetworkClient& client_;
  std::function<uint64_t()> clock_;
  std::unordered_map<NetworkId, LocalEntry, NetworkIdKeyHash> local_;
  std::unordered_map<NetworkId, RemoteEntry, NetworkIdKeyHash> remote_;
  std::vector<DirtyRecord> dirty_;
  std::unordered_map<int32_t, ClientObjectFactory> factories_;
  int64_t nextObjectId_ = 1;
  uint64_t nextPositionTime_ = 0;
  uint64_t nextSweepTime_ = 0;
  int32_t remainingCreations_ = 0;
  std::vector<bool> reportedMissingFactory_;
  std::vector<Ref<ClientCameraPositionObject>> cameras_;
};
