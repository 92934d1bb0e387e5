/*
 * Decides for each player which objects its client holds, and sends the creations, updates and
 * deletions that follow from it. In a frame, ReplicateTo first brings objects into the player's
 * bubble and visits the ones that may need something, which fills the shared candidates_, and then
 * sends and empties that list. What a client has and was last sent is kept in a
 * NetworkPlayerObjectInfo per object and player slot. NoteChanged and AddToFrameList feed the
 * passes; EndFrame has to come after the last player, since it drops the lists they share. The
 * functions under "outside the frame" create objects at once and mostly link them into the same
 * bubbles.
 */
#include "network/server/object_replication.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/settings_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_component.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/messages/replication_view.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/server_config.h"
#include "network/server/server_objects.h"

namespace {

using Link = NetworkPlayerObjectInfo::BubbleLink;

constexpr int32_t kCreateClientCameraPositionType = 137;
constexpr int32_t kNoWorldList = 5;

bool IsEntity(ReplicationKind kind) {
  return kind == ReplicationKind::Entity || kind == ReplicationKind::InventoryItem ||
         kind == ReplicationKind::InventoryEntity;
}

// Entities that carry others (an inventory) travel with all they carry.
bool HasInventory(ReplicationKind kind) {
  return kind == ReplicationKind::InventoryEntity || kind == ReplicationKind::InventoryItem;
}

float Square(float value) {
  return value * value;
}

float Distance(const Vector3& from, const Vector3& to) {
  return std::sqrt((from - to).SquaredSize());
}

// The border is outside: with a radius of 50, an object 49.9 away is contained and one 50 away is
// not. A radius of FLT_MAX squares to infinity, so it contains objects at any finite distance.
bool Contains(const NetworkObjectInfo& object, const Vector3& centre) {
  return (object.position - centre).SquaredSize() < Square(object.bubbleRadius);
}

// The registry sets the filing to None when it takes a record out for good. Bubble lists may still
// hold such a record until their next visit, so code that reads them has to ask.
bool IsGone(const NetworkObjectInfo& object) {
  return object.filing == NetworkObjectInfo::Filing::None;
}

// An entity's creation first carries its lists and hierarchy mode; an
// entity hanging under another (mode 1) is sent in no list, in mode 2.
// The parent link and the vehicle index start empty; the entity's own
// transfer fills what it has.
void FillEntityCreation(NetworkObject* thing, NetworkMessage& message, int32_t type) {
  const IReplicationView* const view = ReplicationViewOf(thing);
  if (view == nullptr || !IsEntity(view->Kind())) return;
  const EntityListState lists = view->EntityLists();
  const bool hanging = lists.hierarchyMode == 1;
  SetMessageIntegerItem(message, type, "list", hanging ? kNoWorldList : lists.secondListKind);
  SetMessageIntegerItem(message, type, "lastList", lists.listKind);
  SetMessageBoolItem(message, type, "simulationIsDisabled", lists.simulationDisabled);
  SetMessageIntegerItem(message, type, "moveOutState", hanging ? 2 : lists.hierarchyMode);
  SetMessageRef(message, type, "hierParent", NetworkId{});
  SetMessageIntegerItem(message, type, "idVehicle", -1);
}

// All three components must carry the marker; a position that matches it in one or two is a real
// one.
bool IsUnknown(const Vector3& position) {
  return position.x == kNoPositionComponent && position.y == kNoPositionComponent &&
         position.z == kNoPositionComponent;
}

}  // namespace

// Returns the object itself when it has no view or no parent, so callers compare the result with
// the object to learn whether it is carried. A null object gives null.
NetworkObject* ReplicationRoot(NetworkObject* object) {
  NetworkObject* root = object;
  // A bound on the depth: a hierarchy that loops ends somewhere.
  for (int depth = 0; root != nullptr && depth < 64; ++depth) {
    const IReplicationView* const view = ReplicationViewOf(root);
    NetworkObject* const parent = view != nullptr ? view->HierarchyParent() : nullptr;
    if (parent == nullptr) break;
    root = parent;
  }
  return root;
}

// FLT_MAX is the answer for a missing object, and OnObjectUpdated takes that value to mean that
// distance does not matter.
float ReplicationRange(NetworkObject* object) {
  if (object == nullptr) return FLT_MAX;
  const IReplicationView* const view = ReplicationViewOf(object);
  return view != nullptr ? view->BubbleRadius() : object->GetMaxUpdateDistance();
}

ObjectReplication::ObjectReplication(NetworkServer& server) : server_(server) {
  const NetworkSettings& settings = TheEngineSettings().network;
  thresholds_.minErrorToSend = settings.minErrorToSend;
  thresholds_.minErrorToSendNear = settings.minErrorToSendNear;
  // QueueUpdates stops at this many entries, so queueing updates does not make the list reallocate
  // in mid-frame.
  candidates_.reserve(kMaxCandidatesPerFrame);
}

// A hierarchy's list holds its own entity: the lists go before the records.
ObjectReplication::~ObjectReplication() {
  ForgetFrameHierarchies();
}

int64_t ObjectReplication::GameTimeMs() const {
  return CurrentNetworkGameClock().NowMs();
}

// The index found here is also the index into the players list of every object, which is how one
// slot leads to a player's record on any of them. Players without a slot give nullopt, and callers
// then leave without sending.
std::optional<size_t> ObjectReplication::SlotOf(int32_t player) const {
  const std::vector<int32_t>& slots = server_.PlayerSlots();
  const auto found = std::find(slots.begin(), slots.end(), player);
  if (found == slots.end()) return std::nullopt;
  return static_cast<size_t>(found - slots.begin());
}

// Never returns null. With two records present and slot 4 asked for, records 2, 3 and 4 are added.
// The list may move when it grows, but the records are separate allocations, so pointers to them
// stay valid.
NetworkPlayerObjectInfo* ObjectReplication::RecordAt(NetworkObjectInfo& object, size_t slot) {
  // Slots added after the object was registered get their records now.
  while (object.players.size() <= slot) object.players.emplace_back(new NetworkPlayerObjectInfo);
  return object.players[slot].Get();
}

NetworkPlayerObjectInfo* ObjectReplication::RecordFor(NetworkObjectInfo& object, int32_t player) {
  const std::optional<size_t> slot = SlotOf(player);
  return slot ? RecordAt(object, *slot) : nullptr;
}

// Forgotten objects stay in the list until a visit unlinks them, so they are left out of the count
// here.
size_t ObjectReplication::BubbleSize(int32_t player) const {
  const auto found = bubbles_.find(player);
  if (found == bubbles_.end()) return 0;
  return static_cast<size_t>(
      std::count_if(found->second.list.begin(), found->second.list.end(),
                    [](const BubbleEntry& entry) { return !IsGone(*entry.object); }));
}

// An entry still at Link::Next does not count: it entered during the running pass and becomes part
// of the bubble at the pass's end.
bool ObjectReplication::InBubble(int32_t player, const NetworkObjectInfo& object) const {
  const auto found = bubbles_.find(player);
  if (found == bubbles_.end()) return false;
  for (const BubbleEntry& entry : found->second.list) {
    if (entry.object.Get() == &object && entry.record->bubbleLink == Link::Bubble) return true;
  }
  return false;
}

