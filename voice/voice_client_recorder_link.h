#pragma once
// The recorder's way out through the voice client: its channel's message
// size, its mode and transmit switches, and its sends.

#include <cstdint>
#include <span>

#include "voice/client/voice_client.h"
#include "voice/von_recorder.h"

class VoiceClientRecorderLink final : public VoNRecorderLink {
 public:
  // The client outlives the link.
  explicit VoiceClientRecorderLink(VoiceClient& client) : client_(client) {}

  uint32_t MaxMessageSize() const override;
  uint8_t ModeByte() const override { return client_.Mode(); }
  bool Transmit() const override { return client_.Transmit(); }
  bool VoiceActivation() const override { return client_.VoiceActivation(); }
  void SendPacket(std::span<const uint8_t> packet) override { client_.SendPacket(packet); }
  void SendAnnouncement(std::span<const uint8_t> descriptor) override { client_.SendAnnouncement(descriptor); }

 private:
  VoiceClient& client_;
};
