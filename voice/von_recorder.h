#pragma once
// Turns the local microphone signal into voice packets: removes the DC
// offset, levels the signal, tells speech from silence (with a hangover of
// 31 frames after the last loud one), encodes speech frames and packs them
// and silent runs into packets that the client sends. Runs on the voice
// callback loop; the client's flags and mode byte are read without a lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "voice/codecs/voice_codec.h"
#include "voice/von_sound_buffer.h"

// What the recorder needs of the client part.
class VoNRecorderLink {
 public:
  virtual ~VoNRecorderLink() = default;
  // The largest message the client's channel carries; 0 without a channel.
  virtual uint32_t MaxMessageSize() const = 0;
  virtual uint8_t ModeByte() const = 0;
  // When off everything counts as silence.
  virtual bool Transmit() const = 0;
  // When on only what the detector calls speech is sent.
  virtual bool VoiceActivation() const = 0;
  virtual void SendPacket(std::span<const uint8_t> packet) = 0;
  virtual void SendAnnouncement(std::span<const uint8_t> descriptor) = 0;
};

class VoNRecorder : public RefCountSafe {
 public:
  static constexpr int32_t kHangoverFrames = 32;
  static constexpr uint64_t kAnnouncementPeriodUs = 300'000'000;
  // The packet header and terminator a packet's room leaves out.
  static constexpr uint32_t kPacketOverhead = 21;
  using MicrosecondClock = std::function<uint64_t()>;

  // The codec's quality is set to `codecQuality`; `threshold` is the peak
  // level (0 to 1) that counts as loud.
  VoNRecorder(VoNRecorderLink& link, int32_t speakerId, Ref<VoNCodec> encoder, float threshold,
              int32_t codecQuality = 3, MicrosecondClock clock = {});

  // Consumes captured samples from `ring` at `position` (`available` of
  // them, at least `minimum` when there is that much): returns how many.
  uint32_t ProcessCapture(VoNSoundBuffer& ring, uint32_t position, uint32_t minimum, uint32_t available);
  void SendAnnouncement();
  int32_t GetStatus() const { return status_; }
  bool IsSpeaking() const { return recording_.load() && !silent_.load(); }
  void SetRecording(bool recording) { recording_.store(recording); }
  bool IsRecording() const { return recording_.load(); }
  void SetPacketDuration(float seconds);
  const Ref<VoNCodec>& GetCodec() const { return codec_; }
  int32_t SampleRate() const { return sampleRate_; }
  int32_t BitsPerSample() const { return bitsPerSample_; }
  uint32_t MinFrame() const { return minFrame_; }
  uint64_t RunningSamples() const { return running_; }

  // Mode data written into each packet for its mode kind.
  void SetRadio(float frequency, const std::array<float, 3>& position);
  void SetLoudspeaker(int32_t id);
  void SetMegaphone(float range, float volume);

 private:
  // Speech detection over `count` samples from `offset`; updates the level
  // and the hangover.
  bool IsSilentFrame(const VoNSampleRegion& region, uint32_t offset, uint32_t count);
  int32_t DcOffset() const { return dcCount_ > 0 ? dcSum_ / dcCount_ : 0; }
  void UpdateDc(const VoNSampleRegion& region, uint32_t offset, uint32_t count);
  float LevelGain(const VoNSampleRegion& region, uint32_t offset, uint32_t count);
  void OpenPacket(uint32_t maxMessage);
  void WriteSilentRun(uint16_t samples);
  void WriteFrame(const uint8_t* bytes, uint32_t length);
  void FlushPacket();
  uint64_t NowUs() const;

  VoNRecorderLink& link_;
  const int32_t speakerId_;
  const Ref<VoNCodec> codec_;
  const MicrosecondClock clock_;
  int32_t status_ = 0;
  std::atomic<bool> recording_{false};
  std::atomic<bool> silent_{true};
  int32_t sampleRate_ = 8000;
  int32_t bitsPerSample_ = 16;
  uint32_t minFrame_ = 1;
  uint32_t maxFrame_ = 1;
  uint32_t packetDuration_ = 0;
  int32_t hangover_ = 0;
  uint64_t running_ = 3;
  std::vector<uint8_t> packet_;
  bool packetOpen_ = false;
  uint8_t packetMode_ = 0;
  uint32_t freeBytes_ = 0;
  uint64_t packetStart_ = 0;
  uint64_t lastAnnouncementUs_ = 0;
  bool announced_ = false;
  float level_ = 0.0f;
  int32_t dcSum_ = 0;
  int32_t dcCount_ = 0;
  float meanPower_ = 0.0f;
  uint32_t powerWeight_ = 0;
  float limiter_ = 1.0f;
  uint32_t limiterWeight_ = 0;
  std::vector<uint8_t> encoded_;
  const float threshold_;
  float radioFrequency_ = 0.0f;
  std::array<float, 3> radioPosition_{};
  float megaphoneRange_ = 0.0f;
  float megaphoneVolume_ = 0.0f;
  int32_t loudspeakerId_ = -1;
};
