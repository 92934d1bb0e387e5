#pragma once
// The network server's records: one per connected player, one per
// networked object with one per-player record beside it, and the messages
// relayed to players later and by importance. A player's channel keys live
// with the shared component's channel of that player.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/formats/network_message.h"
#include "network/messages/network_id.h"
#include "network/messages/network_id_maps.h"
#include "network/messages/network_message_queue.h"
#include "network/messages/replication_view.h"

class NetworkBody;
class NetworkObject;
class NetworkTrackerRef;
class TrackSoftLinks;

// The lowest float in every component: no position.
inline constexpr float kNoPositionComponent = -FLT_MAX;
// The client state of a player whose client has received the mission.
inline constexpr int32_t kClientStateMissionReceived = 8;
// The message type of a client's own info update.
inline constexpr int32_t kUpdateClientInfoDpid = 133;

// Minimum, maximum, sum, count and last sample of one statistic.
struct PlayerStatistic {
  float minimum = FLT_MAX;
  float maximum = FLT_MIN;
  float sum = 0.0f;
  float count = 0.0f;
  float last = 0.0f;

  void Reset() { *this = PlayerStatistic{}; }
};

class NetworkPlayerInfo : public RefCount {
 public:
  // `now` is the server's monotonic clock in milliseconds; `random` a
  // value in [0, 1] that spreads the players' regular checks.
  NetworkPlayerInfo(uint32_t player, uint64_t now, float random);

  uint32_t player;
  uint32_t playerCopy;
  int32_t unusedMinusOne = -1;
  NetworkId person{};
  uint64_t connectTime;
  Vector3 cameraPosition{kNoPositionComponent, kNoPositionComponent, kNoPositionComponent};
  uint32_t unusedMarker = 0x80000001u;
  Vector3 lastBubbleCentre{0.0f, 0.0f, 0.0f};
  // Where the spawn-point choice put the player's character.
  Vector3 spawnPosition{0.0f, 0.0f, 0.0f};
  bool forceFullBubbleQuery = true;
  int32_t lastBubbleQueryTime = 0;
  int32_t localClient = 0;
  std::string name;
  // Its address and public address, and the port beside them.
  std::string address;
  std::string publicAddress;
  int32_t port = 0;
  int32_t clientState = 2;  // CREATED
  NetworkMessageQueue guaranteedQueue;
  NetworkMessageQueue nonGuaranteedQueue;
  // Estimated bytes waiting in the two queues.
  int64_t guaranteedBytes = 0;
  int64_t nonGuaranteedBytes = 0;
  // Messages dropped unsent from the full non-guaranteed queue.
  uint64_t droppedUnsent = 0;
  // The guaranteed queue overflowed: the player is being kicked.
  bool sendOverflow = false;
  std::vector<Ref<class DelayedMessageInfo>> delayedMessages;
  uint32_t voicePublicAddress = 0;
  uint32_t voicePublicPort = 0;
  uint32_t voicePrivateAddress = 0;
  uint32_t voicePrivatePort = 0;
  PlayerStatistic ping;
  PlayerStatistic bandwidth;
  PlayerStatistic desync;
  uint8_t queueValue = 0;
  bool missionFlagA = false;
  bool missionFlagB = false;
  bool kicked = false;
  int32_t kickReason = 0;
  int32_t fileCount = 0;
  uint64_t nextRegularCheck;
  int32_t regularCheckCount = 1;
  bool inGame = false;
  int32_t motdPosition = -1;
  int32_t unusedOne = 1;
  int32_t playingSince = 0x7FFFFFFF;
  uint64_t stateTime = 0;
};

// One player's view of one networked object.
class NetworkPlayerObjectInfo : public RefCount {
 public:
  struct UpdateClassState {
    Ref<NetworkMessage> lastSent;
    int32_t counter = 0;
    bool upToDate = false;
  };

  // Where the record is linked in its player's bubble lists.
  enum class BubbleLink : uint8_t { None, Bubble, Next };

  bool createdForPlayer = false;
  BubbleLink bubbleLink = BubbleLink::None;
  // Waiting in its player's list of records to process.
  bool marked = false;
  // Its place in its player's bubble list while linked.
  size_t bubbleIndex = 0;
  // The version of each update class the player was last queued for (0:
  // never).
  uint64_t queuedVersions[3] = {0, 0, 0};
  // The frame the player was last queued all the entity carries, and the
  // newest carried version that walk knew of (0: never).
  uint64_t carriedQueuedFrame = 0;
  uint64_t carriedQueuedNewest = 0;
  int32_t valueA = -1;
  int64_t valueB = 0;
  int64_t valueC = -1;
  int32_t valueD = -1;
  UpdateClassState updates[3];
};

