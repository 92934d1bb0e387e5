#pragma once
// World replication to the players: every player's bubble (the objects
// created on its client), the per-frame passes that create what came into
// it, queue the updates of what changed and delete what left it, the sends
// of creations, deletions and updates (as differences against what the
// player last received), and the frame's list of objects their owners
// updated.

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/messages/network_id.h"
#include "network/server/delayed_messages.h"
#include "network/server/point_rtree.h"
#include "network/server/server_records.h"

class NetworkMessage;
class NetworkObject;
class NetworkServer;

// What one frame of replication did, for the drop counters and the
// measurements.
struct ReplicationFrameCounts {
  uint64_t created = 0;
  uint64_t deleted = 0;
  uint64_t updatesSent = 0;
  uint64_t delayedSent = 0;
  uint64_t bytesSent = 0;
  // Candidates left for the next frame because the frame's list was full.
  uint64_t deferred = 0;
};

// The top of the object's hierarchy; the object itself at the root.
NetworkObject* ReplicationRoot(NetworkObject* object);
// How far players see the object (its bubble radius); the largest float
// without an object.
float ReplicationRange(NetworkObject* object);

class ObjectReplication {
 public:
  // Candidates one player may be sent in one frame; the rest wait.
  static constexpr size_t kMaxCandidatesPerFrame = 8192;
  // The item and object trees are asked again after this much movement
  // (metres) or game time (milliseconds).
  static constexpr float kFullQueryDistance = 3.0f;
  static constexpr int32_t kFullQueryIntervalMs = 1000;
  // Objects stay created until they are this many radii away.
  static constexpr float kKeepRadiusFactor = 1.1f;
  // The entity tree is asked this many metres beyond its square, so that
  // a player may move this far before it must be asked again.
  static constexpr float kEntityQueryBand = 10.0f;

  explicit ObjectReplication(NetworkServer& server);
  ~ObjectReplication();
  ObjectReplication(const ObjectReplication&) = delete;
  ObjectReplication& operator=(const ObjectReplication&) = delete;

  // The frame's passes and sends for one player in the game.
  void ReplicateTo(NetworkPlayerInfo& player);
  // Fill, process and despawn, then the ranking of delayed messages: the
  // frame's candidates for the player.
  void CreateObjectsListV3(NetworkPlayerInfo& player);
  void SendPendingUpdates(NetworkPlayerInfo& player);
  // The end of the server frame: the frame list empties.
  void EndFrame();

  // Sends; the record is the player's record of the object.
  int32_t SendCreateObject(int32_t player, NetworkObjectInfo& object,
                           NetworkPlayerObjectInfo& record);
  // The current update as a difference against the one a player was sent
  // last, kept with the update for the other players sent that one.
  static const NetworkObjectInfo::CurrentUpdate::Difference& DifferenceAgainst(
      NetworkObjectInfo::CurrentUpdate& current, const NetworkMessageRef& lastSent);
  // The estimated size of the current update, made once for all the
  // players sent it whole.
  static int32_t WholeSize(NetworkObjectInfo::CurrentUpdate& current);
  // The estimated size sent, or -1 when nothing went out.
  int32_t SendObjectUpdate(int32_t player, NetworkObjectInfo* object, int32_t updateClass,
                           int32_t flags);
  void SendObjectUpdates(NetworkObjectInfo& object, int32_t player, int32_t flags);
  // The object's current updates that the player holding it has not been
  // sent yet go now, guaranteed; the frame's passes then count them as
  // sent. Nothing when the player does not hold the object.
  void SendCurrentState(NetworkObjectInfo& object, int32_t player);
  void SendDeleteObject(NetworkObjectInfo& object, int32_t player, NetworkPlayerObjectInfo& record);

  // The object's updates, place, reach or existence changed: the players
  // holding it (or what carries it) in their bubbles process it in their
  // next pass. The passes between the full walks visit only such records.
  void NoteChanged(NetworkObjectInfo& object);

