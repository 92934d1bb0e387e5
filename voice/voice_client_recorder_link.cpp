/*
 * Asks the client for its channel on each call; without one the size is 0.
 */
#include "voice/voice_client_recorder_link.h"

#include "network/transport/net_channel.h"

uint32_t VoiceClientRecorderLink::MaxMessageSize() const {
  const Ref<NetChannel> channel = client_.Channel();
  return channel ? channel->GetMaxDataSize() : 0;
}