// The records belong to the objects and outlive the bubble, so their link and mark are reset
// before it goes. A link left behind would make LinkInto refuse the record later, and its
// bubbleIndex would point into a list that no longer exists. Entries in entered need no loop of
// their own, as they are in list too.
void ObjectReplication::RemovePlayer(int32_t player) {
  const auto found = bubbles_.find(player);
  if (found == bubbles_.end()) return;
  for (const BubbleEntry& entry : found->second.list) entry.record->bubbleLink = Link::None;
  for (const BubbleEntry& entry : found->second.toVisit) entry.record->marked = false;
  bubbles_.erase(found);
}

// Does nothing for a record that is already linked, so a record is in the list at most once.
// bubbleIndex is taken before the push, which makes it the index of the new entry; Unlink depends
// on it.
void ObjectReplication::LinkInto(PlayerBubble& bubble, const BubbleEntry& entry, Link to) {
  NetworkPlayerObjectInfo& record = *entry.record;
  if (record.bubbleLink != Link::None) return;
  record.bubbleLink = to;
  record.bubbleIndex = bubble.list.size();
  bubble.list.push_back(entry);
  // What entered during a pass is processed from the next one on.
  if (to == Link::Next) {
    bubble.entered.push_back(entry);
  } else {
    Mark(bubble, entry);
  }
}

// Constant time by moving the last entry into the gap: unlinking index 1 of five puts entry 4 at
// index 1 and corrects its bubbleIndex. This changes bubble.list under the caller, so no reference
// into the list may be held across the call. The record may remain in toVisit; Visit passes over
// it because its link is None.
void ObjectReplication::Unlink(PlayerBubble& bubble, NetworkPlayerObjectInfo& record) {
  if (record.bubbleLink == Link::None) return;
  record.bubbleLink = Link::None;
  const size_t index = record.bubbleIndex;
  if (index + 1 != bubble.list.size()) {
    bubble.list[index] = std::move(bubble.list.back());
    bubble.list[index].record->bubbleIndex = index;
  }
  bubble.list.pop_back();
}

// The flag on the record keeps it from standing twice in toVisit. Whoever takes entries out of
// toVisit has to clear it, or later changes would not be visited.
void ObjectReplication::Mark(PlayerBubble& bubble, const BubbleEntry& entry) {
  if (entry.record->marked) return;
  entry.record->marked = true;
  bubble.toVisit.push_back(entry);
}

// Marks the object for the players that have it in their bubble. The players list can be shorter
// than the slots, because records are added when first needed; a slot without a record has no link
// to mark. Records at Link::Next are passed over, since the end of the pass that linked them marks
// them anyway.
void ObjectReplication::MarkRecords(NetworkObjectInfo& object) {
  const std::vector<int32_t>& slots = server_.PlayerSlots();
  const size_t count = std::min(slots.size(), object.players.size());
  for (size_t slot = 0; slot < count; ++slot) {
    NetworkPlayerObjectInfo& record = *object.players[slot];
    if (record.bubbleLink != Link::Bubble || record.marked) continue;
    const auto bubble = bubbles_.find(slots[slot]);
    if (bubble == bubbles_.end()) continue;
    // Made in place: the references are counted atomically, and this runs
    // for every changed object at every slot.
    record.marked = true;
    bubble->second.toVisit.push_back(
        {Ref<NetworkObjectInfo>(&object), Ref<NetworkPlayerObjectInfo>(&record)});
  }
}

// Makes the next passes look at a changed object without a walk of the whole bubble. Players who
// have it get it marked for a visit; for those who do not, a changed entity goes into
// changedEntities_, which OfferChangedEntities reads in frames without a tree query. The flag
// keeps an entity from being listed twice before EndFrame.
void ObjectReplication::NoteChanged(NetworkObjectInfo& object) {
  MarkRecords(object);
  if (object.filing == NetworkObjectInfo::Filing::EntityTree && !object.inChangedEntities) {
    object.inChangedEntities = true;
    changedEntities_.emplace_back(&object);
  }
  if (!IsEntity(object.Kind())) return;
  // A carried entity's updates are queued with what carries it.
  NetworkObject* const thing = object.Object();
  // The carrier is marked as well, because a visit to it is what queues the members' updates
  // through QueueEntityUpdates. An entity that is its own root was marked above.
  NetworkObject* const root = ReplicationRoot(thing);
  if (root == nullptr || root == thing) return;
  if (NetworkObjectInfo* const carrier = server_.FindObjectInfo(root->GetNetworkId())) {
    MarkRecords(*carrier);
  }
}

// The null test keeps a player without a person from matching an object whose id is null.
// IsOwnShot tests the shooter for the same reason.
bool ObjectReplication::IsOwnPerson(const NetworkPlayerInfo& player,
                                    const NetworkObjectInfo& object) const {
  return !player.person.IsNull() && player.person == object.id;
}

bool ObjectReplication::IsOwnShot(const NetworkPlayerInfo& player, const NetworkObjectInfo& object) {
  return !object.shooter.IsNull() && object.shooter == player.person;
}

// The members are collected first and visited afterwards, with a reference held on each, so visit
// may send messages or change records without disturbing the walk of the hierarchy. Members the
// server has no record for are skipped. An object without a view is visited alone.
void ObjectReplication::ForHierarchy(NetworkObjectInfo& object,
                                     const std::function<void(NetworkObjectInfo&)>& visit) {
  IReplicationView* const view = object.View();
  if (view == nullptr) {
    visit(object);
    return;
  }
  std::vector<Ref<NetworkObjectInfo>> members;
  view->VisitHierarchy([&](NetworkObject& member) {
    NetworkObjectInfo* const info = server_.FindObjectInfo(member.GetNetworkId());
    if (info != nullptr) members.emplace_back(info);
  });
  for (const Ref<NetworkObjectInfo>& member : members) visit(*member);
}

// ---- the frame ----

void ObjectReplication::ReplicateTo(NetworkPlayerInfo& player) {
  CreateObjectsListV3(player);
  SendPendingUpdates(player);
}