  // A creation (or, before the frame list took over, an update) from a
  // player: the players it concerns get the object at once.
  void OnObjectUpdated(NetworkObjectInfo& object, int32_t excludedPlayer, NetworkMessage& message,
                       int32_t type);
  // The object's owner updated it this frame; once per frame.
  void AddToFrameList(NetworkObjectInfo& object);
  // A player entering the game: the entities and items around it.
  void InitialFill(NetworkPlayerInfo& player);
  // The player's person changed: it is created for the player at once.
  void SelectPlayer(int32_t player, const NetworkId& person);
  // Everything the character carries or has attached (not the character
  // itself) is created for the player with all its updates; what the
  // player already has is left alone.
  void CreateCharacterHierarchy(int32_t player, const NetworkId& character);
  // The item's hierarchy is created for every player in MISSION RECEIVED
  // or later within `radius` of `point` who does not have it yet.
  void CreateForPlayersNear(const NetworkId& item, const Vector3& point, float radius);
  // The player about to own the object gets what the server holds of it
  // (and, under the older strategies, its creation first).
  void SendToPendingOwner(NetworkObjectInfo& object, int32_t player);
  void RemovePlayer(int32_t player);

  // The player's record of the object at the player's slot, made when the
  // slot came later than the object; null without a slot.
  NetworkPlayerObjectInfo* RecordFor(NetworkObjectInfo& object, int32_t player);
  // Objects in the player's bubble list.
  size_t BubbleSize(int32_t player) const;
  bool InBubble(int32_t player, const NetworkObjectInfo& object) const;

  void SetDelayedThresholds(const DelayedMessageThresholds& thresholds) {
    thresholds_ = thresholds;
  }
  const ReplicationFrameCounts& Counts() const { return counts_; }

 private:
  struct BubbleEntry {
    Ref<NetworkObjectInfo> object;
    Ref<NetworkPlayerObjectInfo> record;
  };
  struct PlayerBubble {
    // Every record linked; a record knows its index.
    std::vector<BubbleEntry> list;
    // Records the next pass processes: changed, deferred or newly linked.
    std::vector<BubbleEntry> toVisit;
    // Entered during the pass under way.
    std::vector<BubbleEntry> entered;
    // Where the last full walk stood, and how far the player may move from
    // there before an object that did not change could be out of reach.
    Vector3 walkCentre{0.0f, 0.0f, 0.0f};
    float slack = -FLT_MAX;
    // Where the entity tree was last asked, and how far the player may move
    // from there before an entity that did not change could come into
    // reach.
    Vector3 entityQueryCentre{0.0f, 0.0f, 0.0f};
    float entrySlack = -FLT_MAX;
    // The frame one of the player's records last started over: what a
    // carrier carries is walked again after it.
    uint64_t restartFrame = 0;
  };
  struct Candidate {
    NetworkObjectInfo* object = nullptr;
    Ref<DelayedMessageInfo> delayed;
    int32_t updateClass = 0;
    // The player's record of the object, known when it was queued.
    NetworkPlayerObjectInfo* record = nullptr;
  };
  // One player's view while its passes run.
  struct Pass {
    NetworkPlayerInfo& player;
    int32_t id;
    size_t slot;
    PlayerBubble& bubble;
  };

