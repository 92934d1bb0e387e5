#pragma once
// A video's sound track played through a decoder wave of the sound system:
// what the video decoder's audio seam is answered with. Without an output
// device no wave opens, so the decoder drops the sound track and keeps the
// game clock.

#include <cstdint>
#include <memory>

#include "textures/video/video_seams.h"

class OutputSoundSystem;

namespace Sound {

class VideoSoundTracks final : public VideoAudioFactory {
 public:
  explicit VideoSoundTracks(OutputSoundSystem& system) : system_(system) {}
  // Null when the system makes no decoder wave or it does not open.
  std::unique_ptr<VideoAudioOutput> Create(int32_t channels, int32_t sampleRate) override;

 private:
  OutputSoundSystem& system_;
};

}  // namespace Sound
