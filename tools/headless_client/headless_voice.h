#pragma once
// The test client's voice: a voice client on the session's transport
// channel that records every announcement, leave and voice packet the
// server relays to it, for tests to wait on.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "network/transport/net_channel.h"
#include "voice/client/voice_client.h"
#include "voice/client/voice_receiver.h"

class HeadlessVoice final : public VoiceReceiver {
 public:
  struct Heard {
    enum class Kind { kAnnouncement, kLeave, kPacket } kind = Kind::kPacket;
    // The speaker of an announcement or a leave; the composing endpoint of a packet.
    uint32_t id = 0;
    std::vector<uint8_t> bytes;
  };

  HeadlessVoice() = default;
  ~HeadlessVoice() override;
  HeadlessVoice(const HeadlessVoice&) = delete;
  HeadlessVoice& operator=(const HeadlessVoice&) = delete;

  // Speaks as `ownPlayerId` on `channel`; false without a channel.
  bool Start(Ref<NetChannel> channel, int32_t ownPlayerId);
  void Stop();
  // Null before Start.
  VoiceClient* Client() const { return client_.Get(); }

  // Waits until `count` of what was heard match, or the time is up; true
  // when they did.
  bool WaitFor(size_t count, const std::function<bool(const Heard&)>& match,
               std::chrono::milliseconds timeout) const;
  std::vector<Heard> HeardSoFar() const;
  size_t Count(const std::function<bool(const Heard&)>& match) const;

  void OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) override;
  void OnLeave(uint32_t speaker) override;
  void OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) override;

 private:
  void Record(Heard heard);

  Ref<VoiceClient> client_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<Heard> heard_;
};