void ObjectReplication::CreateObjectsListV3(NetworkPlayerInfo& player) {
  // Cleared before the slot is looked up: a player without a slot returns early, and
  // SendPendingUpdates must not find the candidates of the player before.
  candidates_.clear();
  delayedCandidates_.clear();
  const auto id = static_cast<int32_t>(player.player);
  const std::optional<size_t> slot = SlotOf(id);
  if (!slot) return;
  Pass pass{player, id, *slot, BubbleOf(id)};

  // The centre of the bubble follows the player's person when its record is found; otherwise the
  // camera position stays as it was set elsewhere.
  if (!player.person.IsNull()) {
    if (const NetworkObjectInfo* person = server_.FindObjectInfo(player.person)) {
      player.cameraPosition = person->position;
    }
  }
  const NetworkObjectRegistry& registry = server_.ObjectRegistry();

  // TakeFullQuery resets its own clock and centre when it says yes, so it is asked once and the
  // answer is used for all three trees and the walk.
  const bool fullQuery = TakeFullQuery(player);
  // The entity tree is asked again when the player may have come into
  // reach of an entity that did not change; entities that changed are
  // offered on their own.
  if (fullQuery || EntityQueryDue(pass)) {
    FillEntities(pass);
  } else {
    OfferChangedEntities(pass);
  }
  if (fullQuery) {
    FillBubble(pass, registry.Items(), NetworkObjectRegistry::kItemQueryHalfSize);
    FillBubble(pass, registry.Objects(), NetworkObjectRegistry::kObjectQueryHalfSize);
  }

  // Comes before the visits, because what it links with Link::Bubble is marked at once and has its
  // updates queued in this same pass.
  ProcessNearBubble(pass);
  // Everything in the bubble is walked on the full queries' schedule and
  // whenever the player has moved far enough that something might have
  // left it; in the frames between, only what changed or came in.
  const float moved = Distance(player.cameraPosition, pass.bubble.walkCentre);
  // With a slack of 12, a player 5 away from the walk's centre gets the short visit and one 12
  // away the full walk. Written as a negated less-than so that a distance that is not a number
  // leads to the full walk as well.
  if (fullQuery || !(moved < pass.bubble.slack)) {
    WalkBubble(pass);
  } else {
    VisitMarked(pass, moved);
  }

  // Turns this pass's arrivals into full members and marks them, so that the next pass queues
  // their updates. Doing it after the visits is what keeps them out of the current one.
  for (const BubbleEntry& entry : pass.bubble.entered) {
    if (entry.record->bubbleLink != Link::Next) continue;
    entry.record->bubbleLink = Link::Bubble;
    Mark(pass.bubble, entry);
  }
  pass.bubble.entered.clear();
  // Last, because delayed messages get the room that object updates have left in candidates_.
  RankDelayed(pass);
}

// The buffer is shared with FillEntities, so neither may be called from within the other's loop.
// The distances Offer returns are dropped: these two trees are asked on the full query's schedule
// and keep no slack.
void ObjectReplication::FillBubble(Pass& pass, const RTree& tree, float halfSize) {
  const Vector3 centre = pass.player.cameraPosition;
  std::vector<RTree::Point>& found = queryScratch_;
  found.clear();
  tree.QuerySquare(centre.x, centre.z, halfSize, found);
  for (const RTree::Point& point : found) Offer(pass, *point.record, 0.0f);
}

bool ObjectReplication::EntityQueryDue(const Pass& pass) const {
  // Under the older strategies a moved entity joins no frame list.
  if (server_.Kept().updateStrategyVersion < kFrameListUpdateStrategy) return true;
  const PlayerBubble& bubble = pass.bubble;
  // entrySlack is how far the player may go from the last query's centre before an unchanged
  // entity could come into reach. Leave sets it to -FLT_MAX, which makes the next pass query
  // whatever the distance.
  return !(Distance(pass.player.cameraPosition, bubble.entityQueryCentre) < bubble.entrySlack);
}

void ObjectReplication::FillEntities(Pass& pass) {
  const Vector3 centre = pass.player.cameraPosition;
  const float half = NetworkObjectRegistry::kEntityQueryHalfSize;
  std::vector<RTree::Point>& found = queryScratch_;
  found.clear();
  // A band around the square finds what a small step could bring into it.
  server_.ObjectRegistry().Entities().QuerySquare(centre.x, centre.z, half + kEntityQueryBand,
                                                  found);
  // Starts at the width of the band: an entity beyond it was not found, and the player has to move
  // at least that far before the square can touch it.
  float slack = kEntityQueryBand;
  for (const RTree::Point& point : found) {
    // The nearest possible entry sets the slack. An entity 130 away with a radius of 100, inside
    // the square, gives a little under 30; unless another gives less or the band is narrower, the
    // tree is not asked again until the player has moved that far.
    slack = std::min(slack, Offer(pass, *point.record, OutsideSquare(point.x, point.z, centre)));
  }
  pass.bubble.entityQueryCentre = centre;
  pass.bubble.entrySlack = slack;
}

void ObjectReplication::OfferChangedEntities(Pass& pass) {
  const Vector3 centre = pass.player.cameraPosition;
  const float moved = Distance(centre, pass.bubble.entityQueryCentre);
  for (const Ref<NetworkObjectInfo>& object : changedEntities_) {
    // The filing is read again, as the record may have been forgotten or filed elsewhere after it
    // was noted.
    if (object->filing != NetworkObjectInfo::Filing::EntityTree) continue;
    const float reach = Offer(pass, *object, OutsideSquare(object->filedX, object->filedZ, centre));
    // reach counts from where the player is now, but entrySlack from the last query's centre, so
    // the way already gone is taken off. With moved at 10 and reach at 25 the slack is at most 15:
    // a player less than 15 from that centre is less than 25 from here.
    pass.bubble.entrySlack = std::min(pass.bubble.entrySlack, reach - moved);
  }
}

float ObjectReplication::OutsideSquare(float x, float z, const Vector3& centre) {
  const float half = NetworkObjectRegistry::kEntityQueryHalfSize;
  // The tree's own test of its square.
  if (x >= centre.x - half && x <= centre.x + half && z >= centre.z - half &&
      z <= centre.z + half) {
    return 0.0f;
  }
  // With the half-size of 1000, offsets of 1030 in x and 200 in z give 30. A move changes neither
  // offset by more than its own length, so the point cannot enter the square in a shorter move.
  // Height plays no part, as the trees are flat.
  return std::max(std::fabs(x - centre.x), std::fabs(z - centre.z)) - half;
}

// Enters the object when it is in reach, and otherwise returns a lower bound on how far the player
// must move before it could be. FLT_MAX means that no movement has to be watched for this object,
// either because it has just been handled or because it is not to be offered. The outside argument
// is the distance to the query square, 0 for a point in it.
float ObjectReplication::Offer(Pass& pass, NetworkObjectInfo& object, float outside) {
  const Vector3 centre = pass.player.cameraPosition;
  // The owner has its object already; so has the shooter its shot.
  if (object.owner == pass.id || IsOwnShot(pass.player, object)) return FLT_MAX;
  NetworkPlayerObjectInfo* const record = RecordAt(object, pass.slot);
  if (record->createdForPlayer && (object.flag || record->bubbleLink != Link::None)) {
    return FLT_MAX;
  }
  if (outside <= 0.0f && Contains(object, centre)) {
    const BubbleEntry entry{Ref<NetworkObjectInfo>(&object),
                            Ref<NetworkPlayerObjectInfo>(record)};
    if (!record->createdForPlayer) {
      EnterBubble(pass, entry);
    } else {
      // An untracked object the client kept while the player was away
      // comes back into the bubble, so that what changed meanwhile is
      // queued.
      LinkInto(pass.bubble, entry, Link::Next);
    }
    return FLT_MAX;
  }
  const float distance = Distance(object.position, centre);
  // To enter, the object must be both within its radius and within the square, so the larger of
  // the two gaps counts. For a distance of 500, a radius of 100 and a point in the square, reach
  // is 400; the margin taken off below is 0.01 + 0.006, which leaves 399.984.
  const float reach = std::max(distance - object.bubbleRadius, outside);
  // A little less, for the rounding of the squared test.
  return reach - (0.01f + 1e-5f * (distance + std::fabs(object.bubbleRadius)));
}

