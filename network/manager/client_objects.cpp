/*
 * Keeps two tables of replicated objects by network id, one for the client's own objects and one
 * for those it knows, and moves their state to and from the server. An own object gets an id, is
 * filed in both tables and is announced; later its dirty marks are gathered into a list, and that
 * list is sent as updates. In the other direction Dispatch takes the server's creation and
 * deletion messages. The tables hold soft links, so an object can vanish while it is still filed;
 * its link then yields null, and a periodic sweep reports the loss to the server.
 */
#include "network/manager/client_objects.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/world_entity_lists.h"
#include "network/messages/client_camera_objects.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/messages/replication_view.h"
#include "network/messages/soft_link_tracker.h"
#include "platform/clock.h"

namespace {

constexpr int32_t kUpdateClientInfoDpid = 133;
constexpr int32_t kDeleteObjectType = 40;
constexpr int32_t kForceDeleteObjectType = 90;
constexpr int32_t kClientDiagToServerLimit = 511;
// The list that holds an entity created with its inventory owner.
constexpr int32_t kNoWorldList = 5;

// The process's client as the creator of the network objects an object
// brings along.
class SubobjectCreation final : public NetworkSubobjectCreation {
 public:
  explicit SubobjectCreation(ClientObjects& objects) : objects_(objects) {}
  bool CreateLocalObject(NetworkObject& object) override { return objects_.CreateLocalObject(&object, true); }
  bool CreateVehicle(NetworkObject& entity, int32_t list, const char* variableName, int32_t vehicleId) override {
    return objects_.CreateVehicle(&entity, list, variableName, vehicleId);
  }

 private:
  ClientObjects& objects_;
};

Ref<TrackSoftLinks> LinkTo(NetworkObject& object) {
  return object.GetTracker();
}

// A link that was never set and a link whose object is gone both read as null, so callers need one
// check.
NetworkObject* Target(const Ref<TrackSoftLinks>& link) {
  return link.IsNull() ? nullptr : link->Target();
}

class NoWorldLists final : public IWorldEntityLists {
 public:
  void VisitEntities(const std::function<void(NetworkObject&)>&) override {
    ReportMissingStep("Walk the world's entity lists for the client");
  }
  void VisitTurrets(NetworkObject&, const std::function<void(NetworkObject&)>&) override {}
};

}  // namespace

IWorldEntityLists& NoWorldEntityLists() {
  static NoWorldLists world;
  return world;
}

namespace {
IWorldEntityLists* installedWorldLists = nullptr;
}  // namespace

void InstallWorldEntityLists(IWorldEntityLists* lists) { installedWorldLists = lists; }

// The installed lists are looked up on each call, so installing or removing them takes effect for
// clients that already exist.
IWorldEntityLists& CurrentWorldEntityLists() {
  return installedWorldLists != nullptr ? *installedWorldLists : NoWorldEntityLists();
}

ClientObjects::ClientObjects(NetworkClient& client, std::function<uint64_t()> clock)
    : client_(client),
      clock_(std::move(clock)),
      reportedMissingFactory_(kNetworkMessageTypeCount, false),
      world_(nullptr) {
  SetFactory(ClientCameraPositionObject::kCreateType, [this](NetworkMessageContext& context) {
    Ref<ClientCameraPositionObject> camera(new ClientCameraPositionObject(nullptr, nullptr));
    camera->SetNetworkId(ObjectMessageId(*context.Record()).value_or(NetworkId{}));
    camera->SetLocal(false);
    // The message has to be read before the search below, because the player id it compares comes
    // from the message.
    camera->TransferMsg(context);
    const auto same = std::find_if(cameras_.begin(), cameras_.end(),
                                   [&](const Ref<ClientCameraPositionObject>& listed) {
                                     return listed->dpnid == camera->dpnid;
                                   });
    if (same != cameras_.end()) {
      *same = camera;
    } else {
      cameras_.push_back(camera);
    }
    if (ICameraObjectWorld* const world = InstalledCameraObjectWorld()) world->AddCameraObject(*camera);
    // The local reference ends here; the one stored in cameras_ keeps the camera alive behind the
    // raw pointer.
    return camera.Get();
  });
}

bool ClientObjects::CameraPositionOf(int32_t player, Vector3& position) const {
  for (const Ref<ClientCameraPositionObject>& camera : cameras_) {
    if (camera->dpnid != player || IsNoCameraPosition(camera->position)) continue;
    position = camera->position;
    return true;
  }
  return false;
}

