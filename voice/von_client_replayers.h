#pragma once
// The client's replayers, one per speaker it hears: built from the speaker's
// codec announcement, fed the packets the server relays, dropped when the
// speaker leaves. The playback side is told of each replayer made or dropped
// and of each one an announcement resumes. The voice client calls in on the
// transport thread; the playback side reads from its own threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "voice/client/voice_receiver.h"
#include "voice/von_replayer.h"

class VoNClientReplayers final : public VoiceReceiver {
 public:
  // Speakers heard at most; announcements of more are ignored.
  static constexpr size_t kMaxReplayers = 64;

  // The playback side's SetReplayerOutput and RestartReplayerOutput.
  struct Outputs {
    std::function<void(int32_t speaker, bool present)> setOutput;
    std::function<void(int32_t speaker, bool pause)> restartOutput;
  };

  explicit VoNClientReplayers(int32_t decoderBitsPerSample = 16);
  void SetOutputs(Outputs outputs);

  void OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) override;
  void OnLeave(uint32_t speaker) override;
  void OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) override;

  Ref<VoNReplayer> Get(int32_t speaker) const;
  std::vector<int32_t> Speakers() const;
  // Voice packets of speakers without a replayer, or that a replayer refused.
  uint64_t DroppedPackets() const;

 private:
  const int32_t decoderBitsPerSample_;
  mutable std::mutex lock_;
  Outputs outputs_;
  std::map<uint32_t, Ref<VoNReplayer>> replayers_;
  uint64_t dropped_ = 0;
};