// Creates the object on the client and links it for the next pass. A plain object gets its
// creation here and its updates once it is visited. One with an inventory is created with its
// whole hierarchy, though the entry passed in is the one that gets linked: the members are served
// through their carrier.
void ObjectReplication::EnterBubble(Pass& pass, const BubbleEntry& entry) {
  entry.record->createdForPlayer = true;
  LinkInto(pass.bubble, entry, Link::Next);
  if (!HasInventory(entry.object->Kind())) {
    SendCreateObject(pass.id, *entry.object, *entry.record);
    return;
  }
  std::vector<BubbleEntry> members;
  ForHierarchy(*entry.object, [&](NetworkObjectInfo& member) {
    members.push_back({Ref<NetworkObjectInfo>(&member),
                       Ref<NetworkPlayerObjectInfo>(RecordAt(member, pass.slot))});
  });
  for (const BubbleEntry& member : members) {
    member.record->createdForPlayer = true;
    SendCreateObject(pass.id, *member.object, *member.record);
  }
  // A second loop, so that the creations of the whole hierarchy have been handed over before the
  // first update goes out.
  for (const BubbleEntry& member : members) {
    SendObjectUpdates(*member.object, pass.id, network_send_flag::kGuaranteed);
  }
}

// Offers the frame list's objects by their radius alone, without a tree or its square, so an
// object added to that list reaches players in the same frame. The checks for owner and shooter
// repeat those of Offer, because this path does not go through it.
void ObjectReplication::ProcessNearBubble(Pass& pass) {
  const Vector3 centre = pass.player.cameraPosition;
  for (const Ref<NetworkObjectInfo>& object : frameList_) {
    if (IsGone(*object) || object->owner == pass.id || IsOwnShot(pass.player, *object) ||
        !Contains(*object, centre)) {
      continue;
    }
    NetworkPlayerObjectInfo* const record = RecordAt(*object, pass.slot);
    if (record->bubbleLink != Link::None) continue;
    const BubbleEntry entry{object, Ref<NetworkPlayerObjectInfo>(record)};
    // An object that came near without the client having it is created
    // first: an update of an unknown object would be lost on the client.
    if (!record->createdForPlayer) {
      EnterBubble(pass, entry);
      continue;
    }
    LinkInto(pass.bubble, entry, Link::Bubble);
  }
}

// Queues the update classes whose version is newer than the one last queued for this player. With
// an object version of 7, a queued version of 5 and a server version of 9, the class is queued and
// the record set to 9; an update made at 10 is then queued again. Returns false when candidates_
// is full, and the caller must arrange another visit, as the remaining classes were not looked at.
bool ObjectReplication::QueueUpdates(Pass& pass, NetworkObjectInfo& object,
                                     NetworkPlayerObjectInfo& record) {
  const uint64_t version = server_.Objects() != nullptr ? server_.Objects()->UpdateVersion() : 0;
  const bool ownPerson = IsOwnPerson(pass.player, object);
  for (int32_t updateClass = 0; updateClass < 3; ++updateClass) {
    if (updateClass == NMCUpdatePosition && ownPerson) continue;
    if (object.updateVersions[updateClass] <= record.queuedVersions[updateClass]) continue;
    // A class without a message has nothing to send; moving its version up spares the test until a
    // newer version appears.
    if (object.updates[updateClass].message.IsNull()) {
      record.queuedVersions[updateClass] = version;
      continue;
    }
    if (candidates_.size() >= kMaxCandidatesPerFrame) {
      // The record keeps its version: the class is queued again next frame.
      ++counts_.deferred;
      return false;
    }
    record.queuedVersions[updateClass] = version;
    candidates_.push_back({&object, Ref<DelayedMessageInfo>(), updateClass, &record});
  }
  return true;
}

// Queues an entity together with what it carries. True means that nothing is left over for a
// retry, which includes an object without a view.
bool ObjectReplication::QueueEntityUpdates(Pass& pass, NetworkObjectInfo& object) {
  IReplicationView* const view = object.View();
  if (view == nullptr) return true;
  // Must come before CarriedQueued: the first call in a frame runs NoteCarried, which brings
  // carriedNewest and carriedChangedFrame up to date for the comparison.
  const std::vector<Ref<NetworkObjectInfo>>& members = FrameHierarchy(object, *view);
  NetworkPlayerObjectInfo& own = *RecordAt(object, pass.slot);
  if (CarriedQueued(pass, object, own)) return QueueUpdates(pass, object, own);
  bool queuedAll = true;
  // Goes on after a member fails, so members with nothing new are passed and those left out keep
  // their old versions for the next try.
  for (const Ref<NetworkObjectInfo>& member : members) {
    if (!QueueUpdates(pass, *member, *RecordAt(*member, pass.slot))) queuedAll = false;
  }
  // Noted only when the whole hierarchy was queued. Otherwise the short way above would pass over
  // the members that found no room.
  if (queuedAll) {
    own.carriedQueuedFrame = frame_;
    own.carriedQueuedNewest = object.carriedNewest;
  }
  return queuedAll;
}

// Tells whether the carried members can be skipped for this player. If the membership changed in
// frame 10 and all were queued in frame 10, 10 > 10 fails and they are walked once more; after a
// complete queueing in frame 11 they are skipped, until a member gets a newer version, the
// membership changes, or a deletion sent to this player sets restartFrame.
bool ObjectReplication::CarriedQueued(const Pass& pass, const NetworkObjectInfo& object,
                                      const NetworkPlayerObjectInfo& record) const {
  // Frames compare strictly: a change in the frame of the walk may have
  // come after it.
  return record.carriedQueuedFrame > object.carriedChangedFrame &&
         record.carriedQueuedFrame > pass.bubble.restartFrame &&
         object.carriedNewest <= record.carriedQueuedNewest;
}

// Boils the carried members down to two values, so that each player's pass can compare numbers and
// not walk the members: the newest update version among them, and a hash of their ids.
void ObjectReplication::NoteCarried(NetworkObjectInfo& object) {
  uint64_t newest = 0;
  uint64_t print = 0xcbf29ce484222325ull;
  for (const Ref<NetworkObjectInfo>& member : object.frameHierarchy) {
    // The carrier itself is left out, since QueueEntityUpdates checks its own classes whichever
    // way it goes.
    if (member.Get() == &object) continue;
    for (const uint64_t version : member->updateVersions) newest = std::max(newest, version);
    // Ids are never given twice, so a new member changes the print.
    for (const uint64_t part : {static_cast<uint64_t>(static_cast<uint32_t>(member->id.creator)),
                                static_cast<uint64_t>(member->id.id)}) {
      print = (print ^ part) * 0x100000001b3ull;
      // Multiplying carries bits upwards only; this folds the high ones back down so that they
      // count in the next step. The result depends on the order of the members too, so a mere
      // reordering also counts as a change and costs one more walk.
      print ^= print >> 29;
    }
  }
  object.carriedNewest = newest;
  if (print != object.carriedPrint) {
    object.carriedPrint = print;
    object.carriedChangedFrame = frame_;
  }
}