ClientObjects::~ClientObjects() = default;

uint64_t ClientObjects::NowMs() const {
  return clock_ ? clock_() : platform::TickCount64();
}

int32_t ClientObjects::CreatorId() const {
  return client_.CreatorId();
}

void ClientObjects::SetFactory(int32_t type, ClientObjectFactory factory) {
  factories_[type] = std::move(factory);
}

void ClientObjects::MarkDirty(NetworkObject& object, int32_t updateClass) {
  MarkObjectDirty(object, updateClass, this);
}

// The id may still be without a creator at this point; CreateObjectsListBotclient fills it in from
// the object later.
void ClientObjects::Append(const NetworkId& id, NetworkObject& object) {
  dirty_.push_back({id, LinkTo(object)});
}

// The cast holds because AddLocal is the one place that inserts into local_, and it inserts only
// LocalEntry records. An unknown id stays null through the cast.
ClientObjects::LocalEntry* ClientObjects::Local(const NetworkId& id) const {
  return static_cast<LocalEntry*>(local_.Find(id));
}

ClientObjects::RemoteEntry* ClientObjects::Remote(const NetworkId& id) const {
  return static_cast<RemoteEntry*>(remote_.Find(id));
}

// The tables refuse the two marker ids; nothing is filed under them.
void ClientObjects::AddLocal(const NetworkId& id, NetworkObject& object) {
  // An entry already filed under the id is relinked rather than replaced, so its lastSent records
  // survive.
  Ref<LocalEntry> entry(Local(id));
  if (entry.IsNull()) {
    entry = new LocalEntry;
    entry->id = id;
    local_.Insert(entry);
  }
  entry->link = LinkTo(object);
}

void ClientObjects::AddRemote(const NetworkId& id, NetworkObject& object, bool createdByMessage) {
  Ref<RemoteEntry> entry(Remote(id));
  if (entry.IsNull()) {
    entry = new RemoteEntry;
    entry->id = id;
    remote_.Insert(entry);
  }
  entry->link = LinkTo(object);
  // The latest filing decides this flag, and OnObjectDeleted chooses by it whether the object is
  // destroyed.
  entry->createdByMessage = createdByMessage;
}

NetworkObject* ClientObjects::Find(const NetworkId& id) const {
  // A remote entry settles the answer: if its object is gone the result is null, without a look at
  // the local table.
  if (const RemoteEntry* remote = Remote(id)) return Target(remote->link);
  const LocalEntry* const local = Local(id);
  return local != nullptr ? Target(local->link) : nullptr;
}

const ClientObjects::LocalEntry* ClientObjects::FindLocal(const NetworkId& id) const {
  return Local(id);
}

const ClientObjects::RemoteEntry* ClientObjects::FindRemote(const NetworkId& id) const {
  return Remote(id);
}

NetworkId ClientObjects::AssignNetworkId(NetworkObject& object, bool create) {
  const NetworkId current = object.GetNetworkId();
  // An object that already has an id is left as it is: no new number is taken and neither table is
  // touched.
  if (current.creator != 0) return current;
  // The counter starts at 1 and only grows. With creator id 2 the first object becomes 2:1 and the
  // next 2:2.
  if (create) object.SetNetworkId(NetworkId(CreatorId(), nextObjectId_++));
  // Read again because without `create` the id may still have no creator; the object is then
  // marked local but filed nowhere.
  const NetworkId id = object.GetNetworkId();
  object.SetLocal(true);
  if (id.creator != 0) {
    AddLocal(id, object);
    AddRemote(id, object, false);
  }
  return id;
}

bool ClientObjects::CreateLocalObject(NetworkObject* object, bool create) {
  if (object == nullptr) return false;
  // The states are compared by order, so any state past the assignment of the player will do.
  if (client_.ClientState() > client_state::kPlayerAssigned) {
    AssignNetworkId(*object, create);
    return SendCreateMessage(*object);
  }
  LstF("Creation of object %s failed, state %s", object->GetDebugName(),
       ClientStateName(client_.ClientState()));
  return false;
}

bool ClientObjects::RegisterLocalObject(NetworkObject& object) {
  const NetworkId id = object.GetNetworkId();
  // An id already in the local table counts as registered, and its creation is not announced a
  // second time.
  if (Local(id) != nullptr) return true;
  AddLocal(id, object);
  AddRemote(id, object, false);
  return SendCreateMessage(object);
}

