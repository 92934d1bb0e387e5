// The server's sending road: the checks of a send, the local short-circuit
// to player 2, the two queues of each player with their caps, the flushes
// that pack them into containers, and the routing patterns of the
// dispatcher.

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/console.h"
#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_client.h"
#include "network/manager/traffic_statistics.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/server/network_server.h"
#include "network/server/server_objects.h"
#include "network/server/server_replication.h"
#include "network/transport/session/net_server.h"

namespace {

// The only two message types SendMsg lets through to a player whose state is still below
// kConnected; for such a player the other types are refused.
constexpr int32_t kMsgFormatItemType = 0;
constexpr int32_t kMsgFormatType = 1;

bool IsGuaranteed(int32_t flags) {
  return (flags & network_send_flag::kGuaranteed) != 0;
}

}  // namespace

// These limits steer how FlushQueue packs messages into containers. They are separate from the
// byte caps in QueueForPlayer, which decide what may wait at all.
void NetworkServer::SetQueueLimits(int32_t guaranteed, int32_t nonGuaranteed) {
  // A limit below 1 would send every message alone; that is what 1 does.
  maxSizeGuaranteed_ = std::max(guaranteed, 1);
  maxSizeNonguaranteed_ = std::max(nonGuaranteed, 1);
}

void NetworkServer::SetBandwidthBounds(int32_t minBits, int32_t maxBits) {
  minBandwidth_ = std::max(minBits, 0);
  // Eight bits make one byte, so the maximum never comes to zero when it is turned into whole
  // bytes.
  maxBandwidth_ = std::max(maxBits, 8);
}

// The checked entrance for a send to one player. It needs a record for the local player too, while
// SendSized delivers to kLocalPlayerId without looking for one.
int32_t NetworkServer::SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) {
  const NetworkPlayerInfo* const player = FindPlayerInfo(to);
  if (player == nullptr) {
    LstF("Server: cannot send message - player %d is not known.", to);
    return -1;
  }
  if (player->clientState < client_state::kConnected && type != kMsgFormatItemType &&
      type != kMsgFormatType) {
    LstF("Server: cannot send message - player's %s messages are not registred yet.",
         player->name.c_str());
    return -1;
  }
  return SendMessage(to, message, type, flags);
}

int32_t NetworkServer::SendMessage(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                                   NetworkPlayerObjectInfo* object) {
  // A type without a format is refused without a log line, before any size is estimated or
  // anything is queued.
  if (GetFormat(type) == nullptr) return -1;
  return SendSized(to, message, type, flags, object, kSizeNotKnown);
}

// Spares the estimate when the caller already knows the encoded size. The size must belong to this
// message and type, because the queue totals and caps are reckoned from it; kSizeNotKnown falls
// back to an estimate.
int32_t NetworkServer::SendMessageOfSize(int32_t to, NetworkMessage& message, int32_t type,
                                         int32_t flags, NetworkPlayerObjectInfo* object, int size) {
  if (GetFormat(type) == nullptr) return -1;
  return SendSized(to, message, type, flags, object, size);
}

void NetworkServer::SendToEach(std::span<const int32_t> players, NetworkMessage& message,
                               int32_t type, int32_t flags) {
  if (players.empty() || GetFormat(type) == nullptr) return;
  // The size does not depend on the recipient: one estimate serves all.
  const int size = EstimateSize(message, type);
  // The server's own player first: its delivery clears the size that the
  // queues of the others pack their containers by.
  if (std::find(players.begin(), players.end(), kLocalPlayerId) != players.end()) {
    SendSized(kLocalPlayerId, message, type, flags, nullptr, size);
  }
  // Recipients mostly come in the player list's order: each is looked for
  // from where the last one was found before the whole list is searched.
  size_t next = 0;
  for (const int32_t to : players) {
    if (to == kLocalPlayerId) continue;
    NetworkPlayerInfo* record = nullptr;
    // The list is walked by index and its size read anew, because a send in an earlier round may
    // kick a player and change players_. With players 3, 5, 7, 9 and recipients 5, 9, the first
    // search stops at index 1 and the second starts at index 2.
    for (size_t i = next; i < players_.size(); ++i) {
      if (static_cast<int32_t>(players_[i]->player) != to) continue;
      record = players_[i].Get();
      next = i + 1;
      break;
    }
    // Reached when a recipient stands before the last one found; `next` then stays where it was. A
    // recipient in neither search is reported and skipped, and the rest still get the message.
    if (record == nullptr) record = FindPlayerInfo(to);
    if (record == nullptr) {
      ErrF("PlayerInfo");
      continue;
    }
    SendToRecord(*record, message, type, flags, nullptr, size);
  }
}