class NetworkObjectInfo : public NetworkIdRecord {
 public:
  struct CurrentUpdate {
    int32_t type = 0;
    int32_t from = 0;
    Ref<NetworkMessage> message;
    // The difference last made of `message` against an earlier update the
    // players were sent: the players who were sent that same one are sent
    // this one difference, made once rather than once for each of them.
    struct Difference {
      Ref<NetworkMessage> of;
      Ref<NetworkMessage> against;
      // Null when the class travels whole; `unchanged` when nothing changed.
      Ref<NetworkMessage> message;
      int32_t size = 0;
      bool unchanged = false;
    };
    Difference difference;
    // The estimated size of `message` (while `sizeOf` is it), made once for
    // all the players sent it whole.
    Ref<NetworkMessage> sizeOf;
    int32_t size = 0;
  };

  // Where the object registry filed the record; its own book-keeping.
  enum class Filing : uint8_t { None, ItemTree, ObjectTree, EntityTree, Unplaced, Global };

  NetworkObjectInfo();
  ~NetworkObjectInfo() override;

  // The object while it lives; null once it is gone or never known.
  NetworkObject* Object() const;
  // Also reads, once, what kind of world object it is.
  void SetObject(NetworkObject* object);
  // What the object said it is when it was set (None without one).
  ReplicationKind Kind() const { return kind_; }
  // The object's replication view while the object lives.
  IReplicationView* View() const { return Object() != nullptr ? view_ : nullptr; }

  Vector3 position{0.0f, 0.0f, 0.0f};
  // Every distance passes the radius test until it is set.
  float bubbleRadius = FLT_MAX;
  // Filed by position: the object's tracked flag.
  bool flag = false;
  int32_t owner = 0;
  int32_t pendingOwner = 0;
  int32_t creationType = 0;
  int32_t lastCreator = 0;
  // The creation message the server builds other players' creations from.
  Ref<NetworkMessage> creation;
  // A shot's shooter, as its creation names it (null for anything else).
  NetworkId shooter;
  CurrentUpdate updates[3];
  // The version of the last accepted update of each class (0: none).
  uint64_t updateVersions[3] = {0, 0, 0};
  std::vector<Ref<NetworkPlayerObjectInfo>> players;
  // Updated by its owner this frame: in the server's frame list.
  bool inFrameList = false;
  // In the replication's list of entities that changed this frame.
  bool inChangedEntities = false;
  // The records of the entity's hierarchy (itself first) as this frame's
  // replication found them: found once a frame for every player, emptied at
  // the frame's end (`hierarchyFrame` 0).
  std::vector<Ref<NetworkObjectInfo>> frameHierarchy;
  uint64_t hierarchyFrame = 0;
  // Of what the entity carries (its hierarchy without itself) when the
  // hierarchy was last found: the newest update version, a print of the
  // members' ids, and the frame the print last changed.
  uint64_t carriedNewest = 0;
  uint64_t carriedPrint = 0;
  uint64_t carriedChangedFrame = 0;

  Filing filing = Filing::None;
  // The point the record was filed under in its tree, or its index in its
  // list.
  float filedX = 0.0f;
  float filedZ = 0.0f;
  size_t filedIndex = 0;

 private:
  Ref<TrackSoftLinks> object_;
  // Valid while object_ has its target: the tracker loses the target when
  // the object dies.
  IReplicationView* view_ = nullptr;
  ReplicationKind kind_ = ReplicationKind::None;
};

// What a delayed message's weight and position need of the world.
class DelayedMessageWorld {
 public:
  struct Ammo {
    float explosive = 0.0f;
    float indirectHitRange = 0.0f;
  };
  virtual ~DelayedMessageWorld() = default;
  virtual std::optional<Ammo> FindAmmo(const char* name) const { return std::nullopt; }
  virtual std::optional<Vector3> ObjectPosition(const NetworkTrackerRef& object) const {
    return std::nullopt;
  }
};

class DelayedMessageInfo : public RefCount {
 public:
  // Weight, decay and position by the message type, read from its body.
  DelayedMessageInfo(Ref<NetworkMessage> message, int32_t type, const NetworkBody& body,
                     int32_t gameTime, const DelayedMessageWorld& world);

  Ref<NetworkMessage> message;
  int32_t type;
  float weight = 1.0f;
  float decay = 0.1f;
  Vector3 position{0.0f, 0.0f, 0.0f};
  int32_t created;
};
