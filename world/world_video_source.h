#pragma once
// The World's video buffers as the video decoders read them. Each decoder
// holds its own buffer and takes its bytes from it on its own thread; what
// changes the World's state (a rewind, the close) is only asked there and
// done by the World's video step on the main thread. Until the decoder
// lets its file go the World pauses and stops it through the buffer's
// owner. Decoders open and are destroyed on the main thread.

#include <memory>
#include <string>

#include "textures/video/video_seams.h"

class WorldVideoSource final : public VideoBufferSource {
 public:
  // Null without a World or when the file does not open.
  std::unique_ptr<VideoInput> Open(const std::string& name, VideoDecoderControl& decoder) override;
};

// Installs the source for the process's life.
void InstallWorldVideoSource();
