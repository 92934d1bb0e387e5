#pragma once
// One remote speaker's playback: keeps the received voice packets ordered by
// their start sample, decodes them into the speaker's playback buffer,
// bridges gaps with silence and shortens silences and speech when too much
// is queued. Packets arrive on the transport thread; Fill runs on the voice
// callback loop; every operation takes the replayer's lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "voice/codecs/voice_codec.h"
#include "voice/von_sound_buffer.h"

// What a replayer reports after a Fill.
namespace von_replay_status {
inline constexpr int32_t kNone = 0;
// Silence was produced because the queue was empty.
inline constexpr int32_t kSilenceForEmptyQueue = 3;
// A silent run of the speaker was played.
inline constexpr int32_t kSilentRun = 4;
}  // namespace von_replay_status

// The mode data a packet carries for its mode kind.
struct VoNModeData {
  // Kind 2 (radio): the frequency and the speaker's position.
  float frequency = 0.0f;
  std::array<float, 3> position{};
  // Kind 4 (megaphone).
  float range = 0.0f;
  float volume = 0.0f;
  // Kind 3 (public address): the loudspeaker's id.
  int32_t loudspeakerId = -1;
};

struct VoNPacketMode {
  uint8_t kind = 0;
  bool output2D = false;  // bit 7 of the mode byte
  bool output3D = false;  // bit 6
};

class VoNReplayer : public RefCountSafe {
 public:
  // How far ahead of the next sample the queue may reach, in seconds: a
  // packet starting further ahead is dropped, and a queue covering as
  // much takes no more, so that a sender's sample numbers cannot size it.
  static constexpr int32_t kMaxQueuedMs = 2500;
  // Packets of one speaker queued at most, whatever they cover.
  static constexpr size_t kMaxQueuedPackets = 256;

  VoNReplayer(int32_t speakerId, Ref<VoNCodec> decoder);

  // Copies a voice packet into the queue; false when it is dropped (late,
  // too far ahead, malformed, the queue full, paused or output failed).
  bool AddPacket(std::span<const uint8_t> packet);
  // Produces at least `wanted` samples (more when packets are due and
  // queued) into at most `space` at `position` of `ring`, commits them and
  // sets the ring's output flags; returns the samples produced.
  uint32_t Fill(VoNSoundBuffer& ring, uint32_t position, uint32_t wanted, uint32_t space);
  int32_t GetStatus() const;
  // Pausing empties the queue; resuming starts the timeline afresh.
  void SetPaused(bool paused);
  // 0 to 1; above 0 while the speaker is heard.
  float GetSpeakingLevel() const;
  // Set by the playback side when it could not build the speaker's blocks;
  // every packet is discarded from then on.
  void SetOutputFailed();

  int32_t SpeakerId() const { return speakerId_; }
  int32_t SampleRate() const { return sampleRate_; }
  int32_t BitsPerSample() const { return bitsPerSample_; }
  uint32_t DecoderFrameSamples() const;
  VoNPacketMode HeadMode() const;
  VoNModeData ModeData() const;
  size_t QueuedPackets() const;
  uint64_t NextSample() const;

 private:
  struct QueuedPacket {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;
  };

  void PushLocked(QueuedPacket packet);
  void PopLocked();
  void SiftDownLocked(size_t index);
  void ReadModeLocked(const QueuedPacket& packet);
  // The byte offset of the head packet's first entry; false when the packet
  // cannot hold its mode data.
  bool FirstEntryLocked(const QueuedPacket& packet, size_t& offset);
  uint64_t HeadStartLocked() const;

  const int32_t speakerId_;
  const Ref<VoNCodec> decoder_;
  int32_t sampleRate_ = 8000;
  int32_t bitsPerSample_ = 16;
  uint32_t minFrame_ = 1;
  uint32_t maxFrameBytes_ = 0;

  // Recursive: the ring a Fill commits to reads the status back.
  mutable std::recursive_mutex lock_;
  int32_t status_ = von_replay_status::kNone;
  uint64_t nextSample_ = 0;
  uint64_t highestSample_ = 0;
  // Into the head packet's bytes; 0 before its first entry is read.
  size_t readOffset_ = 0;
  std::vector<QueuedPacket> heap_;
  bool paused_ = false;
  int32_t speakingLevel_ = 0;
  int32_t emptyCalls_ = 0;
  int32_t dryOutputs_ = 0;
  bool resync_ = false;
  VoNPacketMode headMode_;
  bool outputFailed_ = false;
  VoNModeData modeData_;
};
