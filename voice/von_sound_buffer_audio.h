#pragma once
// One remote speaker's playback buffer: a ring of blocks the speaker's
// replayer fills on the voice callback loop and that feeds one source voice
// of the audio device, which is sent on to the player voices the main
// thread chose for this frame (the published one of two output lists).
// The source voice, and the blocks' memory with it, exists only while some
// output receives it; without it, blocks are counted as played by their
// duration, so the replayer keeps being drained.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "platform/sync.h"
#include "voice/player_voices.h"
#include "voice/voice_audio.h"
#include "voice/von_callback_loop.h"
#include "voice/von_replayer.h"
#include "voice/von_sound_buffer.h"

// A block as it is queued on the source voice ("AudioDescBuffer").
struct AudioDescBuffer {
  uint32_t flags = 0;
  const uint8_t* audioData = nullptr;
  uint32_t audioBytes = 0;
};

class VoNSoundBufferAudio final : public VoNSoundBuffer {
 public:
  // Set in a block's flags once it was counted as submitted.
  static constexpr uint32_t kSubmitted = 0x20;

  VoNSoundBufferAudio(VoNCallbackLoop& loop, VoNReplayer& replayer, VoiceAudio& audio);

  bool Create(uint32_t samples) override;
  void Pause() override;
  void Resume() override;
  void Close() override;
  VoNSampleRegion Lock(uint32_t position, uint32_t count) override;
  void Commit(uint32_t count, const VoNSampleRegion& region) override;
  void SetOutputFlags(uint32_t flags) override;
  void GetOutputState(bool& out2D, bool& out3D) const override;
  uint32_t GetQueuedBuffers() const override;
  bool IsPlaying() const override;
  void Attach() override;
  void Detach() override;
  void Suspend() override;
  void Unsuspend() override;

  // Main thread: places the 3D and megaphone voices, built on the first call.
  void SetPosition(const Vector3& position, const Vector3& velocity);
  // The voice callback: voices, routing, played blocks, then a refill.
  void OnCallback();

  // The output list being built this frame (main thread): emptied, then
  // each chosen voice added once; Publish hands it to the loop.
  void BeginOutputs(const Vector3& listener);
  void AddOutput(const Ref<PlayerVoice>& voice);
  void PublishOutputs();
  // The list the loop routes to now.
  std::vector<Ref<PlayerVoice>> PublishedOutputs() const;

  VoNReplayer& Replayer() const { return replayer_; }
  const Ref<PlayerVoice2D>& Voice2D() const { return voice2D_; }
  Ref<PlayerVoice3D> Voice3D() const;
  Ref<MegaphoneVoice> Megaphone() const;
  Vector3 Listener() const;
  uint32_t LastActiveMs() const { return lastActiveMs_; }
  void SetLastActiveMs(uint32_t ms) { lastActiveMs_ = ms; }

  uint32_t BlockSamples() const { return blockSamples_; }
  uint32_t BlockCount() const { return static_cast<uint32_t>(blockFlags_.size()); }
  uint32_t FreeBlocks() const;
  uint32_t SubmittedBlocks() const;
  bool HasSource() const;

 private:
  ~VoNSoundBufferAudio() override;

  uint32_t PlayingBlockLocked() const;
  void StartSourceLocked();
  void StopSourceLocked();
  void CountPlayedLocked(uint32_t now);
  void ReleasePlayedLocked(uint32_t count);

  VoNCallbackLoop& loop_;
  VoNReplayer& replayer_;
  VoiceAudio& audio_;

  // Guarded by the sound system's lock.
  std::vector<std::vector<uint8_t>> blocks_;
  std::vector<AudioDescBuffer> descs_;
  std::vector<uint32_t> blockFlags_;
  std::vector<uint32_t> blockDurations_;
  uint32_t countedUntilMs_ = 0;
  std::unique_ptr<VoiceSourceVoice> source_;
  uint32_t submitted_ = 0;
  uint32_t blockSamples_ = 0;
  uint32_t writeBlock_ = 0;
  uint32_t freeBlocks_ = 0;
  // The loop thread's block being written, reused between fills.
  std::vector<uint8_t> scratch_;

  uint32_t lastActiveMs_ = 0;

  // Guarded by outputsLock_.
  mutable platform::CriticalSection outputsLock_;
  Ref<PlayerVoice2D> voice2D_;
  Ref<PlayerVoice3D> voice3D_;
  Ref<MegaphoneVoice> megaphone_;
  std::vector<Ref<PlayerVoice>> outputs_[2];
  int building_ = 0;
  Vector3 listener_;
};