// Builds the member list once per frame and shares it between the passes of all players. The
// reference returned is good until ForgetFrameHierarchies clears the list. A hierarchyFrame of 0
// means that there is no list, so frame_ has to be other than 0 while passes run.
const std::vector<Ref<NetworkObjectInfo>>& ObjectReplication::FrameHierarchy(
    NetworkObjectInfo& object, IReplicationView& view) {
  if (object.hierarchyFrame == frame_) return object.frameHierarchy;
  object.hierarchyFrame = frame_;
  object.frameHierarchy.clear();
  hierarchiesFound_.emplace_back(&object);
  NetworkServer& server = server_;
  std::vector<Ref<NetworkObjectInfo>>& members = object.frameHierarchy;
  view.VisitHierarchy([&server, &members](NetworkObject& member) {
    const NetworkId id = member.GetNetworkId();
    NetworkObjectInfo* const info = server.FindObjectInfo(id);
    if (info == nullptr) {
      LstF("Crashfix VORN-24044: ERROR: entity %i:%i has no NetworkObjectInfo", id.creator,
           static_cast<int32_t>(id.id));
      return;
    }
    members.emplace_back(info);
  });
  NoteCarried(object);
  return members;
}

// Clearing the lists drops the references that hierarchy members hold on each other, and the zero
// makes the next request build afresh.
void ObjectReplication::ForgetFrameHierarchies() {
  for (const Ref<NetworkObjectInfo>& object : hierarchiesFound_) {
    object->frameHierarchy.clear();
    object->hierarchyFrame = 0;
  }
  hierarchiesFound_.clear();
}

// Visits the whole bubble and measures the slack anew. The old marks are cleared before the loop,
// because Visit may set new ones for objects whose updates found no room, and those have to last
// until the next pass.
void ObjectReplication::WalkBubble(Pass& pass) {
  PlayerBubble& bubble = pass.bubble;
  for (const BubbleEntry& entry : bubble.toVisit) entry.record->marked = false;
  bubble.toVisit.clear();
  bubble.walkCentre = pass.player.cameraPosition;
  bubble.slack = FLT_MAX;
  // A record that leaves takes the last one's place, which is walked next.
  for (size_t i = 0; i < bubble.list.size();) {
    // Copied, not referenced: a visit can unlink the entry, which overwrites this place in the
    // list, and the copy also keeps object and record alive meanwhile.
    const BubbleEntry entry = bubble.list[i];
    if (entry.record->bubbleLink == Link::Bubble) Visit(pass, entry, 0.0f);
    // With A, B, C in the list, A leaving gives C, B; the index stays at 0 and C is visited next.
    // It moves on when the same record is still in place.
    if (i < bubble.list.size() && bubble.list[i].record == entry.record) ++i;
  }
}

void ObjectReplication::VisitMarked(Pass& pass, float moved) {
  std::vector<BubbleEntry>& visiting = visitScratch_;
  visiting.clear();
  // Swapped out so that Visit can put entries into toVisit while this loop runs. Those wait for
  // the next pass.
  visiting.swap(pass.bubble.toVisit);
  for (const BubbleEntry& entry : visiting) {
    // Cleared before the visit; Mark would otherwise take the entry as listed already and a
    // deferred update would get no second try.
    entry.record->marked = false;
    Visit(pass, entry, moved);
  }
  visiting.clear();
}

// Handles one bubble entry: drops it if the object is forgotten or too far off, else queues its
// updates and lowers the slack. moved is the player's distance from the centre of the last walk,
// and is 0 during a walk, which has just set that centre.
void ObjectReplication::Visit(Pass& pass, const BubbleEntry& entry, float moved) {
  NetworkPlayerObjectInfo& record = *entry.record;
  if (record.bubbleLink != Link::Bubble) return;
  NetworkObjectInfo& object = *entry.object;
  if (IsGone(object)) {
    // Forgotten objects leave every list; their deletion went out with
    // the forgetting.
    Unlink(pass.bubble, record);
    return;
  }
  // Leaving is measured against the radius times a factor, while entering uses the radius itself.
  // An object exactly at the keep distance stays.
  const float keep = kKeepRadiusFactor * object.bubbleRadius;
  const float squared = (object.position - pass.player.cameraPosition).SquaredSize();
  if (squared > Square(keep)) {
    Leave(pass, entry);
    return;
  }
  const ReplicationKind kind = object.Kind();
  if (IsEntity(kind)) {
    // Marked when something found no room, so that the next frame comes back to it even if nothing
    // changes.
    if (!QueueEntityUpdates(pass, object)) Mark(pass.bubble, entry);
    const IReplicationView* const view = object.View();
    // A carried entity is processed with the one carrying it.
    if (view != nullptr && view->HierarchyParent() != nullptr) {
      Unlink(pass.bubble, record);
      return;
    }
  } else if (kind != ReplicationKind::None && !QueueUpdates(pass, object, record)) {
    Mark(pass.bubble, entry);
  }
  // The player may move this much from the walk's centre before this
  // object could be out of reach; a little less, for the rounding of the
  // squared test.
  if (keep < FLT_MAX) {
    const float margin = 0.01f + keep * 1e-5f;
    // The slack counts from the walk's centre, so what the player has moved since is taken off.
    // With keep at 120, the object 100 away and moved at 5, it becomes at most 120 - 100 - 5 -
    // 0.0112, or about 14.99.
    pass.bubble.slack = std::min(pass.bubble.slack, keep - std::sqrt(squared) - moved - margin);
  }
}

// Takes an object out of the player's bubble and, if it is tracked, deletes it on the client.
// entry must not refer into bubble.list, because Unlink moves entries there. An untracked object
// keeps createdForPlayer, so that Offer later links it again without a second creation.
void ObjectReplication::Leave(Pass& pass, const BubbleEntry& entry) {
  Unlink(pass.bubble, *entry.record);
  // What the client no longer holds may come back by the entity tree.
  pass.bubble.entrySlack = -FLT_MAX;
  NetworkObjectInfo& object = *entry.object;
  // Untracked objects stay on the client.
  if (!object.flag) return;
  if (!HasInventory(object.Kind())) {
    SendDeleteObject(object, pass.id, *entry.record);
    entry.record->createdForPlayer = false;
    return;
  }
  // The hierarchy was created as one and is deleted as one. Clearing createdForPlayer lets the
  // members be created again on a later entry.
  ForHierarchy(object, [&](NetworkObjectInfo& member) {
    NetworkPlayerObjectInfo* const record = RecordAt(member, pass.slot);
    record->createdForPlayer = false;
    SendDeleteObject(member, pass.id, *record);
  });
}

void ObjectReplication::RankDelayed(Pass& pass) {
  RankDelayedMessages(pass.player.delayedMessages, pass.player.cameraPosition, GameTimeMs(),
                      thresholds_, delayedCandidates_);
  // The inner min keeps the unsigned subtraction from going below zero. If the limit were 100 with
  // 90 queued, there would be room for 10, and 25 delayed candidates would add 15 to the deferred
  // count.
  const size_t room = kMaxCandidatesPerFrame - std::min(kMaxCandidatesPerFrame, candidates_.size());
  if (delayedCandidates_.size() > room) counts_.deferred += delayedCandidates_.size() - room;
  KeepBestDelayedCandidates(delayedCandidates_, room);
  for (DelayedCandidate& candidate : delayedCandidates_) {
    // The null object and the class 3 belong to delayed messages; SendPendingUpdates tells the two
    // sorts apart by whether delayed is set.
    candidates_.push_back({nullptr, std::move(candidate.message), 3});
  }
  delayedCandidates_.clear();
}

