/*
 * Adapts a decoder wave of the sound system to the audio interface a video writes to: Create opens
 * and resumes the wave, then returns a wrapper that forwards each call to it.
 */
#include "sound/waves/video_sound_track.h"

#include "sound/system/output_sound_system.h"
#include "sound/waves/output_decoder_wave.h"

namespace Sound {

namespace {

class DecoderWaveTrack final : public VideoAudioOutput {
 public:
  explicit DecoderWaveTrack(Ref<OutputDecoderWave> wave) : wave_(std::move(wave)) {}

  bool Write(const void* samples, size_t bytes) override {
    return wave_->SubmitBuffer(samples, bytes, false);
  }
  uint64_t PlayedFrames() override { return wave_->GetSamplesPlayed(); }
  bool Drained() override { return wave_->IsDrained(); }
  void Pause(bool paused) override { wave_->SetPaused(paused); }
  void Stop() override { wave_->Pause(); }

 private:
  // Counted reference: the wave lives at least as long as the wrapper.
  Ref<OutputDecoderWave> wave_;
};

}  // namespace

std::unique_ptr<VideoAudioOutput> VideoSoundTracks::Create(int32_t channels, int32_t sampleRate) {
  // The system's own decoder waves, made under its lock.
  const Ref<OutputDecoderWave> wave(static_cast<OutputDecoderWave*>(system_.CreateDecoderWave()));
  // The null test must come first, since Open is called on the wave itself.
  if (wave.IsNull() || !wave->Open(channels, sampleRate, 16, 1)) return nullptr;
  wave->Resume();
  return std::make_unique<DecoderWaveTrack>(wave);
}

}  // namespace Sound