  std::optional<size_t> SlotOf(int32_t player) const;
  // The update of a class to the player whose record of the object is given.
  int32_t SendObjectUpdateTo(int32_t player, NetworkObjectInfo& object,
                             NetworkPlayerObjectInfo& record, int32_t updateClass, int32_t flags);
  NetworkPlayerObjectInfo* RecordAt(NetworkObjectInfo& object, size_t slot);
  PlayerBubble& BubbleOf(int32_t player) { return bubbles_[player]; }
  // Runs `visit` for the object's own record and the record of everything
  // in its hierarchy that has one.
  void ForHierarchy(NetworkObjectInfo& object,
                    const std::function<void(NetworkObjectInfo&)>& visit);
  // Whether the item and object trees are due again (the first time, after
  // 3 m of movement or 1 s); a due query is recorded as made.
  bool TakeFullQuery(NetworkPlayerInfo& player) const;
  void FillBubble(Pass& pass, const RTree& tree, float halfSize);
  bool EntityQueryDue(const Pass& pass) const;
  // Asks the entity tree and records the player's entry slack.
  void FillEntities(Pass& pass);
  // The entities that changed this frame, as the tree would find them.
  void OfferChangedEntities(Pass& pass);
  // How far beyond the entity query's square a point lies; 0 inside.
  static float OutsideSquare(float x, float z, const Vector3& centre);
  // A query found the object `outside` metres beyond its square: it enters
  // the bubble when it can, otherwise the answer is how far the player may
  // move before it could (the largest float when it never could by moving).
  float Offer(Pass& pass, NetworkObjectInfo& object, float outside);
  void EnterBubble(Pass& pass, const BubbleEntry& entry);
  void ProcessNearBubble(Pass& pass);
  // Processes every record of the bubble, or only the marked ones, `moved`
  // metres from the last full walk's centre.
  void WalkBubble(Pass& pass);
  void VisitMarked(Pass& pass, float moved);
  // One record: gone ones leave, those beyond their reach are deleted on
  // the client (tracked ones), the rest have their moved classes queued.
  void Visit(Pass& pass, const BubbleEntry& entry, float moved);
  void Leave(Pass& pass, const BubbleEntry& entry);
  // Queues the classes of the object whose versions moved; false when the
  // frame's list is full.
  bool QueueUpdates(Pass& pass, NetworkObjectInfo& object, NetworkPlayerObjectInfo& record);
  bool QueueEntityUpdates(Pass& pass, NetworkObjectInfo& object);
  // The records of the entity's hierarchy, walked once a frame: hierarchies
  // change only between frames, and every player near a carrier asks.
  const std::vector<Ref<NetworkObjectInfo>>& FrameHierarchy(NetworkObjectInfo& object,
                                                            IReplicationView& view);
  void ForgetFrameHierarchies();
  // Whether everything the entity carries was queued for the player since
  // it last changed: then only the entity's own classes need a look.
  bool CarriedQueued(const Pass& pass, const NetworkObjectInfo& object,
                     const NetworkPlayerObjectInfo& record) const;
  // Notes, once a frame, the newest version and the members of what the
  // entity carries.
  void NoteCarried(NetworkObjectInfo& object);
  void RankDelayed(Pass& pass);
  // Linking a linked record does nothing.
  void LinkInto(PlayerBubble& bubble, const BubbleEntry& entry,
                NetworkPlayerObjectInfo::BubbleLink to);
  void Unlink(PlayerBubble& bubble, NetworkPlayerObjectInfo& record);
  void Mark(PlayerBubble& bubble, const BubbleEntry& entry);
  // Marks the object's linked records in every player's bubble.
  void MarkRecords(NetworkObjectInfo& object);
  bool IsOwnPerson(const NetworkPlayerInfo& player, const NetworkObjectInfo& object) const;
  // A shot its player's person fired: that player's client shows its own
  // copy, so the server's is never created there.
  static bool IsOwnShot(const NetworkPlayerInfo& player, const NetworkObjectInfo& object);
  int64_t GameTimeMs() const;

  NetworkServer& server_;
  std::unordered_map<int32_t, PlayerBubble> bubbles_;
  std::vector<Ref<NetworkObjectInfo>> frameList_;
  // Entities whose place, reach or owner changed this frame.
  std::vector<Ref<NetworkObjectInfo>> changedEntities_;
  // Entities whose hierarchy this frame found; `frame_` stamps the finds.
  std::vector<Ref<NetworkObjectInfo>> hierarchiesFound_;
  uint64_t frame_ = 1;
  std::vector<Candidate> candidates_;
  std::vector<RTree::Point> queryScratch_;
  std::vector<BubbleEntry> visitScratch_;
  std::vector<DelayedCandidate> delayedCandidates_;
  DelayedMessageThresholds thresholds_;
  ReplicationFrameCounts counts_;
};
