#pragma once
// A process's speaking and listening side of the voice system: it sends
// its codec announcement and its voice packets to the server on its
// transport channel, addressed to the recipients the game sets each frame,
// and hands what the server relays to it to its receiver.
//
// The game's calls come from the main thread, the handler runs on the
// transport thread, the recorder's sends on the capture thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"
#include "network/transport/net_message.h"
#include "network/transport/session/session_voice.h"
#include "voice/client/voice_receiver.h"
#include "voice/wire/voice_wire.h"

class VoiceClient : public VoNClient {
 public:
  // A client whose replays are disabled (the server's own) ignores
  // announcements, so that it never builds a replayer.
  VoiceClient(int32_t ownPlayerId, bool replayDisabled);

  int32_t OwnPlayerId() const { return ownPlayerId_; }
  // Unregisters the handler from the old channel and registers it on the
  // new one; null leaves the client without a channel.
  void SetChannel(Ref<NetChannel> channel) override;
  Ref<NetChannel> Channel() const;
  // Null: accepted messages go nowhere.
  void SetReceiver(VoiceReceiver* receiver);

  // Kept only while transmitting; at most 255 are ever sent.
  void SetRecipients(std::span<const voice_wire::Recipient> recipients);
  std::vector<voice_wire::Recipient> Recipients() const;
  // Sorted by id.
  void SetListenList(std::vector<std::pair<int32_t, uint8_t>> listeners);
  std::vector<std::pair<int32_t, uint8_t>> ListenList() const;
  // The mode byte of the packets the recorder makes.
  void SetMode(uint8_t mode);
  uint8_t Mode() const { return mode_.load(std::memory_order_acquire); }
  void SetTransmit(bool transmit);
  bool Transmit() const { return transmit_.load(std::memory_order_acquire); }
  void SetVoiceActivation(bool activation);
  bool VoiceActivation() const { return voiceActivation_.load(std::memory_order_acquire); }

  // Sends the codec descriptor, guaranteed; false without a channel.
  bool SendAnnouncement(std::span<const uint8_t> descriptor);
  // Sends a finished packet (header and body) to the recipients, each
  // recipient's flags or-ed with the packet's mode byte; false when nothing
  // was sent (no channel, no or too many recipients, a malformed packet).
  bool SendPacket(std::span<const uint8_t> packet);
  // Sends bytes as they are, for tools that test the server with bad input.
  bool SendMessageBytes(std::span<const uint8_t> bytes, uint16_t flags);

  // The handler's work for one received message.
  void OnMessage(NetMessage& message);

  // The session layer's calls.
  void SetFirstFlag(uint8_t flag) override { SetTransmit(flag != 0); }
  void SetSecondFlag(uint8_t flag) override { SetVoiceActivation(flag != 0); }
  VoiceCaptureSettings& Capture() override { return capture_; }
  float PlayerValue(int32_t id) const override { return 0.0f; }
  bool QueryPlayer(int32_t id) override { return false; }
  void UpdatePlayer(int32_t id) override {}
  std::vector<VoicePlayerValue> TakePending() override;
  void MergeSorted(const std::vector<VoicePlayerValue>& values) override;
  // The game's voice channel number: its mode kind becomes the mode byte.
  void SetInteger(int32_t value) override {
    SetMode(voice_wire::ModeKindOfChannel(static_cast<uint8_t>(value)));
  }
  void TakeBuffer(const uint8_t* data, size_t size) override;

  // Filled by the playback side, drained by the session layer.
  void AddEvent(const VoicePlayerValue& event);

 protected:
  ~VoiceClient() override;

 private:
  const int32_t ownPlayerId_;
  const bool replayDisabled_;
  // Guards the channel, the receiver and what the receiver does.
  mutable std::mutex lock_;
  Ref<NetChannel> channel_;
  VoiceReceiver* receiver_ = nullptr;
  // Guards the recipient and listen lists and the events.
  mutable std::mutex recipientLock_;
  std::vector<voice_wire::Recipient> recipients_;
  std::vector<std::pair<int32_t, uint8_t>> listeners_;
  std::vector<VoicePlayerValue> events_;
  std::mutex modeLock_;
  std::atomic<uint8_t> mode_{0};
  std::atomic<bool> transmit_{false};
  std::atomic<bool> voiceActivation_{false};
  VoiceCaptureSettings capture_;
};
