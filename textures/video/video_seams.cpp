/*
 * Holds two process-wide pointers, set with release and read with acquire, so whoever fetches one
 * also sees what its installer wrote before storing it; neither object is owned or deleted here.
 */
#include "textures/video/video_seams.h"

#include <atomic>

namespace {

std::atomic<VideoBufferSource*> gSource{nullptr};
std::atomic<VideoAudioFactory*> gAudio{nullptr};

}  // namespace

void InstallVideoBufferSource(VideoBufferSource* source) {
  gSource.store(source, std::memory_order_release);
}

VideoBufferSource* GetVideoBufferSource() {
  return gSource.load(std::memory_order_acquire);
}

void InstallVideoAudioFactory(VideoAudioFactory* factory) {
  gAudio.store(factory, std::memory_order_release);
}

VideoAudioFactory* GetVideoAudioFactory() {
  return gAudio.load(std::memory_order_acquire);
}
