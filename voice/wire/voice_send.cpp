/*
 * Takes a message from the shared pool, sets flags and data size, and, in the copying variant,
 * fills it and sends it on the same channel.
 */
#include "voice/wire/voice_send.h"

#include "network/transport/net_message_pool.h"

Ref<NetMessage> NewVoiceMessage(NetChannel& channel, uint32_t size, uint16_t flags) {
  Ref<NetMessage> message = GlobalNetMessagePool().newMessage(size, &channel);
  // A message with too little room counts as none, so callers may write size bytes unchecked.
  if (!message || message->BodyCapacity() < size) return {};
  message->SetFlags(0, flags);
  message->SetDataSize(size);
  return message;
}

bool SendVoiceCopy(NetChannel& channel, const uint8_t* data, uint32_t size, uint16_t flags) {
  const Ref<NetMessage> message = NewVoiceMessage(channel, size, flags);
  if (!message) return false;
  message->setData(data, size);
  return message->Send(false);
}
