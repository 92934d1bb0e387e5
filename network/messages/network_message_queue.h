#pragma once
// Messages encoded and waiting for one destination and one kind of
// delivery, and the flush that packs them into containers by size.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "network/formats/network_message.h"
#include "network/formats/network_simple_object.h"
#include "network/messages/network_object.h"

struct NetworkMessageQueueItem : public RefCount {
  int32_t type = 0;
  // Already sized: its encodedSize was stored before it was queued.
  NetworkMessageRef message;
  // The object the message is about; only guaranteed client messages name one.
  Ref<NetworkObject> object;
};

// The client's and the server's forms hold the same fields.
struct ClientQueueItem final : public NetworkMessageQueueItem {};
struct ServerQueueItem final : public NetworkMessageQueueItem {
  // The player's record of the object the message is about, marked sent
  // once the message went; guaranteed messages only.
  Ref<RefCount> objectRecord;
};

class NetworkMessageQueue : public NetworkSimpleObject {
 public:
  // A queue travels as a Messages container, whatever the class.
  int32_t GetNMType(int32_t) const override { return 3; }
  // The component's aggregated send walks the items; nothing to copy here.
  int32_t TransferMsg(NetworkMessageContext&) override { return kNetworkTransferOk; }

  void Add(Ref<NetworkMessageQueueItem> item) { items_.Add(std::move(item)); }
  int Size() const { return items_.Size(); }
  bool IsEmpty() const { return items_.Size() == 0; }
  NetworkMessageQueueItem& operator[](int index) const { return *items_[index]; }
  // Removes the first `count` items, releasing them.
  void RemoveFront(int count);
  void Clear() { items_.Clear(); }
  // Hands every item over and leaves the queue empty.
  AutoArray<Ref<NetworkMessageQueueItem>> TakeAll() { return std::exchange(items_, {}); }

 private:
  AutoArray<Ref<NetworkMessageQueueItem>> items_;
};

// What a flush hands to the sender: one item alone, or a run of items for
// one Messages container.
struct NetworkQueueSends {
  std::function<void(NetworkMessageQueueItem& item)> single;
  std::function<void(std::span<NetworkMessageQueueItem* const> items)> container;
};

// Empties the queue front to back. An item at least `limit` bytes large
// goes alone; otherwise the longest leading run whose sizes add up to at
// most `limit` goes as one container (a run of one as a single message).
void FlushNetworkMessageQueue(NetworkMessageQueue& queue, int32_t limit,
                              const NetworkQueueSends& sends);

// Send flags of the network components.
inline constexpr int32_t kNetworkSendGuaranteed = 1;
inline constexpr int32_t kNetworkSendImmediate = 2;
// The per-type traffic statistics already counted the message.
inline constexpr int32_t kNetworkSendCounted = 4;
// On the server's own local client: an object update goes to the server's
// immediate object entry instead of its message handling.
inline constexpr int32_t kNetworkSendLocalObjectUpdate = 0x10;

// What the client's record send needs of the components around it; the
// network manager and the client provide it.
class NetworkClientSendPath {
 public:
  virtual ~NetworkClientSendPath() = default;
  // Whether the client has a session to send through.
  virtual bool HasSession() const = 0;
  // Whether the server lives in this process: the client is its local player.
  virtual bool HasLocalServer() const = 0;
  virtual void CountSentMessage(int32_t type, int32_t size) = 0;
  // The server's handling of a record from its local player, at once.
  virtual void UpdateLocalObject(NetworkMessage& record, int32_t type) = 0;
  virtual void AddLocalMessage(NetworkMessage& record, int32_t type) = 0;
  // Encodes and sends one record now.
  virtual void SendSingle(NetworkMessage& record, int32_t type, int32_t flags) = 0;
};

// The client's two queues for the server.
struct NetworkClientQueues {
  NetworkMessageQueue guaranteed;
  NetworkMessageQueue nonGuaranteed;
};

// Hands a record to the server: -1 without a session; on the server's own
// local client straight to the server (size 0), answering 0; otherwise the
// record is sized and counted, and a record sent without the guaranteed
// flag waits in the non-guaranteed queue (answer 1), a guaranteed one with
// the immediate flag goes at once, and any other waits in the guaranteed
// queue with the object it is about (answer 0).
int32_t EnqueueClientRecord(NetworkClientSendPath& path, NetworkClientQueues& queues,
                            NetworkMessage& record, int32_t type, int32_t flags,
                            NetworkObject* object = nullptr);