void ObjectReplication::SendPendingUpdates(NetworkPlayerInfo& player) {
  const auto id = static_cast<int32_t>(player.player);
  for (const Candidate& candidate : candidates_) {
    if (candidate.delayed.IsNull()) {
      SendObjectUpdateTo(id, *candidate.object, *candidate.record, candidate.updateClass,
                         network_send_flag::kGuaranteed);
      continue;
    }
    DelayedMessageInfo& delayed = *candidate.delayed;
    if (delayed.message.IsNull()) continue;
    if (server_.SendMessage(id, *delayed.message, delayed.type, network_send_flag::kGuaranteed) >=
        0) {
      ++counts_.delayedSent;
      counts_.bytesSent += static_cast<uint64_t>(std::max(delayed.message->encodedSize, 0));
    }
    // Sent once: its next ranking lets it go.
    delayed.weight = 0.0f;
  }
  candidates_.clear();
}

// The flags go with the lists: one left set would keep its object out of the list in later frames.
// The frame number goes up last, so that what is built from here on belongs to the next frame.
void ObjectReplication::EndFrame() {
  for (const Ref<NetworkObjectInfo>& object : frameList_) object->inFrameList = false;
  frameList_.clear();
  for (const Ref<NetworkObjectInfo>& object : changedEntities_) object->inChangedEntities = false;
  changedEntities_.clear();
  ForgetFrameHierarchies();
  ++frame_;
}

void ObjectReplication::AddToFrameList(NetworkObjectInfo& object) {
  if (object.inFrameList) return;
  object.inFrameList = true;
  frameList_.emplace_back(&object);
}

// ---- sends ----

int32_t ObjectReplication::SendCreateObject(int32_t player, NetworkObjectInfo& object,
                                            NetworkPlayerObjectInfo& record) {
  const int32_t type = object.creationType;
  NetworkMessageRef message;
  if (NetworkObject* const thing = object.Object()) {
    message = CreateNetworkMessage(type);
    if (!message.IsNull()) {
      message->time = ToWireTime(GameTimeMs());
      if (type != kCreateClientCameraPositionType) FillEntityCreation(thing, *message, type);
      NetworkMessageContext context(message.Get(), &server_, NMCCreate,
                                    NetworkTransferDirection::ObjectToRecord);
      // A result of 2 or more counts as a failed transfer. The half-filled message is dropped, and
      // the stored creation is used in its place.
      if (thing->TransferMsg(context) >= 2) message = NetworkMessageRef();
    }
  }
  // Without its object the creation its owner sent stands for it.
  if (message.IsNull()) message = object.creation;
  if (message.IsNull()) return -1;
  const int32_t result =
      server_.SendMessage(player, *message, type, network_send_flag::kGuaranteed, &record);
  if (result >= 0) ++counts_.created;
  return result;
}

// Compares the current message with what a client was last sent, and keeps the latest result. Ten
// players in a row with the same last message cost one comparison. There are three outcomes:
// unchanged is set; message holds a copy masked to the changed fields; or message is null and the
// whole update has to go. lastSent must not be null.
const NetworkObjectInfo::CurrentUpdate::Difference& ObjectReplication::DifferenceAgainst(
    NetworkObjectInfo::CurrentUpdate& current, const NetworkMessageRef& lastSent) {
  NetworkObjectInfo::CurrentUpdate::Difference& made = current.difference;
  // Comparing addresses is enough, because the stored references keep both messages alive and
  // their addresses from being used again.
  if (made.of.Get() == current.message.Get() && made.against.Get() == lastSent.Get()) return made;
  // The pair is stored before the work starts, so that an outcome without a difference is
  // remembered as well.
  made = {current.message, lastSent, NetworkMessageRef(), 0, false};
  // The mask is set on a copy, as the current message itself may still go whole to other players.
  NetworkMessageRef difference = current.message->Clone();
  if (difference.IsNull()) return made;
  NetworkDiffMask mask;
  difference->CalculateDiff(*lastSent, mask);
  // A class that travels whole has no mask: it goes as it is.
  if (mask.Size() == 0) return made;
  if (mask.Bits() == 0) {
    made.unchanged = true;
    return made;
  }
  difference->SetDiffMask(mask);
  made.size = EstimateSize(*difference, current.type);
  made.message = std::move(difference);
  return made;
}

// The estimate is kept together with the message it was made for, and is made again once another
// message has taken its place.
int32_t ObjectReplication::WholeSize(NetworkObjectInfo::CurrentUpdate& current) {
  if (current.sizeOf.Get() != current.message.Get()) {
    current.sizeOf = current.message;
    current.size = EstimateSize(*current.message, current.type);
  }
  return current.size;
}

int32_t ObjectReplication::SendObjectUpdate(int32_t player, NetworkObjectInfo* object,
                                            int32_t updateClass, int32_t flags) {
  if (object == nullptr) {
    server_.DebugOutput("Server: Object not found");
    return -1;
  }
  // Nothing to send makes no record for the player.
  if (updateClass < 0 || updateClass > 2 || object->updates[updateClass].message.IsNull()) {
    return -1;
  }
  NetworkPlayerObjectInfo* const record = RecordFor(*object, player);
  if (record == nullptr) return -1;
  return SendObjectUpdateTo(player, *object, *record, updateClass, flags);
}

// Sends one class as a difference if the send is guaranteed, the player is not the local one and
// an earlier message is known; otherwise whole. Returns the bytes sent, which may be 0, or -1 when
// nothing went out. An unchanged update also gives -1, so a negative result is not always a
// failure.
int32_t ObjectReplication::SendObjectUpdateTo(int32_t player, NetworkObjectInfo& object,
                                              NetworkPlayerObjectInfo& record,
                                              int32_t updateClass, int32_t flags) {
  if (updateClass < 0 || updateClass > 2) return -1;
  const NetworkObjectInfo::CurrentUpdate& current = object.updates[updateClass];
  if (current.message.IsNull()) return -1;
  NetworkPlayerObjectInfo::UpdateClassState& state = record.updates[updateClass];

  NetworkMessage* sent = current.message.Get();
  int32_t size = 0;
  if ((flags & network_send_flag::kGuaranteed) != 0 && player != kLocalPlayerId &&
      !state.lastSent.IsNull()) {
    const NetworkObjectInfo::CurrentUpdate::Difference& difference =
        DifferenceAgainst(object.updates[updateClass], state.lastSent);
    if (difference.unchanged) return -1;
    if (!difference.message.IsNull()) {
      sent = difference.message.Get();
      size = difference.size;
    }
  }
  if (sent == current.message.Get()) size = WholeSize(object.updates[updateClass]);
  if (server_.SendMessageOfSize(player, *sent, current.type, flags, &record, size) < 0) return -1;
  // Keeps the whole message even if a difference was sent, because that is the state the client
  // then has and the next comparison starts from. A failed send returns above and leaves the old
  // base in place.
  state.lastSent = current.message;
  state.upToDate = false;
  ++counts_.updatesSent;
  const int32_t sentSize = std::max(sent->encodedSize, 0);
  counts_.bytesSent += static_cast<uint64_t>(sentSize);
  return sentSize;
}