int32_t NetworkServer::SendSized(int32_t to, NetworkMessage& message, int32_t type, int32_t flags,
                                 NetworkPlayerObjectInfo* object, int size) {
  // The local player's message is handed over within this call: no queue, no traffic count, and
  // the flags play no part. The size is cleared because nothing is encoded for the wire.
  if (to == kLocalPlayerId) {
    message.encodedSize = 0;
    DeliverToLocalClient(message, type);
    return 0;
  }
  NetworkPlayerInfo* const player = FindPlayerInfo(to);
  if (player == nullptr) {
    ErrF("PlayerInfo");
    return -1;
  }
  return SendToRecord(*player, message, type, flags, object, size);
}

// Returns 1 for a queued unguaranteed message, 0 for a guaranteed one that was queued or sent at
// once, and -1 when it was refused. Callers that only test for failure should compare with -1.
int32_t NetworkServer::SendToRecord(NetworkPlayerInfo& record, NetworkMessage& message,
                                    int32_t type, int32_t flags, NetworkPlayerObjectInfo* object,
                                    int size) {
  // Once the guaranteed queue has overflowed the player is being kicked; refusing here keeps the
  // emptied queues empty and prevents a second kick.
  if (record.sendOverflow) return -1;
  message.encodedSize = size != kSizeNotKnown ? size : EstimateSize(message, type);
  // Messages are counted when they enter the queue, not when they leave it. The later DXSendMsg
  // calls carry kCounted to mark them as already counted.
  if ((flags & network_send_flag::kCounted) == 0) {
    CountSentMessage(type, message.encodedSize, flags);
  }
  // Tested before kUrgent, so an unguaranteed message is queued even when it is marked urgent.
  if (!IsGuaranteed(flags)) {
    return QueueForPlayer(record, message, type, false, nullptr) ? 1 : -1;
  }
  // An urgent message is passed on at once and so overtakes guaranteed messages still waiting in
  // the queue. It must not depend on any of them having arrived first.
  if ((flags & network_send_flag::kUrgent) != 0) {
    DXSendMsg(static_cast<int32_t>(record.player), message, type,
              flags | network_send_flag::kCounted);
    return 0;
  }
  return QueueForPlayer(record, message, type, true, object) ? 0 : -1;
}

// The queue item refers to the message itself, and SendToEach puts one message into several
// queues. Its content and encodedSize must therefore stay unchanged until the flush.
bool NetworkServer::QueueForPlayer(NetworkPlayerInfo& player, NetworkMessage& message, int32_t type,
                                   bool guaranteed, NetworkPlayerObjectInfo* object) {
  const int64_t size = message.encodedSize;
  Ref<ServerQueueItem> item(new ServerQueueItem);
  item->type = type;
  item->message = NetworkMessageRef(&message);
  if (guaranteed) {
    if (player.guaranteedBytes + size > kMaxGuaranteedQueueBytes) {
      // A client that does not take its guaranteed messages would make the
      // server hold them without end: it goes, once.
      player.sendOverflow = true;
      // The flag is set and both queues are emptied before KickPlayer, so a send to this player
      // during the kick stops in SendToRecord instead of coming back here.
      player.guaranteedQueue.Clear();
      player.nonGuaranteedQueue.Clear();
      player.guaranteedBytes = player.nonGuaranteedBytes = 0;
      LstF("Player %s (%d) kicked: %s", player.name.c_str(), static_cast<int32_t>(player.player),
           kSendQueueOverflowText);
      KickPlayer(static_cast<int32_t>(player.player), 0, kSendQueueOverflowText);
      return false;
    }
    // The reference keeps the object's record alive for as long as the item waits.
    if (object != nullptr) item->objectRecord = Ref<RefCount>(object);
    player.guaranteedQueue.Add(Ref<NetworkMessageQueueItem>(item.Get()));
    player.guaranteedBytes += size;
    return true;
  }
  // A message bigger than the whole cap could not fit even into an empty queue; refusing it first
  // avoids throwing out the others for nothing.
  if (size > kMaxNonGuaranteedQueueBytes) {
    ++player.droppedUnsent;
    return false;
  }
  // The oldest unguaranteed messages are the least worth sending.
  int dropped = 0;
  int64_t bytes = player.nonGuaranteedBytes;
  // Counts how many items must go from the front. If the cap were 100, with 40, 30 and 20 waiting
  // and 50 arriving, dropping the 40 leaves 50 + 50 = 100, which fits, so one item goes.
  while (bytes + size > kMaxNonGuaranteedQueueBytes && dropped < player.nonGuaranteedQueue.Size()) {
    const NetworkMessage* const oldest = player.nonGuaranteedQueue[dropped].message.Get();
    // Subtracts the size that was added on queueing; had encodedSize changed since, the running
    // total would drift from the queue's content.
    bytes -= oldest != nullptr ? oldest->encodedSize : 0;
    ++dropped;
  }
  player.nonGuaranteedQueue.RemoveFront(dropped);
  player.droppedUnsent += static_cast<uint64_t>(dropped);
  player.nonGuaranteedQueue.Add(Ref<NetworkMessageQueueItem>(item.Get()));
  player.nonGuaranteedBytes = bytes + size;
  return true;
}

