/*
 * Turns one session message into pooled transport messages and queues them on the channel. A
 * helper prepares and sends a single message; the entry point calls it once for a body that fits,
 * or once per part in offset order. The first failure ends the loop and leaves its cause in the
 * result.
 */
#include "network/transport/session/session_send.h"

#include <algorithm>

#include "network/transport/datagram.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/session/sent_notifications.h"

namespace {

Ref<NetMessage> QueueOne(NetChannel& channel, const uint8_t* data, uint32_t size, uint16_t flags,
                         bool urgentQueue, SentNotifications* notify, uint64_t lifetime,
                         SessionSendResult& result) {
  Ref<NetMessage> message = GlobalNetMessagePool().newMessage(size, &channel);
  if (!message) {
    result = SessionSendResult::kNoMessage;
    return {};
  }
  message->SetFlags(0, flags);
  if (notify != nullptr) notify->Attach(*message);
  if ((flags & (net_flags::kGuaranteed | net_flags::kUrgent)) != 0) message->OrderAfterPrevious();
  if (lifetime != 0) message->SetLifetime(lifetime);
  message->setData(data, size);
  if (!message->Send(urgentQueue)) {
    result = SessionSendResult::kRefused;
    return {};
  }
  result = SessionSendResult::kQueued;
  return message;
}

}  // namespace

Ref<NetMessage> QueueSessionMessage(NetChannel& channel, const SessionSend& send,
                                    SessionSendResult& result) {
  result = SessionSendResult::kRefused;
  if (send.data == nullptr || send.size == 0) return {};
  if (send.size <= send.maxBody) {
    return QueueOne(channel, send.data, send.size, send.header, send.urgentQueue, send.notify,
                    send.lifetime, result);
  }
  // Plain messages are never split. A zero maxBody would give parts of 0 bytes, and the loop below
  // would never advance.
  if ((send.header & net_flags::kGuaranteed) == 0 || send.maxBody == 0) return {};
  Ref<NetMessage> last;
  for (uint32_t offset = 0; offset < send.size;) {
    // With 2500 bytes and maxBody 1000 the parts are 1000, 1000 and 500 bytes; only the third,
    // where 2000 + 500 reaches the size, carries the last-part flag and the report.
    const uint32_t size = std::min(send.maxBody, send.size - offset);
    const bool final = offset + size == send.size;
    const auto flags = static_cast<uint16_t>(send.header | net_flags::kSplitPart |
                                             (final ? net_flags::kLastPart : 0));
    last = QueueOne(channel, send.data + offset, size, flags, send.urgentQueue,
                    final ? send.notify : nullptr, 0, result);
    if (!last) return {};
    offset += size;
  }
  return last;
}