bool ClientObjects::SendCreateMessage(NetworkObject& object) {
  const int32_t type = object.GetNMType(NMCCreate);
  NetworkMessageRef record = CreateNetworkMessage(type);
  if (record.IsNull()) return false;
  record->time = ToWireTime(CurrentNetworkGameClock().NowMs());
  NetworkMessageContext context(record.Get(), &client_, NMCCreate,
                                NetworkTransferDirection::ObjectToRecord);
  if (object.TransferMsg(context) != kNetworkTransferOk) return false;
  return client_.SendMessage(kServerPlayerId, *record, type, network_send_flag::kGuaranteed,
                             &object) >= 0;
}

bool ClientObjects::CreateVehicle(NetworkObject* entity, int32_t list,
                                  const std::string& variableName, int32_t vehicleId) {
  if (entity == nullptr || client_.ClientState() <= client_state::kPlayerAssigned ||
      !client_.HasLocalServer()) {
    return false;
  }
  // The id must exist before the record is filled and sent, and it also files the entity so that
  // later updates pass the Local check in SendObjectMessage.
  AssignNetworkId(*entity, true);
  const int32_t type = entity->GetNMType(NMCCreate);
  NetworkMessageRef record = CreateNetworkMessage(type);
  if (record.IsNull()) return false;
  record->time = ToWireTime(CurrentNetworkGameClock().NowMs());
  SetMessageIntegerItem(*record, type, "list", list);
  SetMessageStringItem(*record, type, "varName", variableName.c_str());
  SetMessageIntegerItem(*record, type, "idVehicle", vehicleId);
  NetworkMessageContext context(record.Get(), &client_, NMCCreate,
                                NetworkTransferDirection::ObjectToRecord);
  if (entity->TransferMsg(context) != kNetworkTransferOk) return false;
  const bool sent = client_.SendMessage(kServerPlayerId, *record, type,
                                        network_send_flag::kGuaranteed, entity) >= 0;
  if (sent) {
    SubobjectCreation creation(*this);
    entity->CreateNetworkSubobjects(creation);
  }
  // An inventory entity brings the entities of its inventory along.
  if (IReplicationView* view = ReplicationViewOf(entity);
      view != nullptr && view->Kind() == ReplicationKind::InventoryEntity) {
    // The children are collected first and created afterwards, so the recursive calls do not run
    // inside the hierarchy walk; the references keep them alive meanwhile. Children that already
    // have an id are skipped, which also stops the recursion from going round.
    std::vector<Ref<NetworkObject>> attached;
    view->VisitHierarchy([&](NetworkObject& child) {
      if (&child != entity && child.GetNetworkId().creator == 0) attached.emplace_back(&child);
    });
    for (const Ref<NetworkObject>& child : attached) {
      CreateVehicle(child.Get(), kNoWorldList, std::string(), -1);
    }
  }
  return sent;
}

int32_t ClientObjects::SendObjectMessage(NetworkObject& object, int32_t updateClass,
                                         int32_t flags) {
  if (client_.ClientState() <= client_state::kPlayerAssigned) return -1;
  const NetworkId id = object.GetNetworkId();
  if (id.creator == 0) {
    LstF("Client: Nonnetwork object %p.", static_cast<const void*>(&object));
    return -1;
  }
  // The class also indexes lastSent, which has three slots, hence the range 0 to 2. An object
  // without a local entry is not this client's to update.
  if (Local(id) == nullptr || updateClass < 0 || updateClass > 2) return -1;
  const int32_t type = object.GetNMType(updateClass);
  if (type == -1 || (type == kUpdateClientInfoDpid && client_.HasLocalServer())) return -1;
  NetworkMessageRef record = CreateNetworkMessage(type);
  if (record.IsNull()) return -1;
  record->time = ToWireTime(CurrentNetworkGameClock().NowMs());
  NetworkMessageContext context(record.Get(), &client_, updateClass,
                                NetworkTransferDirection::ObjectToRecord);
  // Set before the transfer, so the object finds it in the context while it fills the record.
  context.SetGuaranteed((flags & network_send_flag::kGuaranteed) != 0);
  if (object.TransferMsg(context) != kNetworkTransferOk) return -1;
  if (client_.SendMessage(kServerPlayerId, *record, type, flags, &object) < 0) return -1;
  // The send may have deleted the object's entry (a reply that removed it).
  if (LocalEntry* entry = Local(id)) entry->lastSent[updateClass] = record;
  return record->encodedSize;
}

