#pragma once
// Queuing one session message on a channel: in one transport message when
// it fits the largest body, else (guaranteed only) in consecutive parts of
// the largest body, each flagged as a part and the last one as the last,
// every part ordered after the one before it so the receiver can join
// them in arrival order.

#include <cstdint>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"

class SentNotifications;

// The send flags of the sessions' SendMsg.
namespace session_send_flag {
inline constexpr int32_t kGuaranteed = 0x1;
inline constexpr int32_t kUrgent = 0x2;
inline constexpr int32_t kNotify = 0x8;
}  // namespace session_send_flag

// A plain (not guaranteed) message not sent within this is dropped.
inline constexpr uint64_t kPlainMessageLifetime = 800000;

struct SessionSend {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // The largest body; larger guaranteed messages are split.
  uint32_t maxBody = 0;
  // Header flags: guaranteed (0x8000) and urgent (0x4000). A message with
  // either follows the channel's previous guaranteed message of its
  // urgency.
  uint16_t header = 0;
  // Whether the channel's urgent queue takes the message(s).
  bool urgentQueue = false;
  // Told when the (last) message is finished; null for no report.
  SentNotifications* notify = nullptr;
  // Dropped when not sent within this many microseconds; 0 for never
  // (only a message that is not split).
  uint64_t lifetime = 0;
};

enum class SessionSendResult { kQueued, kNoMessage, kRefused };

// The last message queued, null on failure (parts already queued stay
// queued, as the channel may have sent them).
Ref<NetMessage> QueueSessionMessage(NetChannel& channel, const SessionSend& send,
                                    SessionSendResult& result);