// Sends the update classes whatever their versions say, which suits an object that was just
// created on the client.
void ObjectReplication::SendObjectUpdates(NetworkObjectInfo& object, int32_t player,
                                          int32_t flags) {
  for (int32_t updateClass = 0; updateClass < 3; ++updateClass) {
    const NetworkObjectInfo::CurrentUpdate& current = object.updates[updateClass];
    if (current.message.IsNull() || current.type == kUpdateClientInfoDpid) continue;
    SendObjectUpdate(player, &object, updateClass, flags);
  }
}

void ObjectReplication::SendCurrentState(NetworkObjectInfo& object, int32_t player) {
  NetworkPlayerObjectInfo* const record = RecordFor(object, player);
  // A client that does not hold the object could not apply its state.
  if (record == nullptr || !record->createdForPlayer) return;
  for (int32_t updateClass = 0; updateClass < 3; ++updateClass) {
    const NetworkObjectInfo::CurrentUpdate& current = object.updates[updateClass];
    if (current.message.IsNull() || current.type == kUpdateClientInfoDpid) continue;
    // A class that is already queued or was last sent in its present form is not sent again; its
    // version is merely brought up to date below.
    const bool queued = object.updateVersions[updateClass] <= record->queuedVersions[updateClass];
    const bool sent = record->updates[updateClass].lastSent.Get() == current.message.Get();
    if (!queued && !sent &&
        SendObjectUpdate(player, &object, updateClass, network_send_flag::kGuaranteed) < 0) {
      continue;
    }
    // The queued version can be ahead of the object's, since QueueUpdates stores the server's
    // version at that time. The max keeps it from going back.
    record->queuedVersions[updateClass] =
        std::max(record->queuedVersions[updateClass], object.updateVersions[updateClass]);
  }
}

// Sends the deletion and resets what was known of the client's copy, whether or not the send
// succeeds. Without the reset, a later entry would get differences against a message the client
// has dropped. createdForPlayer is left to the caller.
void ObjectReplication::SendDeleteObject(NetworkObjectInfo& object, int32_t player,
                                         NetworkPlayerObjectInfo& record) {
  DeleteObjectMessage body;
  body.creator = object.id.creator;
  body.id = object.id.id;
  if (server_.SendMsg(player, &body, network_send_flag::kGuaranteed) >= 0) ++counts_.deleted;
  for (NetworkPlayerObjectInfo::UpdateClassState& state : record.updates) {
    state.lastSent = NetworkMessageRef();
  }
  // A later entry starts over: every class goes whole again.
  for (uint64_t& version : record.queuedVersions) version = 0;
  record.carriedQueuedFrame = 0;
  // A carrier's record may still say that its members were queued. Setting restartFrame makes
  // CarriedQueued fail for this player, so the members' zeroed versions are looked at again.
  const auto bubble = bubbles_.find(player);
  if (bubble != bubbles_.end()) bubble->second.restartFrame = frame_;
}

// ---- outside the frame ----

void ObjectReplication::OnObjectUpdated(NetworkObjectInfo& object, int32_t excludedPlayer,
                                        NetworkMessage& message, int32_t type) {
  NetworkObject* const thing = object.Object();
  const ReplicationKind kind = object.Kind();
  const float radius = ReplicationRange(thing);
  if (IsEntity(kind)) {
    if (ServerObjects* objects = server_.Objects()) {
      NetworkObject* const root = ReplicationRoot(thing);
      if (root != nullptr && server_.FindObjectInfo(root->GetNetworkId()) != nullptr) {
        objects->RefreshObjectInfo(object);
      }
    }
  }
  const int32_t strategy = server_.Kept().updateStrategyVersion;
  // A copy of the list, so that players joining or leaving while messages are sent do not disturb
  // the loop.
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId || id == excludedPlayer || IsOwnShot(*player, object)) continue;
    // A client PLAYING by its own report is not sent anything until the
    // login queue has let it in.
    if (player->clientState != client_state::kPlaying || !server_.LetIntoGame(*player)) continue;
    NetworkPlayerObjectInfo* const record = RecordFor(object, id);
    if (record == nullptr || record->createdForPlayer) continue;
    PlayerBubble& bubble = BubbleOf(id);
    const BubbleEntry entry{Ref<NetworkObjectInfo>(&object), Ref<NetworkPlayerObjectInfo>(record)};
    if (radius == FLT_MAX) {
      // Global: everyone gets it, whatever the distance.
      if (IsOwnPerson(*player, object) || strategy > kFrameListUpdateStrategy) continue;
      if (server_.SendMessage(id, message, type, network_send_flag::kGuaranteed, record) < 0) {
        continue;
      }
      record->createdForPlayer = true;
      if (record->bubbleLink == Link::None) LinkInto(bubble, entry, Link::Bubble);
      continue;
    }
    if (kind == ReplicationKind::None || thing == nullptr) continue;
    if (object.creationType <= 0 &&
        object.updates[NMCUpdatePosition].type == kUpdateClientInfoDpid) {
      continue;
    }
    const Vector3 at = thing->GetNetworkPosition();
    // A carried object is seen as far as what carries it; as in the
    // bubble passes, only strictly inside.
    const float reach = ReplicationRange(ReplicationRoot(thing));
    // A player whose camera position is still unknown passes the distance test and gets the
    // object.
    if (!IsUnknown(player->cameraPosition) &&
        (at - player->cameraPosition).SquaredSize() >= Square(reach)) {
      continue;
    }
    // The record is flagged after a successful send, so a failed creation is tried again at the
    // next update.
    if (SendCreateObject(id, object, *record) < 0) continue;
    record->createdForPlayer = true;
    if (record->bubbleLink == Link::None) LinkInto(bubble, entry, Link::Bubble);
    server_.Manager().MarkObjectDirty(*thing, NMCUpdateGeneric);
  }
}

// Creates what surrounds a player in one go, outside the frame: entities always, items when a full
// query is due. Hierarchies go complete, first the creations and then the updates, without the
// limit on candidates that the passes keep.
void ObjectReplication::InitialFill(NetworkPlayerInfo& player) {
  const auto id = static_cast<int32_t>(player.player);
  const std::optional<size_t> slot = SlotOf(id);
  if (!slot) return;
  Pass pass{player, id, *slot, BubbleOf(id)};
  const Vector3 centre = player.cameraPosition;
  const auto fill = [&](const RTree& tree, float halfSize) {
    std::vector<RTree::Point> found;
    tree.QuerySquare(centre.x, centre.z, halfSize, found);
    for (const RTree::Point& point : found) {
      NetworkObjectInfo& object = *point.record;
      if (object.owner == id || IsOwnShot(player, object)) continue;
      NetworkPlayerObjectInfo* const record = RecordAt(object, pass.slot);
      if (record->createdForPlayer || !Contains(object, centre)) continue;
      std::vector<BubbleEntry> members;
      ForHierarchy(object, [&](NetworkObjectInfo& member) {
        members.push_back({Ref<NetworkObjectInfo>(&member),
                           Ref<NetworkPlayerObjectInfo>(RecordAt(member, pass.slot))});
      });
      for (const BubbleEntry& member : members) {
        SendCreateObject(id, *member.object, *member.record);
        member.record->createdForPlayer = true;
      }
      for (const BubbleEntry& member : members) {
        SendObjectUpdates(*member.object, id, network_send_flag::kGuaranteed);
      }
      // No later step of a pass will turn a Next link into a full one here, so the entry is linked
      // as a member straight away and marked for the next pass.
      if (record->bubbleLink == Link::None) {
        LinkInto(pass.bubble,
                 {Ref<NetworkObjectInfo>(&object), Ref<NetworkPlayerObjectInfo>(record)},
                 Link::Bubble);
      }
    }
  };
  const NetworkObjectRegistry& registry = server_.ObjectRegistry();
  fill(registry.Entities(), NetworkObjectRegistry::kEntityQueryHalfSize);
  if (TakeFullQuery(player)) fill(registry.Items(), NetworkObjectRegistry::kItemQueryHalfSize);
}

