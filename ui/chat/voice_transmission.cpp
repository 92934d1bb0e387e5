/*
 * Does all its work in the constructor and keeps neither reference.
 */
#include "ui/chat/voice_transmission.h"

#include "ui/chat/chat_channels.h"

VoiceTransmissionMarker::VoiceTransmissionMarker(ChatChannels& channels, PlatformCursor& cursor) {
  cursor.Hide();
  channels.SyncVoiceChannel();
}
