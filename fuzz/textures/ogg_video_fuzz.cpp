// Arbitrary bytes as an Ogg video file through the video decoder, read from
// memory in 4,096-byte chunks, for at most a few pictures: the header
// parse, the streams chosen, the pictures decoded and converted on the
// decoder's thread. Nothing may crash, hang or write outside its buffers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/video/ogg_decoder.h"

namespace ogg_video_fuzz {

constexpr uint32_t kMaxPictures = 8;

class MemoryInput final : public VideoInput {
 public:
  MemoryInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void ReadAhead() override {}
  uint32_t Copy(void* destination) override {
    const size_t run = std::min<size_t>(4096, size_ - position_);
    std::memcpy(destination, data_ + position_, run);
    position_ += run;
    return static_cast<uint32_t>(run);
  }
  bool IsDone() override { return position_ == size_; }
  bool Rewind() override {
    position_ = 0;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

class MemorySource final : public VideoBufferSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::unique_ptr<VideoInput> Open(const std::string&, VideoDecoderControl&) override {
    return std::make_unique<MemoryInput>(data_, size_);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace ogg_video_fuzz

extern "C" int VORN_FUZZ_ENTRY(ogg_video_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace ogg_video_fuzz;
  static const ReportLinesWhileSilenced silenced;
  MemorySource source(data, size);
  InstallVideoBufferSource(&source);
  {
    // A clock that runs ahead on every look: no picture ever waits.
    std::atomic<uint32_t> clock{1000};
    const Ref<OggDecoder> decoder(new OggDecoder([&] { return clock += 1000; }));
    int32_t width = 0;
    int32_t height = 0;
    if (decoder->Open("fuzz.ogv", width, height, 2)) {
      if (width <= 0 || height <= 0 || width > OggDecoder::kMaxSide ||
          height > OggDecoder::kMaxSide)
        std::abort();
      std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
      decoder->Start();
      while (!decoder->IsClosed() && decoder->FramesShown() < kMaxPictures) {
        decoder->CopyFrame(frame.data());
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      decoder->Stop();
    }
  }
  InstallVideoBufferSource(nullptr);
  return 0;
}