// Says whether a full query is due, by force, distance or age, and if so starts the next interval.
// When it says no, centre and time stay untouched, so many small steps add up against the same
// centre until they reach the limit.
bool ObjectReplication::TakeFullQuery(NetworkPlayerInfo& player) const {
  const Vector3 centre = player.cameraPosition;
  const int32_t now = ToWireTime(GameTimeMs());
  const bool moved = (centre - player.lastBubbleCentre).SquaredSize() >= Square(kFullQueryDistance);
  // Subtracting as unsigned keeps the age right when the wire time wraps: from 2147483600 to
  // -2147483600 gives 96.
  const bool aged = static_cast<int32_t>(static_cast<uint32_t>(now) -
                                         static_cast<uint32_t>(player.lastBubbleQueryTime)) >=
                    kFullQueryIntervalMs;
  if (!player.forceFullBubbleQuery && !moved && !aged) return false;
  player.lastBubbleCentre = centre;
  player.lastBubbleQueryTime = now;
  player.forceFullBubbleQuery = false;
  return true;
}

void ObjectReplication::SelectPlayer(int32_t player, const NetworkId& person) {
  NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  if (info == nullptr) return;
  // The person is set even if its object has no record yet; the passes look it up by id later.
  info->person = person;
  NetworkObjectInfo* const object = server_.FindObjectInfo(person);
  if (object == nullptr) return;
  const std::optional<size_t> slot = SlotOf(player);
  if (!slot) {
    ErrF("Error: ServerSelectPlayer cannot find player index for dpnid=%i", player);
    return;
  }
  NetworkPlayerObjectInfo* const record = RecordAt(*object, *slot);
  if (record->createdForPlayer || object->owner == player ||
      object->creationType == kUpdateClientInfoDpid) {
    return;
  }
  Pass pass{*info, player, *slot, BubbleOf(player)};
  const BubbleEntry entry{Ref<NetworkObjectInfo>(object), Ref<NetworkPlayerObjectInfo>(record)};
  // Above version 2 an inventory's whole hierarchy is created and updated; otherwise the person's
  // own object is sent alone, followed by its updates.
  if (server_.Kept().updateStrategyVersion > 2) {
    // Into the list the next pass walks, so its updates follow at once.
    record->createdForPlayer = true;
    LinkInto(pass.bubble, entry, Link::Bubble);
    if (!HasInventory(object->Kind())) {
      SendCreateObject(player, *object, *record);
      return;
    }
    ForHierarchy(*object, [&](NetworkObjectInfo& member) {
      NetworkPlayerObjectInfo* const memberRecord = RecordAt(member, pass.slot);
      memberRecord->createdForPlayer = true;
      SendCreateObject(player, member, *memberRecord);
      SendObjectUpdates(member, player, network_send_flag::kGuaranteed);
    });
    return;
  }
  SendCreateObject(player, *object, *record);
  SendObjectUpdates(*object, player, network_send_flag::kGuaranteed);
  record->createdForPlayer = true;
  if (record->bubbleLink == Link::None) LinkInto(pass.bubble, entry, Link::Bubble);
}

// Creates what a character carries, but not the character itself. The members get no bubble link
// of their own, since a visit to the character queues their updates.
void ObjectReplication::CreateCharacterHierarchy(int32_t player, const NetworkId& character) {
  NetworkObjectInfo* const object = server_.FindObjectInfo(character);
  const std::optional<size_t> slot = SlotOf(player);
  if (object == nullptr || !slot) return;
  std::vector<BubbleEntry> members;
  ForHierarchy(*object, [&](NetworkObjectInfo& member) {
    if (&member == object) return;
    NetworkPlayerObjectInfo* const record = RecordAt(member, *slot);
    // A second creation would reset what the client holds of it.
    if (record->createdForPlayer) return;
    members.push_back({Ref<NetworkObjectInfo>(&member), Ref<NetworkPlayerObjectInfo>(record)});
  });
  for (const BubbleEntry& member : members) {
    if (SendCreateObject(player, *member.object, *member.record) < 0) continue;
    member.record->createdForPlayer = true;
    SendObjectUpdates(*member.object, player, network_send_flag::kGuaranteed);
  }
}

void ObjectReplication::CreateForPlayersNear(const NetworkId& item, const Vector3& point,
                                             float radius) {
  NetworkObjectInfo* const object = server_.FindObjectInfo(item);
  if (object == nullptr) return;
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == kLocalPlayerId || player->clientState < kClientStateMissionReceived) continue;
    const std::optional<size_t> slot = SlotOf(id);
    if (!slot) continue;
    // Measured from the point passed in, not from the item, and the border counts as near: with a
    // radius of 20, a player exactly 20 away is included.
    if ((player->cameraPosition - point).SquaredSize() > Square(radius)) continue;
    if (RecordAt(*object, *slot)->createdForPlayer) continue;
    std::vector<BubbleEntry> members;
    ForHierarchy(*object, [&](NetworkObjectInfo& member) {
      members.push_back(
          {Ref<NetworkObjectInfo>(&member), Ref<NetworkPlayerObjectInfo>(RecordAt(member, *slot))});
    });
    for (const BubbleEntry& member : members) {
      // Members the client already has are not created again, but the loop below still sends them
      // their updates.
      if (member.record->createdForPlayer) continue;
      member.record->createdForPlayer = true;
      SendCreateObject(id, *member.object, *member.record);
    }
    for (const BubbleEntry& member : members) {
      SendObjectUpdates(*member.object, id, network_send_flag::kGuaranteed);
    }
  }
}

// Brings a client up to date on an object before it takes it over. Under strategies below
// kFrameListUpdateStrategy the object is created first if the client lacks it.
void ObjectReplication::SendToPendingOwner(NetworkObjectInfo& object, int32_t player) {
  // The server's own client holds every object already.
  if (player == kLocalPlayerId) return;
  NetworkPlayerObjectInfo* const record = RecordFor(object, player);
  if (record == nullptr) return;
  if (server_.Kept().updateStrategyVersion < kFrameListUpdateStrategy &&
      !record->createdForPlayer && SendCreateObject(player, object, *record) >= 0) {
    record->createdForPlayer = true;
    if (record->bubbleLink == Link::None) {
      LinkInto(BubbleOf(player),
               {Ref<NetworkObjectInfo>(&object), Ref<NetworkPlayerObjectInfo>(record)},
               Link::Bubble);
    }
  }
  // No test for empty classes is needed: SendObjectUpdate returns -1 for a class without a
  // message.
  for (int32_t updateClass = 0; updateClass < 3; ++updateClass) {
    SendObjectUpdate(player, &object, updateClass, network_send_flag::kGuaranteed);
  }
}
