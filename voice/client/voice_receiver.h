#pragma once
// What a voice client does with the voice messages it accepts: the
// playback side builds, feeds and drops its replayers here; a test client
// records them. Called on the transport thread that delivered the message,
// under the client's lock.

#include <cstdint>
#include <span>

class VoiceReceiver {
 public:
  virtual ~VoiceReceiver() = default;
  // A speaker's codec descriptor (the body of its announcement).
  virtual void OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) = 0;
  virtual void OnLeave(uint32_t speaker) = 0;
  // One voice packet, header and body with its terminator; `endpoint`
  // composed the copy (the server for relayed voice).
  virtual void OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) = 0;
};
