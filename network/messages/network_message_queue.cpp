/*
 * Routes each client record to the local server, an immediate send or a queue, and later flushes
 * queues in runs bounded by size. Both halves meet in encodedSize, which must be set before an
 * item is queued because the flush packs by it.
 */
#include "network/messages/network_message_queue.h"

#include <vector>

#include "network/formats/network_message_codec.h"

void NetworkMessageQueue::RemoveFront(int count) {
  if (count <= 0) return;
  items_.Delete(0, count < items_.Size() ? count : items_.Size());
}

void FlushNetworkMessageQueue(NetworkMessageQueue& queue, int32_t limit,
                              const NetworkQueueSends& sends) {
  // The waiting items leave the queue before the first send, so whatever a
  // sender queues meanwhile waits for the next flush.
  const AutoArray<Ref<NetworkMessageQueueItem>> waiting = queue.TakeAll();
  // A missing message counts as 0 bytes; 64-bit sums keep the total from overflowing.
  const auto sizeOf = [&](int index) -> int64_t {
    const NetworkMessage* const message = waiting[index]->message.Get();
    return message != nullptr ? message->encodedSize : 0;
  };
  // Raw pointers are enough, as waiting holds the references until the flush ends.
  std::vector<NetworkMessageQueueItem*> run;
  for (int next = 0; next < waiting.Size();) {
    if (sizeOf(next) >= limit) {
      sends.single(*waiting[next++]);
      continue;
    }
    run.clear();
    int64_t total = 0;
    // The first item is below the limit here, so each run takes at least one. With limit 100,
    // sizes 40, 60 and 30 give a container of 100 bytes and then a single 30.
    for (; next < waiting.Size() && total + sizeOf(next) <= limit; ++next) {
      total += sizeOf(next);
      run.push_back(waiting[next].Get());
    }
    if (run.size() == 1) {
      sends.single(*run.front());
    } else {
      sends.container(std::span<NetworkMessageQueueItem* const>(run.data(), run.size()));
    }
  }
}

int32_t EnqueueClientRecord(NetworkClientSendPath& path, NetworkClientQueues& queues,
                            NetworkMessage& record, int32_t type, int32_t flags,
                            NetworkObject* object) {
  if (!path.HasSession()) return -1;
  if (path.HasLocalServer()) {
    record.encodedSize = 0;
    // Statistics still get the estimated size, although the record itself carries 0.
    path.CountSentMessage(type, EstimateSize(record, type));
    if ((flags & kNetworkSendLocalObjectUpdate) != 0) {
      path.UpdateLocalObject(record, type);
    } else {
      path.AddLocalMessage(record, type);
    }
    return 0;
  }
  record.encodedSize = EstimateSize(record, type);
  path.CountSentMessage(type, record.encodedSize);
  Ref<NetworkMessageQueueItem> item(new ClientQueueItem);
  item->type = type;
  item->message = NetworkMessageRef(&record);
  // Tested before the immediate flag, which therefore has no effect on a record that is not
  // guaranteed.
  if ((flags & kNetworkSendGuaranteed) == 0) {
    queues.nonGuaranteed.Add(std::move(item));
    return 1;
  }
  if ((flags & kNetworkSendImmediate) != 0) {
    // The added flag says that the message was already counted above.
    path.SendSingle(record, type, flags | kNetworkSendCounted);
    return 0;
  }
  item->object = Ref<NetworkObject>(object);
  queues.guaranteed.Add(std::move(item));
  return 0;
}