void NetworkServer::FlushGuaranteed(NetworkPlayerInfo& player) {
  FlushQueue(player, true);
}

void NetworkServer::FlushNonGuaranteed(NetworkPlayerInfo& player) {
  FlushQueue(player, false);
}

// The byte total is reset up front, on the understanding that the whole queue is emptied below,
// whether it is sent or discarded.
void NetworkServer::FlushQueue(NetworkPlayerInfo& player, bool guaranteed) {
  NetworkMessageQueue& queue = guaranteed ? player.guaranteedQueue : player.nonGuaranteedQueue;
  if (!queue.IsEmpty()) {
    const auto bytes = [](int64_t count) { return static_cast<int>(count); };
    if (guaranteed) {
      NetLog("Server to %s: pending in SendQueue: %d messages, %d bytes", player.name.c_str(),
             queue.Size(), bytes(player.guaranteedBytes));
    } else {
      NetLog(
          "Server to %s: pending in SendQueue: common - %d messages, %d bytes, guaranteed - "
          "%d messages, %d bytes",
          player.name.c_str(), queue.Size(), bytes(player.nonGuaranteedBytes),
          player.guaranteedQueue.Size(), bytes(player.guaranteedBytes));
    }
  }
  (guaranteed ? player.guaranteedBytes : player.nonGuaranteedBytes) = 0;
  if (queue.IsEmpty()) return;
  const auto to = static_cast<int32_t>(player.player);
  // A player who left since this frame began goes with the session's next
  // system messages; what was queued for him has nowhere to go.
  if (to != kLocalPlayerId && session_ && session_->IsPlayerLeaving(to)) {
    queue.Clear();
    return;
  }
  const int32_t queueFlags = guaranteed ? network_send_flag::kGuaranteed : 0;
  // Kept outside the callback so that its storage serves each container of this flush.
  std::vector<FrameQueueEntry> entries;
  // The first callback sends a message that travels alone, the second a group that shares a
  // container. Both skip items without a message.
  FlushNetworkMessageQueue(queue, guaranteed ? maxSizeGuaranteed_ : maxSizeNonguaranteed_,
                           {[&](NetworkMessageQueueItem& item) {
                              if (item.message) {
                                DXSendMsg(to, *item.message, item.type,
                                          queueFlags | network_send_flag::kCounted);
                              }
                            },
                            [&](std::span<NetworkMessageQueueItem* const> items) {
                              entries.clear();
                              for (NetworkMessageQueueItem* const item : items) {
                                if (item->message) entries.push_back({item->type, item->message});
                              }
                              SendAggregated(to, entries, queueFlags);
                            }});
}

void NetworkServer::DeliverToLocalClient(NetworkMessage& message, int32_t type) {
  if (localInbox_ != nullptr) localInbox_->DeliverFromServer(message, type);
}

// Without a local inbox the request counts as carried out, so false means an unknown format or a
// request the client did not carry out.
bool NetworkServer::CarryOutOnLocalClient(int32_t sender, NetworkMessage& message, int32_t type) {
  if (GetFormat(type) == nullptr) return false;
  message.encodedSize = 0;
  return localInbox_ == nullptr || localInbox_->CarryOutRequest(sender, message, type);
}

// Messages of the server's own client enter the same OnMessage as any other, with kLocalPlayerId
// as the sender.
void NetworkServer::OnLocalClientMessage(NetworkMessage& message, int32_t type) {
  OnMessage(kLocalPlayerId, message, type);
}