void ClientObjects::SendObjectState(NetworkObject& object, int32_t flags) {
  const NetworkId id = object.GetNetworkId();
  // SendMissionStats passes entities and turrets without checking for a local entry; those that
  // have none end here silently.
  if (id.creator == 0 || Local(id) == nullptr) return;
  for (int32_t updateClass = 0; updateClass <= NMCUpdatePosition; ++updateClass) {
    // Classes the object has no message for, and the camera's player
    // record, are passed over; any other failure ends the state.
    const int32_t type = object.GetNMType(updateClass);
    if (type == -1 || type == kUpdateClientInfoDpid) continue;
    if (SendObjectMessage(object, updateClass, flags) < 0) return;
  }
}

void ClientObjects::SendDeleteObject(const NetworkId& id) {
  DeleteObjectMessage body;
  body.creator = id.creator;
  body.id = id.id;
  client_.SendMsgToServer(&body, network_send_flag::kGuaranteed);
}

// Drops the table entries only; the object itself is not destroyed here.
void ClientObjects::Forget(const NetworkId& id) {
  local_.Remove(id);
  remote_.Remove(id);
}

void ClientObjects::CreateObjectsListBotclient(std::vector<ListEntry>& out) {
  const uint64_t now = NowMs();
  bool positions = false;
  // The first call is due at once, as the next time starts at 0. After a pass at 1000 ms the next
  // is due from 1100: a call at 1050 leaves positions waiting, and one at 1130 takes them and sets
  // 1230.
  if (now >= nextPositionTime_) {
    positions = true;
    nextPositionTime_ = now + kPositionIntervalMs;
  }
  if (now >= nextSweepTime_) {
    nextSweepTime_ = now + kSweepIntervalMs;
    DestroyLostLocalObjects();
  }
  std::vector<DirtyRecord> kept;
  std::vector<DirtyRecord> walked;
  // The swap leaves dirty_ empty, so an Append during the walk cannot disturb the vector being
  // iterated.
  walked.swap(dirty_);
  for (DirtyRecord& record : walked) {
    NetworkObject* const object = Target(record.link);
    if (object == nullptr) {
      // An object that never became a network object has nothing to delete.
      if (record.id.creator != 0) {
        SendDeleteObject(record.id);
        Forget(record.id);
      }
      continue;
    }
    // Marked before its creation gave it an id (a new item is filled and
    // only then placed and announced): its updates go out under that id.
    if (record.id.creator == 0) record.id = object->GetNetworkId();
    // Read as signed, the flags pass only when bit 7 is clear and some other bit is set. 0x05 is 5
    // and yields both a generic and a position entry; 0x85 is -123 and yields neither.
    const auto second = static_cast<int8_t>(object->flags);
    if (second > 0) {
      if ((object->flags & 1u) != 0) {
        // Each flag is cleared as its entry is queued, so one request gives one immediate update.
        object->flags = static_cast<uint8_t>(object->flags & ~1u);
        out.push_back({record.id, record.link, NMCUpdateGeneric, true});
      }
      if ((object->flags & 4u) != 0) {
        object->flags = static_cast<uint8_t>(object->flags & ~4u);
        out.push_back({record.id, record.link, NMCUpdatePosition, true});
      }
    }
    // Between position passes the loop stops at damage, and a position mark stays set on the
    // object for a later call.
    const int32_t lastClass = positions ? NMCUpdatePosition : NMCUpdateDamage;
    for (int32_t updateClass = 0; updateClass <= lastClass; ++updateClass) {
      if ((object->DirtyMask() & (1u << updateClass)) == 0) continue;
      // Cleared before the type is looked at, so a class without a message of its own cannot hold
      // the object in the list for good.
      object->ClearDirty(updateClass);
      const int32_t type = object->GetNMType(updateClass);
      if (type != -1 && type != kUpdateClientInfoDpid) {
        out.push_back({record.id, record.link, updateClass, false});
      }
    }
    // What is still marked, such as a position that was not yet due, keeps its record for the next
    // call.
    if (object->DirtyMask() != 0) kept.push_back(std::move(record));
  }
  // Marks made while walking (none are expected) come after the kept ones.
  kept.insert(kept.end(), std::make_move_iterator(dirty_.begin()),
              std::make_move_iterator(dirty_.end()));
  dirty_ = std::move(kept);
}

