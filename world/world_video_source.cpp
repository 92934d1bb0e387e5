/*
 * Connects a decoder to a World video buffer in both directions. The input reads bytes from the
 * buffer for the decoder, and the owner object carries pause and stop calls from the buffer's side
 * back to the decoder. Both are reference-counted, so either can outlast the input that joined
 * them.
 */
#include "world/world_video_source.h"

#include <atomic>
#include <utility>

#include "core/ref_count.h"
#include "world/video_buffers.h"
#include "world/world.h"

namespace {

// The buffer's owner: the decoder until its input is destroyed, nothing
// after (the buffer may outlive the decoder until the next video step).
class DecoderOwner final : public VideoBufferOwner {
 public:
  explicit DecoderOwner(VideoDecoderControl& decoder) : decoder_(&decoder) {}
  void PauseDecoding(bool paused) override {
    if (VideoDecoderControl* const decoder = decoder_.load(std::memory_order_acquire))
      decoder->SetPaused(paused);
  }
  void StopDecodingThread() override {
    if (VideoDecoderControl* const decoder = decoder_.load(std::memory_order_acquire))
      decoder->Stop();
  }
  // After this store, calls that load the pointer find null and do nothing. The release pairs with
  // the acquire loads above.
  void Detach() { decoder_.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<VideoDecoderControl*> decoder_;
};

class HeldVideoInput final : public VideoInput {
 public:
  HeldVideoInput(Ref<VideoBufferInfo> buffer, Ref<DecoderOwner> owner)
      : buffer_(std::move(buffer)), owner_(std::move(owner)) {}
  ~HeldVideoInput() override {
    // Detaching comes before the close request, so that handling the close no longer reaches a
    // decoder that is going away.
    owner_->Detach();
    buffer_->RequestClose();
  }
  void ReadAhead() override {
    if (World* const world = GetWorld()) world->ReadVideoBuffer(*buffer_);
  }
  uint32_t Copy(void* destination) override { return buffer_->CopyNext(destination); }
  bool IsDone() override { return buffer_->IsFinishedForDecoder(); }
  bool Rewind() override {
    buffer_->RequestRewind();
    // True means the rewind was requested, not that it has already happened.
    return true;
  }

 private:
  const Ref<VideoBufferInfo> buffer_;
  const Ref<DecoderOwner> owner_;
};

}  // namespace

std::unique_ptr<VideoInput> WorldVideoSource::Open(const std::string& name,
                                                   VideoDecoderControl& decoder) {
  World* const world = GetWorld();
  if (world == nullptr) return nullptr;
  const Ref<DecoderOwner> owner(new DecoderOwner(decoder));
  const int32_t index = world->AddVideoBuffer(name, owner);
  Ref<VideoBufferInfo> buffer = world->VideoBuffer(index);
  // A null buffer is how a failed open shows here; the owner is then released with its last
  // reference.
  if (buffer == nullptr) return nullptr;
  return std::make_unique<HeldVideoInput>(std::move(buffer), owner);
}

void InstallWorldVideoSource() {
  static WorldVideoSource source;
  InstallVideoBufferSource(&source);
}
