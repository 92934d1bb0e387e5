#pragma once
// The mark of a running voice transmission: made when the player starts to
// talk, dropped by the voice step when every push-to-talk action is let go.
// Making it hides the mouse cursor and puts the network's voice on the
// active chat channel.
//
// The cursor is the platform's; on Linux there is none to hide, which the
// default cursor answers.

class ChatChannels;

class PlatformCursor {
 public:
  virtual ~PlatformCursor() = default;
  // The cursor set to none.
  virtual void Hide() {}
};

class VoiceTransmissionMarker {
 public:
  VoiceTransmissionMarker(ChatChannels& channels, PlatformCursor& cursor);
  VoiceTransmissionMarker(const VoiceTransmissionMarker&) = delete;
  VoiceTransmissionMarker& operator=(const VoiceTransmissionMarker&) = delete;
};