void ClientObjects::SendObjectsList(const std::vector<ListEntry>& list) {
  for (const ListEntry& entry : list) {
    NetworkObject* const object = Target(entry.link);
    // An earlier send in this loop may have removed an object or its entry, so both are looked up
    // again for each update.
    if (object == nullptr || Local(entry.id) == nullptr) continue;
    SendObjectMessage(*object, entry.updateClass,
                      entry.immediate ? network_send_flag::kLocalObjectUpdate : 0);
  }
}

void ClientObjects::DestroyLostLocalObjects() {
  // The lost ids are gathered first because Forget removes from the table that the cursor is
  // walking.
  std::vector<NetworkId> lost;
  int32_t cursor = 0;
  Ref<NetworkIdRecord> record;
  while (local_.Next(cursor, record)) {
    if (Target(static_cast<LocalEntry&>(*record).link) == nullptr) lost.push_back(record->id);
  }
  for (const NetworkId& id : lost) {
    SendDeleteObject(id);
    Forget(id);
  }
}

bool ClientObjects::CreateObject(NetworkMessage& record, int32_t type) {
  const std::optional<NetworkId> id = ObjectMessageId(record);
  if (!id) return false;
  const int32_t state = client_.ClientState();
  // Creations are taken only in these three states; in any other the message is logged and
  // dropped.
  if (state != client_state::kMissionReceived && state != client_state::kGameLoaded &&
      state != client_state::kPlaying) {
    LstF("Creation of %d:%" PRId64 " ignored, state %s", id->creator, id->id,
         ClientStateName(state));
    return false;
  }
  // Counted when the message arrives, whether or not an object comes of it, and never taken below
  // zero.
  if (state == client_state::kMissionReceived && remainingCreations_ > 0) --remainingCreations_;
  NetworkObject* object = Find(*id);
  // Creator 1 marks objects of the map, which are found and never made: 1:40 must already exist,
  // while 3:40 goes to the factory of its type.
  if (id->creator == 1) {
    if (object == nullptr) object = FindStaticMapObject(id->id);
    if (object == nullptr) {
      LstF("Cannot create object %d:%" PRId64 " (static)", id->creator, id->id);
      return false;
    }
  } else {
    // A second creation for a living object is refused. If the object filed under the id is gone,
    // Find gives null and the creation goes ahead, relinking the old entry.
    if (object != nullptr) return false;
    const auto factory = factories_.find(type);
    if (factory == factories_.end()) {
      // The type comes from the message, so it is checked against the size of the vector before it
      // is used as an index.
      if (type >= 0 && type < kNetworkMessageTypeCount && !reportedMissingFactory_[type]) {
        reportedMissingFactory_[type] = true;
        LstF("Client: creation of %s dropped: no object kind creates it",
             GetNetworkMessageTypeName(type));
      }
      return false;
    }
    NetworkMessageContext context(&record, &client_, NMCCreate,
                                  NetworkTransferDirection::RecordToObject);
    object = factory->second(context);
    if (object == nullptr) {
      LstF("Cannot create object %d:%" PRId64, id->creator, id->id);
      return false;
    }
  }
  // The table's link keeps the object findable; a new object is kept alive
  // by whoever the factory handed it to.
  AddRemote(*id, *object, true);
  // With a server in the process the object is filed as local too, so SendObjectMessage accepts
  // updates for it.
  if (client_.HasLocalServer()) AddLocal(*id, *object);
  // A fresh context, since the factory may already have read through the first one, as the
  // camera's does.
  NetworkMessageContext context(&record, &client_, NMCCreate,
                                NetworkTransferDirection::RecordToObject);
  object->TransferMsg(context);
  return true;
}

void ClientObjects::OnObjectDeleted(const NetworkId& id) {
  Ref<NetworkIdRecord> removed;
  // The entry leaves the table before the object is destroyed, so a nested call for the same id
  // finds nothing and returns. `removed` keeps the entry readable until the end.
  if (!remote_.Remove(id, &removed)) return;
  const RemoteEntry& entry = static_cast<const RemoteEntry&>(*removed);
  NetworkObject* const object = Target(entry.link);
  if (object == nullptr) return;
  // An object made by a message is destroyed unless it belongs to the map: 3:40 goes, 1:40 is
  // merely forgotten. One the client filed itself is destroyed only while it is still marked
  // local.
  if (entry.createdByMessage ? id.creator != 1 : object->IsLocal()) object->DestroyObject();
}