void NetworkServer::UpdateLocalObject(NetworkMessage& message, int32_t type) {
  if (objectParts_) objectParts_->UpdateLocalObject(kLocalPlayerId, type, message);
}

// With exactPlaying set, minState is ignored and only players in kPlaying are chosen; otherwise
// any state from minState upwards will do. The sender is left out.
void NetworkServer::Relay(int32_t from, NetworkMessage& message, int32_t type, int32_t minState,
                          bool exactPlaying) {
  // A send may change the list (a kick): the recipients are chosen first.
  std::vector<int32_t> recipients;
  recipients.reserve(players_.size());
  for (const Ref<NetworkPlayerInfo>& player : players_) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from) continue;
    if (exactPlaying ? player->clientState != client_state::kPlaying
                     : player->clientState < minState) {
      continue;
    }
    recipients.push_back(id);
  }
  SendToEach(recipients, message, type, network_send_flag::kGuaranteed);
}

void NetworkServer::DelayedRelay(int32_t from, NetworkMessage& message, int32_t type) {
  const DelayedMessageWorld& world = environment_.game.DelayedMessages();
  std::unique_ptr<NetworkBody> body = CreateNetworkBody(type);
  // A result of 2 or more counts as unreadable. Remote players then get nothing, while the local
  // player is still sent the original message.
  if (body != nullptr && ReceiveNetworkBody(message, this, *body) >= 2) body.reset();
  // The copied list holds references, so a send that changes players_ neither upsets the loop nor
  // frees a record in use.
  const std::vector<Ref<NetworkPlayerInfo>> players = players_;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == from) continue;
    if (id == kLocalPlayerId) {
      SendMessage(id, message, type, network_send_flag::kGuaranteed);
      continue;
    }
    if (player->clientState != client_state::kPlaying || body == nullptr) continue;
    const int64_t now = CurrentNetworkGameClock().NowMs();
    // Each recipient gets an entry of its own, since it is queued against that player's camera
    // position.
    Ref<DelayedMessageInfo> delayed(new DelayedMessageInfo(
        NetworkMessageRef(&message), type, *body, static_cast<int32_t>(now), world));
    // A player who is sent less than it is given loses the least worthy.
    if (AppendDelayedMessage(player->delayedMessages, std::move(delayed), player->cameraPosition,
                             now) != 0) {
      // The drop is counted against the recipient, not the sender.
      CountDrop(id, replication_drop::kDelayedOverflow);
    }
  }
}

// An existing record keeps everything but its owner, so this also serves to change ownership. The
// reference stays good while objects_ holds the record.
NetworkObjectInfo& NetworkServer::AddObjectInfo(const NetworkId& id, int32_t owner) {
  Ref<NetworkObjectInfo> record(objects_.Find(id));
  if (record.IsNull()) {
    record = new NetworkObjectInfo;
    record->id = id;
    objects_.Add(record);
  }
  record->owner = owner;
  return *record;
}

// Answers true for an unknown player as well; the position is then not stored.
bool NetworkServer::StorePlayerSpawnPosition(int32_t player, const Vector3& position) {
  if (NetworkPlayerInfo* info = FindPlayerInfo(player)) info->spawnPosition = position;
  return true;
}

// An object owned by kLocalPlayerId reaches the local client directly through SendSized. An
// unknown object goes to the unknownObject_ callback, if one is set, and the message is dropped.
void NetworkServer::SendToObjectOwner(const NetworkId& object, NetworkMessage& message,
                                      int32_t type) {
  const NetworkObjectInfo* const record = objects_.Find(object);
  if (record == nullptr) {
    if (unknownObject_) unknownObject_(object);
    return;
  }
  SendMessage(record->owner, message, type, network_send_flag::kGuaranteed);
}

void NetworkServer::ConsoleMessage(const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  // Longer text is cut to 511 characters and the closing zero.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (debug_.IsOn(NetworkDebugSwitch::Console)) DebugOutput(line);
  // The finished line is passed as an argument, so percent signs inside it, from a name for
  // instance, are not read as formats.
  ConsolePrintF("%s", line);
}

void NetworkServer::SendToAllConnected(NetworkSimpleObject& body) {
  const std::vector<Ref<NetworkPlayerInfo>> players = players_;
  for (const Ref<NetworkPlayerInfo>& player : players) {
    if (player->clientState < client_state::kConnected) continue;
    SendMsg(static_cast<int32_t>(player->player), &body, network_send_flag::kGuaranteed);
  }
}
