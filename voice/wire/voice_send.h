#pragma once
// A voice message from the transport's pool, ready to be filled and sent.

#include <cstdint>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_message.h"

// A message of `size` data bytes on `channel` with `flags`; null when the
// pool has none. Fill GetData() and Send it.
Ref<NetMessage> NewVoiceMessage(NetChannel& channel, uint32_t size, uint16_t flags);
// A copy of `size` bytes sent on `channel` with `flags`; false when no
// message was to be had or the channel refused it.
bool SendVoiceCopy(NetChannel& channel, const uint8_t* data, uint32_t size, uint16_t flags);