void ClientObjects::DeleteObject(const NetworkId& id, bool tellServer) {
  if (id.creator == 0) return;
  Forget(id);
  if (!tellServer) return;
  // A server in the process gets a real deletion message; a remote one gets a diagnostic line
  // naming the object instead.
  if (client_.HasLocalServer()) {
    SendDeleteObject(id);
    return;
  }
  char text[kClientDiagToServerLimit + 1];
  // snprintf cuts the text at 511 characters and ends it with a null.
  std::snprintf(text, sizeof text,
                "Error: Client removing object %d:%" PRId64 " in NetworkClient::DeleteObject",
                id.creator, id.id);
  ClientDiagToServerMessage diag;
  diag.response = text;
  client_.SendMsgToServer(&diag, network_send_flag::kGuaranteed);
}

void ClientObjects::DestroyAllObjects() {
  int32_t cursor = 0;
  Ref<NetworkIdRecord> record;
  while (local_.Next(cursor, record)) {
    if (NetworkObject* object = Target(static_cast<LocalEntry&>(*record).link)) {
      // Without its entry the object no longer counts as the client's own, so its local mark goes
      // as well.
      object->SetLocal(false);
    }
  }
  // Clearing drops entries and links, not the objects behind them, except that the cameras lose
  // the references held here. nextObjectId_ runs on, so old numbers are not handed out again.
  local_.Clear();
  remote_.Clear();
  dirty_.clear();
  cameras_.clear();
}

void ClientObjects::CleanupPlayer(int32_t, const NetworkId& person) {
  if (person.creator == 0 || client_.GetObject(person) != nullptr) return;
  LstF("Warning: Cleanup player - person %d:%" PRId64 " not found", person.creator, person.id);
}

void ClientObjects::SetWorldEntities(IWorldEntityLists* world) {
  // Null makes SendMissionStats fall back to the installed lists.
  world_ = world;
}

void ClientObjects::SendMissionStats() {
  MissionStatsMessage stats;
  stats.toCreate = 0;
  stats.toUpdate = static_cast<int32_t>(LocalCount());
  client_.SendMsgToServer(&stats, network_send_flag::kGuaranteed);
  // The walk only reads the lists: the states are sent after it, so that a
  // send that changes a list cannot disturb it.
  std::vector<Ref<NetworkObject>> networked;
  IWorldEntityLists& lists = world_ != nullptr ? *world_ : CurrentWorldEntityLists();
  lists.VisitEntities([&](NetworkObject& entity) {
    // An entity without an id is passed over together with its turrets.
    if (entity.GetNetworkId().creator == 0) return;
    networked.emplace_back(&entity);
    lists.VisitTurrets(entity, [&](NetworkObject& turret) { networked.emplace_back(&turret); });
  });
  for (const Ref<NetworkObject>& object : networked) {
    SendObjectState(*object, network_send_flag::kGuaranteed);
  }
  ClientStateMessage state;
  state.clientState = client_state::kGameLoaded;
  client_.SendMsgToServer(&state, network_send_flag::kGuaranteed);
}

bool ClientObjects::Dispatch(NetworkMessage& message, int32_t type) {
  if (IsObjectCreationType(type)) {
    CreateObject(message, type);
    return true;
  }
  if (type == kDeleteObjectType) {
    DeleteObjectMessage body;
    // A result of 2 or more drops the message, yet it still counts as handled, so the caller does
    // not look for another taker.
    if (ReceiveNetworkBody(message, &client_, body) >= 2) return true;
    const NetworkId id(body.creator, body.id);
    OnObjectDeleted(id);
    // The answer goes out only if the id was in the local table. OnObjectDeleted removes just the
    // remote entry, so the local one is taken out here.
    if (local_.Remove(id)) {
      DeletedObjectMessage answer;
      answer.creator = id.creator;
      answer.id = id.id;
      client_.SendMsgToServer(&answer, network_send_flag::kGuaranteed);
    }
    return true;
  }
  if (type == kForceDeleteObjectType) {
    if (const std::optional<NetworkId> id = MessageRefItem(message, type, "object")) {
      // A forced deletion only forgets the id: no object is destroyed and the server gets no
      // answer.
      DeleteObject(*id, false);
    }
    return true;
  }
  return false;
}
